#include "host/live/key_input.h"

#include <string>
#include <utility>

namespace brindell {

namespace {

bool isKeypad(NamedKey key) {
  const int k = static_cast<int>(key);
  return k >= static_cast<int>(NamedKey::Keypad0) && k <= static_cast<int>(NamedKey::KeypadPeriod);
}

}  // namespace

void KeyInput::keyDown(std::optional<NamedKey> key, bool numLock, KeySink& sink, bool repeat) {
  // Any key-down ends the wait for a keypad key's own text event, so a text
  // event that never came cannot swallow the next key's character.
  dropNextText_ = false;
  repeat_ = repeat;
  if (!key) return;
  send(keyText(*key, numLock), repeat, sink);
  dropNextText_ = isKeypad(*key);
}

void KeyInput::send(std::string_view key, bool repeat, KeySink& sink) {
  if (repeat) sink.keyRepeated(key);
  else sink.keyPressed(key);
}

void KeyInput::text(std::string_view utf8, KeySink& sink) {
  // The text of a repeated key-down repeats too; text with no key-down
  // before it (an input method) is typed.
  const bool repeat = std::exchange(repeat_, false);
  if (dropNextText_) {
    dropNextText_ = false;
    return;
  }
  // Only printable ASCII has glyphs in the machine's font; the lead bytes and
  // continuation bytes of other characters are all >= 0x80 and fall away.
  for (char c : utf8)
    if (c >= 0x20 && c < 0x7f) send(std::string(1, c), repeat, sink);
}

}  // namespace brindell
