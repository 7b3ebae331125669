#pragma once
// The show's background music: five carols in 21 segments. Only the first
// segment of each carol sets its tempo; the others inherit it, and each
// carol ends on a whole-note rest.
#include <array>
#include <string_view>

namespace brindell {

inline constexpr std::array<std::string_view, 21> kCarolSegments = {
    "mbt100o1 c4 f8. f16 f4 g4 a8. a16 a4. a8 g8 a8 b-4 e4 g4 f4 c4",
    "f8. f16 f4 g4 a8. a16 a4. a8 g8 a8 b-4 e4 g4 f4 l8n0",
    "o2c8 c8 o1a8 o2d4. c8 c8 o1b-8 b-4. b-8 b-8 g8 o2c4. o1b-8 b-8 a8 a4",
    "c4 f8. f16 f4 g8 e8 a8. g16 a4. a8 g8 a8 b-4 e4 g4 f3 l1n0",
    "t120o3l8 d d d d c c c4 o2b- b- b- b- o3d2",
    "o2g g g g f f b-4 a b- o3c d c4 o2a4",
    "o3d d d d c c c4 o2b- b- b- b- o3d2",
    "o2g g g g f f b-4 o3c o2b- o3c d o2b-2 l1n0",
    "t160l4o1 c f f4. e8 f a a g o2c c c4. o1b-8 a g a2",
    "c f f4. e8 f a a g o2c o1g g4. e8 e4 d4 c2",
    "o2c c c o1f b- a a g o2c c c o1f b- a a g",
    "o2d d d c o1b- a b-2 g a8 b-8 o2c4. o1f8",
    "f g a2 o2d4. d8 d c o1b- a b-2 g4 a8 b-8 o2c4. o1f8 f g f2 l1n0",
    "t120l8o2 d4 c+8. o1b16 a4. g f+4 e4 d4.",
    "a8 b4. b8 o2c+4. c+ d2.. d d c+ o1b a a8. g16 f+",
    "o2d d c+ o1b a a8. g16 f+ f+ f+ f+ f+ f+16 g16 a4.",
    "g16 f+16 e e e e16 f+16 g4. f+16 e16 d o2d4 o1b a8. g16 f+ g f+4 e4 d2l1n0",
    "t140l4 o1 d d a a g f e d c d e f g a2.",
    "d d a a g f e d c d e f g a2 n0 a b- g a b-",
    "o2c d o1a g f d e f g2 f g a2 b- a a g f e d2",
    "f8 e8 d g2 f g a b- o2c d o1a g f e d1 l1n0",
};

}  // namespace brindell
