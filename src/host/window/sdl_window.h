#pragma once
// The window the screen is shown in, titled "Brindell": 4:3 with black bars
// where the window has another shape, scaled sharply. The picture is made
// on the CPU into the window's own surface, so no graphics driver is loaded
// for a 640 x 350 screen that changes a few times a second.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/window/window_place.h"
#include "machine/screen.h"
#include "output/frame_scale.h"

namespace brindell {

// Why a window could not be opened.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SdlWindow {
 public:
  static constexpr const char* kTitle = "Brindell";

  // placeFile: where the window's size, place and full screen are kept
  // between runs (read as it opens, written as it closes); none when empty.
  explicit SdlWindow(std::filesystem::path placeFile = {});  // throws WindowError
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the screen at host time t when it changed since the last frame or
  // the window was exposed, at most one frame per display refresh, and not
  // while minimised: a change that comes sooner is shown by the first call
  // after the refresh interval. True when a frame was drawn.
  bool present(const Screen& screen, std::int64_t t);
  // When present would draw a frame of the screen it has not shown yet: a
  // change it held back for the display's pace. None while minimised.
  std::optional<std::int64_t> frameDue(const Screen& screen) const;
  // Exposed, resized, restored...: the next frame is drawn whole.
  void exposed() { whole_ = true; }
  void toggleFullscreen();
  // Moved or resized: the place to keep.
  void placeChanged();
  void setTitle(const std::string& title);
  // Microseconds between refreshes of the display the window is on.
  std::int64_t refreshMicros() const { return refreshMicros_; }
  void displayChanged() { readRefreshRate(); }
  bool minimised() const;
  // Destroyed from outside the program (X11 only tells the process).
  static bool gone();
  // False only when the window system surely has no event for the program
  // (X11: none queued and none on the connection), which costs a system
  // call where SDL's own look for events costs several.
  bool mayHaveEvents() const;

 private:
  // SDL's video system, started first and stopped last.
  struct Video {
    Video();
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
  };
  struct Deleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };

  std::string xResources() const;
  void placeWindow();
  // Once shown, with the frame the window manager gave it: moved and made
  // smaller where that frame leaves the work area.
  void fitShownWindow();
  Borders borders(bool& known) const;
  void readRefreshRate();
  void mapPalette(const SDL_PixelFormat* format);
  // Draws the screen into the window and shows it at once (no wait for the
  // display: present keeps the pace). Only the rows that changed since the
  // last call are drawn again, unless `whole`.
  void show(const Screen& screen, bool whole);
  void drawInto(SDL_Surface* target, const FrameRect& frame, const Screen& screen);

  // X11: a frame's rectangles put straight on the window (see show).
  struct XPut;
  struct XPutDeleter {
    void operator()(XPut* put) const;
  };
  bool putRects(SDL_Surface* surface);

  Video video_;
  std::filesystem::path placeFile_;
  WindowPlace place_;  // the last windowed place, and whether full screen
  FrameSize minimum_ = kReadableWindow;
  std::unique_ptr<SDL_Window, Deleter> window_;
  void* xDisplay_ = nullptr;  // X11's connection, when that is the window system
  unsigned long xWindow_ = 0;
  std::unique_ptr<XPut, XPutDeleter> xPut_;
  // For window surfaces that are not 32 bits a pixel: drawn here, then converted.
  std::unique_ptr<SDL_Surface, Deleter> staging_;
  FrameScaler scaler_;
  std::array<std::uint32_t, 16> colours_{};
  // Where the screen was last drawn, and which generation of it: a light
  // that flashes redraws its own small rectangle, not the whole frame.
  // Changes this few rows, or bands of columns, apart are drawn again as one.
  static constexpr int kJoinRows = 4;
  static constexpr int kJoinBands = 1;
  std::vector<SDL_Rect> rects_;
  bool shownOnce_ = false;
  SDL_Surface* shownOn_ = nullptr;
  FrameRect shownFrame_;
  std::int64_t refreshMicros_ = 16'667;
  bool whole_ = true;  // a new window is drawn whole
  std::uint64_t shownGeneration_ = 0;
  std::optional<std::int64_t> lastShown_;  // the first frame is due at once
};

}  // namespace brindell
