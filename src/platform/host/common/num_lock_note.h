#pragma once
// With NUM LOCK off the keypad sends cursor codes, as the arrow keys always
// do, and the program, which moves by digits, rightly ignores them all. The
// window then says why in its title, and what to do.
#include <string_view>

#include "platform/keys.h"

namespace brindell {

// Plain ASCII, as the rest of the title (see TitleNotes::text).
inline constexpr std::string_view kNumLockNote = "NUM LOCK is off: press it, or use the number keys 1-9";

// Whether a key going down calls for the note: an arrow key or one of the
// keypad's 1 to 9 while NUM LOCK itself is off, unless Shift turns the
// keypad back to its digits.
bool wantsNumLockNote(NamedKey key, bool numLock, bool shift);

}  // namespace brindell
