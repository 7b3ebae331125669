/*
 * Classes the key by its NamedKey value and returns a constant note, or nullopt when none applies.
 */
#include "host/live/num_lock_note.h"

namespace brindell {

namespace {

bool isArrow(NamedKey key) {
  return key == NamedKey::Up || key == NamedKey::Down || key == NamedKey::Left || key == NamedKey::Right;
}

bool isKeypadDigit(NamedKey key) {
  // The range test holds only while NamedKey numbers Keypad1 to Keypad9 consecutively.
  const int k = static_cast<int>(key);
  return k >= static_cast<int>(NamedKey::Keypad1) && k <= static_cast<int>(NamedKey::Keypad9);
}

}  // namespace

std::optional<std::string_view> numLockNote(NamedKey key, bool numLock, bool shift) {
  if (isArrow(key)) return kArrowNote;
  if (isKeypadDigit(key) && !numLock && !shift) return kNumLockNote;
  return std::nullopt;
}

}  // namespace brindell
