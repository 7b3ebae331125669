#include "host/live/shortcuts.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

// The live hosts' keys: the first shortcut whose modifiers are all held, so
// a shortcut with more modifiers comes before one with fewer on its key.
TEST(Shortcuts, TheFirstWhoseModifiersAreAllHeld) {
  const std::optional<Shortcut> none;
  const struct {
    const char* key;
    bool ctrl, shift, alt;
    std::optional<Shortcut> wanted;
  } cases[] = {
      {"Enter", false, false, true, Shortcut::Fullscreen},
      {"Enter", true, true, true, Shortcut::Fullscreen},
      {"Enter", true, false, false, none},
      {"z", true, false, false, Shortcut::Undo},
      {"z", true, true, false, Shortcut::Redo},
      {"z", true, false, true, Shortcut::Undo},
      {"z", false, true, false, none},
      {"y", true, false, false, Shortcut::Redo},
      {"y", true, true, false, Shortcut::Redo},
      {"F12", false, false, false, Shortcut::Screenshot},
      {"F12", false, true, false, Shortcut::Animation},
      {"F12", true, false, false, Shortcut::Video},
      {"F12", true, true, true, Shortcut::Video},
      {"PrintScreen", true, true, false, Shortcut::Screenshot},
      {"F11", false, false, false, none},
      {"", true, true, true, none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shortcutFor(c.key, c.ctrl, c.shift, c.alt), c.wanted) << c.key << c.ctrl << c.shift << c.alt;
}

}  // namespace
}  // namespace brindell
