#include "host/live/num_lock_note.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

TEST(NumLockNote, ComesForTheKeysThatMoveNothing) {
  const std::optional<std::string_view> none;
  const struct {
    NamedKey key;
    bool numLock;
    bool shift;
    std::optional<std::string_view> wanted;
  } cases[] = {
      {NamedKey::Keypad1, false, false, kNumLockNote},  // sends End, which nothing reads
      {NamedKey::Keypad5, false, false, kNumLockNote},
      {NamedKey::Keypad9, false, false, kNumLockNote},
      {NamedKey::Up, false, false, kArrowNote},  // the arrows only ever send cursor codes
      {NamedKey::Left, false, true, kArrowNote},
      {NamedKey::Up, true, false, kArrowNote},  // NUM LOCK on changes nothing for them
      {NamedKey::Right, true, true, kArrowNote},
      {NamedKey::Keypad7, false, true, none},  // Shift makes it a digit again
      {NamedKey::Keypad7, true, false, none},
      {NamedKey::Keypad7, true, true, none},
      {NamedKey::Keypad0, false, false, none},  // no moving key at all
      {NamedKey::KeypadPeriod, false, false, none},
      {NamedKey::KeypadEnter, false, false, none},
      {NamedKey::Home, false, false, none},
      {NamedKey::F1, false, false, none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numLockNote(c.key, c.numLock, c.shift), c.wanted)
        << static_cast<int>(c.key) << " numLock " << c.numLock << " shift " << c.shift;
}

}  // namespace
}  // namespace brindell
