#pragma once
// The window the screen is shown in, titled "Brindell": 4:3 with black bars
// where the window has another shape, scaled sharply. The picture is made
// on the CPU into the window's own surface, so no graphics driver is loaded
// for a 640 x 350 screen that changes a few times a second.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/live/presenter.h"
#include "host/window/window_place.h"
#include "machine/screen.h"
#include "output/frame_scale.h"

namespace brindell {

// Why a window could not be opened.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class X11Put;

class SdlWindow final : private FramePut {
 public:
  static constexpr const char* kTitle = "Brindell";
  // How a frame's rectangles reach the screen: straight on the window where
  // it is on X11 (X11Put), else by SDL; or by SDL wherever it is.
  enum class RectPut { X11WhereFound, Sdl };

  // placeFile: where the window's size, place and full screen are kept
  // between runs (read as it opens, written as it closes); none when empty.
  explicit SdlWindow(std::filesystem::path placeFile = {},
                     RectPut rectPut = RectPut::X11WhereFound);  // throws WindowError
  ~SdlWindow() override;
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
  void exposed() { presenter_.redrawWhole(); }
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
  // Whether the frames' rectangles go straight to X (see RectPut).
  bool putsOnX11() const { return xPut_ != nullptr; }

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
  // Draws the screen into the window and shows it at once (no wait for the
  // display: present keeps the pace): only what changed since the last
  // frame, unless the presenter must draw it whole.
  void show(const Screen& screen);
  void put(const FrameTarget& target, std::span<const FrameRect> rects, bool whole) override;

  Video video_;
  std::filesystem::path placeFile_;
  WindowPlace place_;  // the last windowed place, and whether full screen
  FrameSize minimum_ = kReadableWindow;
  std::unique_ptr<SDL_Window, Deleter> window_;
  void* xDisplay_ = nullptr;  // X11's connection, when that is the window system
  std::unique_ptr<X11Put> xPut_;
  // For window surfaces that are not 32 bits a pixel: drawn here, then converted.
  std::unique_ptr<SDL_Surface, Deleter> staging_;
  SDL_Surface* surface_ = nullptr;  // the one the frame being shown goes to
  // Changes this few rows, or bands of columns, apart are drawn again as one.
  Presenter presenter_{4, 1};
  std::vector<SDL_Rect> rects_;
  std::int64_t refreshMicros_ = 16'667;
  std::optional<std::int64_t> lastShown_;  // the first frame is due at once
};

}  // namespace brindell
