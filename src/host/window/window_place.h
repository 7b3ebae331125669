#pragma once
// Where the window opens. The first time, it fits the work area of the
// screen it opens on, title bar and all; after that it comes back with the
// size, place and full screen it had when it was last closed, kept in the
// user's config folder, as long as that still shows on one of the screens.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output/frame_scale.h"
#include "system/places.h"

namespace brindell {

struct WindowPlace {
  FrameRect rect;  // the window's inside, without the frame the desktop adds
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};

// The frame a window manager puts around a window.
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Before the window manager has said what its frame is, a window is given a
// title bar this tall (at a display scale of 1), about what desktops draw,
// so that the first window fits with it.
inline constexpr int kTitleBarGuess = 40;

// The frame to fit a window with: the one known, but at least the guessed
// title bar on top while the window manager has not said.
Borders fittingBorders(Borders known, bool knownFromWindowManager, double scale);

// The first window in a screen's work area `area`: as windowSizes gives it
// for the room the borders leave, centred in that room.
struct FirstWindow {
  FrameRect rect;
  FrameSize minimum;
  bool operator==(const FirstWindow&) const = default;
};
FirstWindow firstWindow(FrameRect area, Borders borders, double scale);

// A window at `place` made to fit `area` with its frame: no larger than the
// room the borders leave (nor smaller than `minimum`, which fits it), then
// moved in until the whole frame lies in the area.
FrameRect fitInto(FrameRect place, FrameRect area, Borders borders, FrameSize minimum);

// The saved place as it can be shown on screens with these work areas: on
// the one it overlaps most, fitted into it; none when it overlaps none of
// them (a screen unplugged since), and the window opens as the first time.
std::optional<WindowPlace> restoredPlace(const WindowPlace& saved, std::span<const FrameRect> areas, Borders borders,
                                         FrameSize minimum);

// The file it is kept in, in ProgramFolder::Settings: $XDG_CONFIG_HOME/brindell/window,
// by default ~/.config/brindell/window (%LOCALAPPDATA%\Brindell\window on
// Windows); empty when there is none.
std::filesystem::path windowPlaceFile(const Environment& env);
// The file's text, a line a value, and back; none for a text that is not
// a whole place.
std::string windowPlaceText(const WindowPlace& place);
std::optional<WindowPlace> readWindowPlace(std::string_view text);
std::optional<WindowPlace> loadWindowPlace(const std::filesystem::path& file);
// Written whole or not at all, its folder made if need be; false when it
// could not be.
bool saveWindowPlace(const std::filesystem::path& file, const WindowPlace& place);

}  // namespace brindell
