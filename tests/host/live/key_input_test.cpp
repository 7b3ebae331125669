#include "host/live/key_input.h"
#include "support/recorded_keys.h"

#include "host/page/web_keys.h"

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
  input.text("ab", keys);  // an input method may commit several at once
  input.text(
      "\xc3\xa9"
      "c",
      keys);  // no glyph for e-acute: dropped, the rest kept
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
  input.keyDown(std::nullopt, false, keys);  // a host shortcut in between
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

// --- a web page's key events ---

struct Event {
  const char* code;
  const char* key;
};

Texts typed(std::initializer_list<Event> events) {
  KeyInput input;
  Keys keys;
  for (const Event& e : events) webKeyDown(input, e.code, e.key, keys);
  return keys.got;
}

TEST(WebKeys, EventsBecomeTheKeysTheWindowSends) {
  struct Case {
    Event event;
    Texts expected;
  } cases[] = {
      {{"Numpad7", "7"}, {"7"}},                 // NUM LOCK on
      {{"Numpad7", "Home"}, {extendedKey(71)}},  // NUM LOCK off
      {{"Numpad2", "ArrowDown"}, {extendedKey(80)}},
      {{"NumpadDecimal", "."}, {"."}},
      {{"NumpadDecimal", "Delete"}, {extendedKey(83)}},
      {{"F1", "F1"}, {extendedKey(59)}},
      {{"ArrowUp", "ArrowUp"}, {extendedKey(72)}},
      {{"Enter", "Enter"}, {"\r"}},
      {{"NumpadEnter", "Enter"}, {"\r"}},
      {{"Backspace", "Backspace"}, {"\b"}},
      {{"Escape", "Escape"}, {"\x1b"}},
      {{"KeyA", "a"}, {"a"}},
      {{"KeyA", "A"}, {"A"}},  // Shift
      {{"KeyQ", "a"}, {"a"}},  // the layout decides the character
      {{"Digit1", "!"}, {"!"}},
      {{"Digit7", "7"}, {"7"}},    // the top row always types digits
      {{"KeyE", "\xc3\xa9"}, {}},  // no glyph for it in the machine's font
      {{"ShiftLeft", ""}, {}},     // the page passes no text for these
      {{"Quote", ""}, {}},         // a dead key
  };
  for (const Case& c : cases) EXPECT_EQ(typed({c.event}), c.expected) << c.event.code << " " << c.event.key;
}

TEST(WebKeys, AHeldKeysRepeatsAreMarked) {
  KeyInput input;
  Keys keys;
  webKeyDown(input, "Numpad8", "8", keys);
  webKeyDown(input, "Numpad8", "8", keys, true);
  webKeyDown(input, "KeyP", "p", keys, true);
  webKeyDown(input, "Backspace", "Backspace", keys, true);
  EXPECT_EQ(keys.got, (Texts{"8", "+8", "+p", "+\b"}));
}

TEST(WebKeys, AKeypadKeyDoesNotSwallowTheNextCharacter) {
  EXPECT_EQ(typed({{"Numpad1", "1"}, {"KeyF", "f"}, {"Numpad6", "6"}, {"Numpad6", "6"}}), (Texts{"1", "f", "6", "6"}));
}

}  // namespace
}  // namespace brindell
