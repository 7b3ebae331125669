#include "host/window/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "host/window/x11/x11_put.h"
#include "machine/palette.h"

#if defined(BRINDELL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#endif

namespace brindell {

#if defined(BRINDELL_X11)
namespace {

// A window destroyed by someone else (a tool, a crashed window manager)
// makes the next call on it fail with BadWindow, and Xlib's own handler
// ends the program with status 1. The window is simply gone, as if closed:
// it is noted here, since an Xlib error handler has no context of its own.
std::atomic<bool> windowGone{false};
XErrorHandler previousHandler = nullptr;

int onXError(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    windowGone = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

bool SdlWindow::gone() { return windowGone; }
#else
bool SdlWindow::gone() { return false; }
#endif

namespace {

std::string reason() {
  const char* text = SDL_GetError();
  return (text && *text) ? text : "unknown reason";
}

}  // namespace

namespace {

// SDL would otherwise fall back to drawing off screen, or probe for a
// compositor and print its complaints, when there is no desktop at all.
bool noDesktop() {
#if defined(_WIN32) || defined(__APPLE__)
  return false;
#else
  auto set = [](const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
  };
  return !set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
#endif
}

// A display named is no reason to ask for a driver this SDL has not got (a
// Windows program under wine sees DISPLAY too).
bool hasVideoDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (const char* driver = SDL_GetVideoDriver(i); driver && name == driver) return true;
  return false;
}

std::array<std::uint32_t, 16> paletteOf(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    colours[i] = SDL_MapRGB(format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  return colours;
}

// Four bytes a pixel, a byte a colour: the scaler can mix such pixels.
bool byteChannels(const SDL_PixelFormat& f) {
  auto byte = [](Uint32 mask) { return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u; };
  return f.BytesPerPixel == 4 && byte(f.Rmask) && byte(f.Gmask) && byte(f.Bmask);
}

}  // namespace

SdlWindow::Video::Video() {
  if (noDesktop()) throw WindowError("no display found");
  // With only X11 about, looking for Wayland would just print complaints.
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool onlyX11 = !SDL_getenv("SDL_VIDEODRIVER") && x11 && *x11 && !(wayland && *wayland) && hasVideoDriver("x11");
  if (onlyX11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw WindowError(onlyX11 ? std::string("cannot reach the X display ") + x11 : reason());
  // The drivers without a screen are for tests, which ask for them by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!SDL_getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("no display found");
  }
}

// Closing the display after a window was destroyed from outside would bring
// back an error SDL's own wake-up message to it left on the way, with
// Xlib's handler back in place; the system closes the connection instead.
SdlWindow::Video::~Video() {
  if (!gone()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlWindow::SdlWindow(std::filesystem::path placeFile, [[maybe_unused]] RectPut rectPut)
    : placeFile_(std::move(placeFile)) {
  // X11 can take the picture as it is; SDL would otherwise route it
  // through OpenGL, loading a driver many times the size of the program.
  const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
  if (x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if defined(BRINDELL_X11)
  if (x11 && !previousHandler) previousHandler = XSetErrorHandler(onXError);
#endif
  (void)x11;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWindow.w,
                                 kDefaultWindow.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
  if (!window_) throw WindowError(reason());
  placeWindow();
  readRefreshRate();
#if defined(BRINDELL_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.get(), &info) && info.subsystem == SDL_SYSWM_X11) {
    xDisplay_ = info.info.x11.display;
    if (rectPut == RectPut::X11WhereFound) xPut_ = X11Put::open(xDisplay_, info.info.x11.window);
  }
#endif
  SDL_ShowWindow(window_.get());
  fitShownWindow();
  if (place_.fullscreen) SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!SDL_GetWindowSurface(window_.get())) throw WindowError(reason());
  SDL_StartTextInput();
}

SdlWindow::~SdlWindow() {
  if (!placeFile_.empty() && place_.rect.w > 0) saveWindowPlace(placeFile_, place_);
  SDL_StopTextInput();
  staging_.reset();
  xPut_.reset();
#if defined(BRINDELL_X11)
  // The answer to destroying a window that is already gone must come back
  // while the handler above is still in place, not when SDL closes the
  // display with Xlib's own handler back.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool x11 = SDL_GetWindowWMInfo(window_.get(), &info) && info.subsystem == SDL_SYSWM_X11;
  window_.reset();
  if (x11) XSync(info.info.x11.display, False);
#else
  window_.reset();
#endif
}

// The X resources hold the desktop's Xft.dpi, its display scale.
std::string SdlWindow::xResources() const {
#if defined(BRINDELL_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.get(), &info) && info.subsystem == SDL_SYSWM_X11)
    if (const char* resources = XResourceManagerString(info.info.x11.display)) return resources;
#endif
  return {};
}

// The frame around the window; known only once the window manager has
// said, which on X11 is after the window is shown (before, SDL says 0).
Borders SdlWindow::borders(bool& known) const {
  Borders b;
  known = SDL_GetWindowBordersSize(window_.get(), &b.top, &b.left, &b.bottom, &b.right) == 0 &&
          (b.top | b.left | b.bottom | b.right) != 0;
  if (!known) b = {};
  return b;
}

namespace {

FrameRect areaOf(int display) {
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

void SdlWindow::placeWindow() {
  const double scale = desktopScale(SDL_getenv("GDK_SCALE"), xResources());
  const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
  const FrameRect area = areaOf(display);
  if (area.w <= 0 || area.h <= 0) {
    SDL_SetWindowMinimumSize(window_.get(), kReadableWindow.w, kReadableWindow.h);
    return;
  }
  bool known = false;
  const Borders b = fittingBorders(borders(known), known, scale);
  const FirstWindow first = firstWindow(area, b, scale);
  minimum_ = first.minimum;
  place_ = {first.rect, false};
  std::vector<FrameRect> areas;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    if (const FrameRect a = areaOf(i); a.w > 0 && a.h > 0) areas.push_back(a);
  if (const auto saved = loadWindowPlace(placeFile_))
    if (const auto restored = restoredPlace(*saved, areas, b, minimum_)) place_ = *restored;
  SDL_SetWindowMinimumSize(window_.get(), minimum_.w, minimum_.h);
  SDL_SetWindowSize(window_.get(), place_.rect.w, place_.rect.h);
  SDL_SetWindowPosition(window_.get(), place_.rect.x, place_.rect.y);
}

void SdlWindow::fitShownWindow() {
  bool known = false;
  const Borders b = borders(known);
  if (!known) return;
  const FrameRect area = areaOf(std::max(SDL_GetWindowDisplayIndex(window_.get()), 0));
  if (area.w <= 0 || area.h <= 0) return;
  const FrameRect fitted = fitInto(place_.rect, area, b, minimum_);
  if (fitted == place_.rect) return;
  SDL_SetWindowSize(window_.get(), fitted.w, fitted.h);
  SDL_SetWindowPosition(window_.get(), fitted.x, fitted.y);
  place_.rect = fitted;
}

void SdlWindow::placeChanged() {
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  // Full screen may come and go by the window manager's own keys too.
  place_.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
  FrameRect r;
  SDL_GetWindowPosition(window_.get(), &r.x, &r.y);
  SDL_GetWindowSize(window_.get(), &r.w, &r.h);
  if (r.w > 0 && r.h > 0) place_.rect = r;
}

void SdlWindow::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
  const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  refreshMicros_ = 1'000'000 / hz;
}

bool SdlWindow::present(const Screen& screen, std::int64_t t) {
  if (presenter_.due(screen) == Presenter::Due::Nothing) return false;
  if (lastShown_ && t - *lastShown_ < refreshMicros_) return false;
  if (minimised()) return false;
  show(screen);
  lastShown_ = t;
  return true;
}

std::optional<std::int64_t> SdlWindow::frameDue(const Screen& screen) const {
  if (presenter_.due(screen) == Presenter::Due::Nothing) return std::nullopt;
  if (minimised()) return std::nullopt;
  return lastShown_ ? *lastShown_ + refreshMicros_ : 0;
}

// The window's surface is drawn on where its pixels are bytes the scaler can
// mix; any other is drawn whole through a staging surface.
void SdlWindow::show(const Screen& screen) {
  surface_ = SDL_GetWindowSurface(window_.get());  // a new one after a resize
  if (!surface_) return;
  const FrameRect frame = frameIn(surface_->w, surface_->h);
  SDL_Surface* drawn = surface_;
  FrameTarget target{
      static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4, {surface_->w, surface_->h}, frame};
  if (!byteChannels(*surface_->format) || frame.x + frame.w > surface_->w || frame.y + frame.h > surface_->h) {
    if (!staging_ || staging_->w != frame.w || staging_->h != frame.h)
      staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, frame.w, frame.h, 32, SDL_PIXELFORMAT_XRGB8888));
    if (!staging_) return;
    drawn = staging_.get();
    target = {
        static_cast<std::uint32_t*>(drawn->pixels), drawn->pitch / 4, {frame.w, frame.h}, {0, 0, frame.w, frame.h}};
    target.fresh = true;
  }
  target.palette = paletteOf(drawn->format);
  if (SDL_MUSTLOCK(drawn)) SDL_LockSurface(drawn);
  presenter_.show(screen, target, *this);
  if (SDL_MUSTLOCK(drawn)) SDL_UnlockSurface(drawn);
}

void SdlWindow::put(const FrameTarget& target, std::span<const FrameRect> rects, bool whole) {
  SDL_Surface* surface = surface_;
  if (!whole) {
    if (xPut_ && xPut_->put(surface->pixels, surface->w, surface->h, surface->pitch, rects)) return;
    rects_.clear();
    for (const FrameRect& r : rects) rects_.push_back({r.x, r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size()));
    return;
  }
  // The black bars around the 4:3 frame.
  const FrameRect frame = frameIn(surface->w, surface->h);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[] = {
      {0, 0, surface->w, frame.y},
      {0, frame.y + frame.h, surface->w, surface->h - frame.y - frame.h},
      {0, frame.y, frame.x, frame.h},
      {frame.x + frame.w, frame.y, surface->w - frame.x - frame.w, frame.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  if (target.pixels != surface->pixels) {
    SDL_Rect to{frame.x, frame.y, frame.w, frame.h};
    SDL_BlitSurface(staging_.get(), nullptr, surface, &to);
  }
  SDL_UpdateWindowSurface(window_.get());
}

void SdlWindow::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) placeChanged();  // the place to come back to
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  place_.fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setTitle(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

bool SdlWindow::mayHaveEvents() const {
#if defined(BRINDELL_X11)
  if (xDisplay_) return XPending(static_cast<::Display*>(xDisplay_)) > 0;
#endif
  return true;
}

bool SdlWindow::minimised() const {
  return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

}  // namespace brindell
