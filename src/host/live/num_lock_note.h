#pragma once
// The program moves by digits and rightly ignores cursor codes: those of
// the arrow keys, always, and those the keypad sends with NUM LOCK off. A
// person reaches for the arrows first, so the window says in its title why
// nothing moved, and what to do.
#include <optional>
#include <string_view>

#include "machine/keys.h"

namespace brindell {

// Plain ASCII, as the rest of the title (see TitleNotes::text).
inline constexpr std::string_view kNumLockNote = "NUM LOCK is off: press it, or use the number keys 1-9";
inline constexpr std::string_view kArrowNote = "Use the keypad with NUM LOCK on, or the number keys 1-9";

// The note a key going down calls for: an arrow key's whatever NUM LOCK is;
// one of the keypad's 1 to 9 while NUM LOCK itself is off, unless Shift
// turns the keypad back to its digits.
std::optional<std::string_view> numLockNote(NamedKey key, bool numLock, bool shift);

}  // namespace brindell
