#include "platform/host/common/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindell {
namespace {

struct Keys : KeySink {
  std::vector<std::string> got;
  void keyPressed(std::string_view key) override { got.emplace_back(key); }
};

using Texts = std::vector<std::string>;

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

TEST(WebKeys, AKeypadKeyDoesNotSwallowTheNextCharacter) {
  EXPECT_EQ(typed({{"Numpad1", "1"}, {"KeyF", "f"}, {"Numpad6", "6"}, {"Numpad6", "6"}}), (Texts{"1", "f", "6", "6"}));
}

}  // namespace
}  // namespace brindell
