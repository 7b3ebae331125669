#pragma once
// The live hosts' own keys, which never reach the program: the window's and
// the page's alike. A key is named as the page's events name it (Enter, F12,
// PrintScreen, or the letter a key types); a shortcut is the first of the
// table whose modifiers are all held, so Ctrl+Shift+Z redoes and
// Ctrl+Shift+F12 saves a video.
#include <optional>
#include <string_view>

namespace brindell {

enum class Shortcut { Fullscreen, Screenshot, Animation, Video, Undo, Redo };

struct ShortcutKey {
  Shortcut shortcut;
  std::string_view key;
  bool ctrl = false, shift = false, alt = false;
};

inline constexpr ShortcutKey kShortcutKeys[] = {
    {Shortcut::Fullscreen, "Enter", false, false, true},
    // The program reads no Ctrl keys: undo and redo are the host's.
    {Shortcut::Redo, "z", true, true},
    {Shortcut::Undo, "z", true},
    {Shortcut::Redo, "y", true},
    // Desktops often keep PrintScreen for their own tool; F12 is the
    // program's other screenshot key, one it never reads; with Ctrl it
    // saves the next seconds as a video with sound, with Shift as an
    // animation.
    {Shortcut::Video, "F12", true},
    {Shortcut::Animation, "F12", false, true},
    {Shortcut::Screenshot, "F12"},
    {Shortcut::Screenshot, "PrintScreen"},
};

// The shortcut of `key` with these modifiers held, if it has one.
constexpr std::optional<Shortcut> shortcutFor(std::string_view key, bool ctrl, bool shift, bool alt) {
  for (const ShortcutKey& s : kShortcutKeys)
    if (s.key == key && (ctrl || !s.ctrl) && (shift || !s.shift) && (alt || !s.alt)) return s.shortcut;
  return std::nullopt;
}

// The name the page's scripts know a shortcut by.
constexpr std::string_view shortcutName(Shortcut s) {
  switch (s) {
    case Shortcut::Fullscreen: return "fullscreen";
    case Shortcut::Screenshot: return "screenshot";
    case Shortcut::Animation: return "animation";
    case Shortcut::Video: return "video";
    case Shortcut::Undo: return "undo";
    case Shortcut::Redo: return "redo";
  }
  return "";
}

}  // namespace brindell
