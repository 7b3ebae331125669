#include "platform/host/common/num_lock_note.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

TEST(NumLockNote, ComesForTheKeysNumLockLeavesUseless) {
  const struct {
    NamedKey key;
    bool numLock;
    bool shift;
    bool wanted;
  } cases[] = {
      {NamedKey::Keypad1, false, false, true},  // sends End, which nothing reads
      {NamedKey::Keypad5, false, false, true},
      {NamedKey::Keypad9, false, false, true},
      {NamedKey::Up, false, false, true},  // the arrows only ever send cursor codes
      {NamedKey::Left, false, true, true},
      {NamedKey::Keypad7, false, true, false},  // Shift makes it a digit again
      {NamedKey::Keypad7, true, false, false},
      {NamedKey::Up, true, false, false},  // the note would not be true
      {NamedKey::Keypad7, true, true, false},
      {NamedKey::Keypad0, false, false, false},  // no moving key at all
      {NamedKey::KeypadPeriod, false, false, false},
      {NamedKey::KeypadEnter, false, false, false},
      {NamedKey::Home, false, false, false},
      {NamedKey::F1, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wantsNumLockNote(c.key, c.numLock, c.shift), c.wanted)
        << static_cast<int>(c.key) << " numLock " << c.numLock << " shift " << c.shift;
}

}  // namespace
}  // namespace brindell
