/*
 * Turns one browser key event into calls on the shared key input. The event's code is looked up in
 * a fixed table: a hit is sent on as a named key, a miss as a character key followed by its text.
 */
#include "host/page/web_keys.h"

#include <array>
#include <utility>

namespace brindell {

namespace {

// The size must match the rows: a spare entry would have an empty name and match an empty code.
// Both keypad separators give KeypadPeriod.
constexpr std::array<std::pair<std::string_view, NamedKey>, 39> kNamed = {{
    {"Enter", NamedKey::Enter},
    {"NumpadEnter", NamedKey::KeypadEnter},
    {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},
    {"Escape", NamedKey::Escape},
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},
    {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},
    {"Numpad0", NamedKey::Keypad0},
    {"Numpad1", NamedKey::Keypad1},
    {"Numpad2", NamedKey::Keypad2},
    {"Numpad3", NamedKey::Keypad3},
    {"Numpad4", NamedKey::Keypad4},
    {"Numpad5", NamedKey::Keypad5},
    {"Numpad6", NamedKey::Keypad6},
    {"Numpad7", NamedKey::Keypad7},
    {"Numpad8", NamedKey::Keypad8},
    {"Numpad9", NamedKey::Keypad9},
    {"NumpadDecimal", NamedKey::KeypadPeriod},
    {"NumpadComma", NamedKey::KeypadPeriod},
}};

}  // namespace

std::optional<NamedKey> webNamedKey(std::string_view code) {
  for (const auto& [name, key] : kNamed)
    if (name == code) return key;
  return std::nullopt;
}

// The length test comes first, so an empty key is never indexed. "7" gives true; "Home", four
// characters long, gives false.
bool webNumLockOn(std::string_view key) {
  return key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
}

// A named key returns before text() is reached, so keypad "7" goes in once, as Keypad7 with NUM
// LOCK on.
void webKeyDown(KeyInput& input, std::string_view code, std::string_view key, KeySink& sink, bool repeat) {
  if (const auto named = webNamedKey(code)) {
    input.keyDown(named, webNumLockOn(key), sink, repeat);
    return;
  }
  // A character key: the character is the event's key, as typed.
  input.keyDown(std::nullopt, false, sink, repeat);
  input.text(key, sink);
}

}  // namespace brindell
