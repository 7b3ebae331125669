#include "platform/host/common/key_input.h"

#include <string>

namespace brindell {

namespace {

bool isKeypad(NamedKey key) {
  const int k = static_cast<int>(key);
  return k >= static_cast<int>(NamedKey::Keypad0) && k <= static_cast<int>(NamedKey::KeypadPeriod);
}

}  // namespace

void KeyInput::keyDown(std::optional<NamedKey> key, bool numLock, KeySink& sink) {
  // Any key-down ends the wait for a keypad key's own text event, so a text
  // event that never came cannot swallow the next key's character.
  dropNextText_ = false;
  if (!key) return;
  sink.keyPressed(keyText(*key, numLock));
  dropNextText_ = isKeypad(*key);
}

void KeyInput::text(std::string_view utf8, KeySink& sink) {
  if (dropNextText_) {
    dropNextText_ = false;
    return;
  }
  // Only printable ASCII has glyphs in the machine's font; the lead bytes and
  // continuation bytes of other characters are all >= 0x80 and fall away.
  for (char c : utf8)
    if (c >= 0x20 && c < 0x7f) sink.keyPressed(std::string(1, c));
}

}  // namespace brindell
