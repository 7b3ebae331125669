/*
 * Turns a named key into its text, either a control character or an extended code built from a
 * scan code, and upper-cases ASCII text; neither function keeps state.
 */
#include "platform/keys.h"

#include <array>

namespace brindell {

namespace {

struct KeypadKey {
  char digit;
  int scanCode;  // with NUM LOCK off
};

constexpr std::array<KeypadKey, 11> kKeypad = {{
    {'0', 82}, {'1', 79}, {'2', 80}, {'3', 81}, {'4', 75}, {'5', 76},
    {'6', 77}, {'7', 71}, {'8', 72}, {'9', 73}, {'.', 83},
}};

// Indexed by the distance from F1, so the order must follow the enum. The codes are not one run:
// F10 gives 68, F11 gives 133.
constexpr std::array<int, 12> kFunctionScanCodes = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};

}  // namespace

std::string keyText(NamedKey key, bool numLock) {
  const int k = static_cast<int>(key);
  switch (key) {
    case NamedKey::Enter:
    case NamedKey::KeypadEnter: return "\r";
    case NamedKey::Backspace: return "\b";
    case NamedKey::Tab: return "\t";
    case NamedKey::Escape: return "\x1b";
    case NamedKey::Up: return extendedKey(72);
    case NamedKey::Down: return extendedKey(80);
    case NamedKey::Left: return extendedKey(75);
    case NamedKey::Right: return extendedKey(77);
    case NamedKey::Home: return extendedKey(71);
    case NamedKey::End: return extendedKey(79);
    case NamedKey::PageUp: return extendedKey(73);
    case NamedKey::PageDown: return extendedKey(81);
    case NamedKey::Insert: return extendedKey(82);
    case NamedKey::Delete: return extendedKey(83);
    default: break;
  }
  if (k >= static_cast<int>(NamedKey::F1) && k <= static_cast<int>(NamedKey::F12))
    return extendedKey(kFunctionScanCodes[static_cast<std::size_t>(k - static_cast<int>(NamedKey::F1))]);
  // Only keypad keys may get this far, and the enum from Keypad0 on must keep the table's order.
  // Index 7 gives "7" with NUM LOCK on, and with it off scan code 71, the same as Home.
  const auto& pad = kKeypad[static_cast<std::size_t>(k - static_cast<int>(NamedKey::Keypad0))];
  return numLock ? std::string(1, pad.digit) : extendedKey(pad.scanCode);
}

// Bytes outside a to z stay as they are, whatever the locale.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace brindell
