/*
 * Decides when a key press calls for the Num Lock note: never while Num Lock is on, otherwise for
 * an arrow, or for keypad 1 to 9 without Shift.
 */
#include "platform/host/common/num_lock_note.h"

namespace brindell {

namespace {

bool isArrow(NamedKey key) {
  return key == NamedKey::Up || key == NamedKey::Down || key == NamedKey::Left || key == NamedKey::Right;
}

bool isKeypadDigit(NamedKey key) {
  const int k = static_cast<int>(key);
  return k >= static_cast<int>(NamedKey::Keypad1) && k <= static_cast<int>(NamedKey::Keypad9);
}

}  // namespace

bool wantsNumLockNote(NamedKey key, bool numLock, bool shift) {
  if (numLock) return false;
  return isArrow(key) || (isKeypadDigit(key) && !shift);
}

}  // namespace brindell
