/*
 * Turns SDL key data into the program's own terms by two separate routes. One looks a scan code up
 * in a fixed table to find the machine's named key; the other reduces a key to a short name and
 * passes it with its modifiers to the shortcut table. No state is kept between calls, and neither
 * route consults the other, so a key known to both, such as F12, is the caller's to settle.
 */
#include "host/window/sdl/sdl_keys.h"

#include <array>
#include <string_view>
#include <utility>

namespace brindell {

namespace {

// The size is counted by hand: a row too many fails to compile, but a missing one leaves a zeroed
// pair, which would match SDL_SCANCODE_UNKNOWN.
constexpr std::array<std::pair<SDL_Scancode, NamedKey>, 38> kNamed = {{
    {SDL_SCANCODE_RETURN, NamedKey::Enter},
    {SDL_SCANCODE_RETURN2, NamedKey::Enter},
    {SDL_SCANCODE_BACKSPACE, NamedKey::Backspace},
    {SDL_SCANCODE_TAB, NamedKey::Tab},
    {SDL_SCANCODE_ESCAPE, NamedKey::Escape},
    {SDL_SCANCODE_F1, NamedKey::F1},
    {SDL_SCANCODE_F2, NamedKey::F2},
    {SDL_SCANCODE_F3, NamedKey::F3},
    {SDL_SCANCODE_F4, NamedKey::F4},
    {SDL_SCANCODE_F5, NamedKey::F5},
    {SDL_SCANCODE_F6, NamedKey::F6},
    {SDL_SCANCODE_F7, NamedKey::F7},
    {SDL_SCANCODE_F8, NamedKey::F8},
    {SDL_SCANCODE_F9, NamedKey::F9},
    {SDL_SCANCODE_F10, NamedKey::F10},
    {SDL_SCANCODE_F11, NamedKey::F11},
    {SDL_SCANCODE_F12, NamedKey::F12},
    {SDL_SCANCODE_UP, NamedKey::Up},
    {SDL_SCANCODE_DOWN, NamedKey::Down},
    {SDL_SCANCODE_LEFT, NamedKey::Left},
    {SDL_SCANCODE_RIGHT, NamedKey::Right},
    {SDL_SCANCODE_HOME, NamedKey::Home},
    {SDL_SCANCODE_END, NamedKey::End},
    {SDL_SCANCODE_PAGEUP, NamedKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, NamedKey::PageDown},
    {SDL_SCANCODE_INSERT, NamedKey::Insert},
    {SDL_SCANCODE_DELETE, NamedKey::Delete},
    {SDL_SCANCODE_KP_0, NamedKey::Keypad0},
    {SDL_SCANCODE_KP_1, NamedKey::Keypad1},
    {SDL_SCANCODE_KP_2, NamedKey::Keypad2},
    {SDL_SCANCODE_KP_3, NamedKey::Keypad3},
    {SDL_SCANCODE_KP_4, NamedKey::Keypad4},
    {SDL_SCANCODE_KP_5, NamedKey::Keypad5},
    {SDL_SCANCODE_KP_6, NamedKey::Keypad6},
    {SDL_SCANCODE_KP_7, NamedKey::Keypad7},
    {SDL_SCANCODE_KP_8, NamedKey::Keypad8},
    {SDL_SCANCODE_KP_9, NamedKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, NamedKey::KeypadPeriod},
}};

}  // namespace

std::optional<NamedKey> namedKey(SDL_Scancode code) {
  // The keypad's Enter has no row in the table; without this test it would come back as nullopt.
  if (code == SDL_SCANCODE_KP_ENTER) return NamedKey::KeypadEnter;
  for (const auto& [scancode, key] : kNamed)
    if (scancode == code) return key;
  return std::nullopt;
}

bool numLockOn(Uint16 modifiers) {
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // With NUM LOCK on and Shift held this is false; with it off and Shift held, true.
  return numLock != shift;
}

namespace {

// The key by the name the shortcut table knows it by: the keys that are
// where they are by their scan code, the letters by what they type.
std::string_view shortcutKeyName(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    // Both Enter keys share one name here, though namedKey tells them apart.
    case SDL_SCANCODE_KP_ENTER: return "Enter";
    case SDL_SCANCODE_F12: return "F12";
    case SDL_SCANCODE_PRINTSCREEN: return "PrintScreen";
    default: break;
  }
  // On a German layout the key that types z sits at SDL_SCANCODE_Y, and still counts as "z".
  if (key.sym == SDLK_z) return "z";
  if (key.sym == SDLK_y) return "y";
  return "";
}

}  // namespace

std::optional<Shortcut> hostShortcut(const SDL_Keysym& key) {
  // The order is Ctrl, Shift, Alt; swapped flags would still compile. Either side's key counts,
  // and the lock keys are left out.
  return shortcutFor(shortcutKeyName(key), (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_SHIFT) != 0,
                     (key.mod & KMOD_ALT) != 0);
}

}  // namespace brindell
