#include "platform/host/common/key_input.h"
#include "support/recorded_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindell {
namespace {

using Keys = testing::RecordedKeys;

using Texts = std::vector<std::string>;

TEST(KeyInput, KeypadPressYieldsOneKeyWhateverTextFollows) {
  // The window system sends a key-down and, for some keys, a text event
  // for the same press.
  struct Case {
    bool numLock;
    const char* text;  // nullptr: no text event follows
    Texts expected;
  } cases[] = {
      {true, "7", {"7"}},
      {true, nullptr, {"7"}},
      {false, nullptr, {extendedKey(71)}},
      {false, "7", {extendedKey(71)}},  // Shift with NUM LOCK off still types a digit on some desktops
  };
  for (const auto& c : cases) {
    KeyInput input;
    Keys keys;
    input.keyDown(NamedKey::Keypad7, c.numLock, keys);
    if (c.text) input.text(c.text, keys);
    EXPECT_EQ(keys.got, c.expected) << c.numLock << (c.text ? c.text : "-");
  }
}

TEST(KeyInput, TextIsTypedAsIsAndNamedKeysSendTheirCodes) {
  KeyInput input;
  Keys keys;
  input.keyDown(std::nullopt, true, keys);  // the top-row 5: its character comes as text
  input.text("5", keys);
  input.keyDown(std::nullopt, true, keys);
  input.text("Q", keys);
  input.text("ab", keys);               // an input method may commit several at once
  input.text("\xc3\xa9" "c", keys);     // no glyph for e-acute: dropped, the rest kept
  input.keyDown(NamedKey::F1, true, keys);
  input.keyDown(NamedKey::Enter, true, keys);
  input.keyDown(NamedKey::Keypad5, false, keys);
  EXPECT_EQ(keys.got, (Texts{"5", "Q", "a", "b", "c", extendedKey(59), "\r", extendedKey(76)}));
}

TEST(KeyInput, KeypadWithoutItsTextDoesNotSwallowTheNextCharacter) {
  KeyInput input;
  Keys keys;
  input.keyDown(NamedKey::Keypad8, true, keys);  // a desktop that sends no text for the keypad
  input.keyDown(std::nullopt, true, keys);       // then "x" pressed
  input.text("x", keys);
  input.keyDown(NamedKey::Keypad2, true, keys);
  input.keyDown(std::nullopt, false, keys);      // a host shortcut in between
  input.text("y", keys);
  EXPECT_EQ(keys.got, (Texts{"8", "x", "2", "y"}));
}

TEST(KeyInput, AnAutoRepeatMarksTheKeyOrTheTextThatFollowsIt) {
  KeyInput input;
  Keys keys;
  input.keyDown(std::nullopt, true, keys);  // C pressed and held
  input.text("c", keys);
  input.keyDown(std::nullopt, true, keys, true);
  input.text("c", keys);
  input.keyDown(NamedKey::Keypad6, true, keys, true);
  input.text("6", keys);
  input.text("d", keys);  // an input method's text after a repeat is typed
  EXPECT_EQ(keys.got, (Texts{"c", "+c", "+6", "d"}));
}

}  // namespace
}  // namespace brindell
