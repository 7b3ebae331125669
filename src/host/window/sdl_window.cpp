#include "host/window/sdl_window.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "machine/palette.h"

#if defined(BRINDELL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/socket.h>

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

// The window surface's pixels as an image of the window's own visual, and
// a graphics context to put it with.
struct SdlWindow::XPut {
  ::Display* display;
  GC gc;
  XImage* image;
  // The surface pixels the image shows: a surface's after a resize may come
  // at the same address, but not in the same shape.
  void* pixels;
  int w, h, pitch;
  bool shows(const SDL_Surface* s) const { return s->pixels == pixels && s->w == w && s->h == h && s->pitch == pitch; }
};

void SdlWindow::XPutDeleter::operator()(XPut* put) const {
  put->image->data = nullptr;  // the surface's, not the image's
  XDestroyImage(put->image);
  XFreeGC(put->display, put->gc);
  delete put;
}

// SDL waits for the X server after every frame it sends, and the wait is a
// wake of its own, a frame's worth again in the show. Pixels sent with
// XPutImage are copied out as the call goes, so the surface may be drawn on
// again at once, and nothing waits, as long as the connection has room for
// them: it is given room for a whole frame, as far as the system allows.
// False where SDL must send them.
bool SdlWindow::putRects(SDL_Surface* surface) {
  auto* display = static_cast<::Display*>(xDisplay_);
  if (!display || surface->format->BytesPerPixel != 4) return false;
  if (!xPut_ || !xPut_->shows(surface)) {
    xPut_.reset();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xWindow_, &attributes)) return false;
    XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                 static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
      image->data = nullptr;
      XDestroyImage(image);
      return false;
    }
    const int socket = ConnectionNumber(display);
    int room = 0;
    socklen_t size = sizeof room;
    if (const int frame = surface->h * surface->pitch;
        getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &room, &size) == 0 && room < frame)
      setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &frame, sizeof frame);
    xPut_.reset(new XPut{display, XCreateGC(display, xWindow_, 0, nullptr), image, surface->pixels, surface->w,
                         surface->h, surface->pitch});
  }
  for (const SDL_Rect& r : rects_)
    XPutImage(display, xWindow_, xPut_->gc, xPut_->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  XFlush(display);
  return true;
}
#else
bool SdlWindow::gone() { return false; }
struct SdlWindow::XPut {};
void SdlWindow::XPutDeleter::operator()(XPut* put) const { delete put; }
bool SdlWindow::putRects(SDL_Surface*) { return false; }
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

SdlWindow::SdlWindow(std::filesystem::path placeFile) : placeFile_(std::move(placeFile)) {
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
    xWindow_ = info.info.x11.window;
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

void SdlWindow::mapPalette(const SDL_PixelFormat* format) {
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    colours_[i] = SDL_MapRGB(format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
}

void SdlWindow::drawInto(SDL_Surface* target, const FrameRect& frame, const Screen& screen) {
  mapPalette(target->format);
  scaler_.resize({kScreenWidth, kScreenHeight}, {frame.w, frame.h});
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* base = static_cast<std::uint8_t*>(target->pixels) + frame.y * target->pitch + frame.x * 4;
  scaler_.draw(screen.pixels(), colours_, reinterpret_cast<std::uint32_t*>(base), target->pitch / 4);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

bool SdlWindow::present(const Screen& screen, std::int64_t t) {
  if (!whole_ && screen.generation() == shownGeneration_) return false;
  if (lastShown_ && t - *lastShown_ < refreshMicros_) return false;
  if (minimised()) return false;
  show(screen, whole_);
  shownGeneration_ = screen.generation();
  shownOnce_ = true;
  whole_ = false;
  lastShown_ = t;
  return true;
}

std::optional<std::int64_t> SdlWindow::frameDue(const Screen& screen) const {
  if (!whole_ && screen.generation() == shownGeneration_) return std::nullopt;
  if (minimised()) return std::nullopt;
  return lastShown_ ? *lastShown_ + refreshMicros_ : 0;
}

void SdlWindow::show(const Screen& screen, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());  // a new one after a resize
  if (!surface) return;
  const FrameRect frame = frameIn(surface->w, surface->h);
  const bool direct =
      byteChannels(*surface->format) && frame.x + frame.w <= surface->w && frame.y + frame.h <= surface->h;
  const std::span<const std::uint8_t> pixels = screen.pixels();

  if (direct && !whole && shownOnce_ && surface == shownOn_ && frame == shownFrame_) {
    // Only the rectangles drawn on since the last frame, each scaled and
    // sent on its own: the lights of the show change a few small places a
    // frame, a cursor one.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* base = static_cast<std::uint8_t*>(surface->pixels) + frame.y * surface->pitch + frame.x * 4;
    rects_.clear();
    screen.forEachChangedRect(shownGeneration_, kJoinRows, kJoinBands, [&](int x1, int y1, int x2, int y2) {
      const FrameRect out = scaler_.drawRect(pixels, colours_, reinterpret_cast<std::uint32_t*>(base),
                                             surface->pitch / 4, x1, y1, x2, y2);
      if (out.w > 0) rects_.push_back({frame.x + out.x, frame.y + out.y, out.w, out.h});
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects_.empty() && !putRects(surface))
      SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size()));
    return;
  }

  // The black bars around the 4:3 frame.
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[] = {
      {0, 0, surface->w, frame.y},
      {0, frame.y + frame.h, surface->w, surface->h - frame.y - frame.h},
      {0, frame.y, frame.x, frame.h},
      {frame.x + frame.w, frame.y, surface->w - frame.x - frame.w, frame.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);

  if (direct) {
    drawInto(surface, frame, screen);
  } else {
    if (!staging_ || staging_->w != frame.w || staging_->h != frame.h)
      staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, frame.w, frame.h, 32, SDL_PIXELFORMAT_XRGB8888));
    if (!staging_) return;
    drawInto(staging_.get(), {0, 0, frame.w, frame.h}, screen);
    SDL_Rect to{frame.x, frame.y, frame.w, frame.h};
    SDL_BlitSurface(staging_.get(), nullptr, surface, &to);
  }
  SDL_UpdateWindowSurface(window_.get());
  shownOn_ = direct ? surface : nullptr;
  shownFrame_ = frame;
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
