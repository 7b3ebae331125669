#pragma once
// Key texts as the program sees them: one character for an ordinary key, or
// NUL followed by the PC scan code for an extended key.
#include <optional>
#include <string>
#include <string_view>

namespace brindell {

enum class NamedKey {
  Enter,
  Backspace,
  Tab,
  Escape,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  KeypadEnter,
};

inline std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The text a named key sends. The keypad sends digits with NUM LOCK on and
// the navigation keys' codes with it off; the top-row digits are ordinary
// characters and never come through here.
std::string keyText(NamedKey key, bool numLock);

// The names key scripts give the keys that are not characters ("Enter",
// "F1", "Up" ...), and back; nullopt for a key or name without one.
std::optional<std::string_view> keyName(std::string_view keyText);
std::optional<std::string> namedKeyText(std::string_view name);

// Upper-cases a to z only, as the PC's key comparison does.
std::string upperCase(std::string_view text);

inline bool isF1(std::string_view key) { return key.size() == 2 && key[0] == '\0' && key[1] == 59; }

}  // namespace brindell
