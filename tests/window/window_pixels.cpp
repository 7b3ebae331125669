// What the window really shows, read back from the X server: a screen drawn
// whole, then a few small changes sent as rectangles, must leave the window
// holding exactly the scaled screen, bars and all, whether the rectangles go
// straight to X or through SDL. Run by
// e2e/window_pixels.sh under a virtual X server. Exits 0 when the window
// matches, 1 with the first difference otherwise.
//
// With `--window ID --shows PICTURE.png` it opens no window of its own: it
// waits for the program's window ID to show the 640 x 350 picture the replay
// tool wrote (e2e/undo_window.sh).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/window/sdl/sdl_window.h"
#include "machine/screen.h"
#include "output/frame_scale.h"
#include "output/screenshot.h"

namespace {

using namespace brindell;

// The window titled `title` among root's descendants.
Window findWindow(::Display* d, Window under, const char* title) {
  char* name = nullptr;
  if (XFetchName(d, under, &name) && name) {
    const bool found = std::strcmp(name, title) == 0;
    XFree(name);
    if (found) return under;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = findWindow(d, children[i], title);
  if (children) XFree(children);
  return found;
}

struct Difference {
  int x, y;
  std::uint32_t shown, wanted;
};

// The first pixel of the window that is not the screen scaled into its 4:3
// frame with black bars, if any.
std::optional<Difference> compare(::Display* d, Window w, const brindell::Screen& screen) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return Difference{-1, -1, 0, 0};
  XImage* image =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return Difference{-1, -1, 0, 0};
  const FrameRect frame = frameIn(a.width, a.height);
  const auto palette = rgbPalette();
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, {frame.w, frame.h});
  std::vector<std::uint32_t> want(static_cast<std::size_t>(frame.w) * static_cast<std::size_t>(frame.h));
  scaler.draw(screen.pixels(), palette, want.data(), frame.w);
  std::optional<Difference> first;
  for (int y = 0; y < a.height && !first; ++y)
    for (int x = 0; x < a.width && !first; ++x) {
      const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
      const bool inFrame = x >= frame.x && x < frame.x + frame.w && y >= frame.y && y < frame.y + frame.h;
      const std::uint32_t wanted =
          inFrame ? want[static_cast<std::size_t>(y - frame.y) * static_cast<std::size_t>(frame.w) +
                         static_cast<std::size_t>(x - frame.x)]
                  : 0;
      if (shown != wanted) first = Difference{x, y, shown, wanted};
    }
  XDestroyImage(image);
  return first;
}

// Waits up to 5 s for the window to show the screen: the program's
// connection to the server is not this one, so its frame may come later.
bool shows(::Display* d, Window w, const brindell::Screen& screen, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::optional<Difference> diff;
  while ((diff = compare(d, w, screen)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!diff) return true;
  std::printf("FAIL: %s: the window's pixel (%d, %d) is %06x, not %06x\n", what, diff->x, diff->y, diff->shown,
              diff->wanted);
  return false;
}

// A 640 x 350 palette picture as a screen.
std::optional<brindell::Screen> readScreen(const char* file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != kScreenWidth || image.height != kScreenHeight ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return std::nullopt;
  const auto palette = rgbPalette();
  brindell::Screen screen;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)) * 3;
      const std::uint32_t colour = std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
      for (int c = 0; c < 16; ++c)
        if ((palette[static_cast<std::size_t>(c)] & 0xFFFFFFu) == colour) screen.setPixel(x, y, c);
    }
  return screen;
}

int checkProgramWindow(::Display* d, const char* id, const char* picture) {
  const auto screen = readScreen(picture);
  if (!screen) {
    std::printf("FAIL: %s is not a 640 x 350 picture\n", picture);
    return 1;
  }
  const bool ok = shows(d, static_cast<Window>(std::stoul(id)), *screen, picture);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}

// A window whose rectangles go by `put`, through the frames above.
bool checkWindow(::Display* d, SdlWindow::RectPut put) {
  const bool straight = put == SdlWindow::RectPut::X11WhereFound;
  SdlWindow window({}, put);
  if (window.putsOnX11() != straight) {
    std::printf("FAIL: the window's rectangles %s straight to X\n", straight ? "do not go" : "go");
    return false;
  }
  const Window w = findWindow(d, DefaultRootWindow(d), SdlWindow::kTitle);
  if (!w) {
    std::printf("FAIL: no window titled %s\n", SdlWindow::kTitle);
    return false;
  }
  const char* how = straight ? "X11" : "SDL";

  // Every colour, in stripes, with text over them: a whole frame.
  brindell::Screen screen;
  for (int c = 0; c < 16; ++c) screen.fillBox(c * 40, 0, c * 40 + 39, 349, c);
  screen.locate(5, 10);
  screen.setColour(15);
  screen.print("Brindell", false);
  std::int64_t t = 0;
  window.present(screen, t);
  bool ok = shows(d, w, screen, (std::string(how) + ": the first frame").c_str());

  // Small changes far apart, as the show's lights make: each frame sends
  // only their rectangles.
  const std::function<void(brindell::Screen&)> changes[] = {
      [](brindell::Screen& s) { s.setPixel(0, 0, 14); },
      [](brindell::Screen& s) {
        s.fillBox(101, 57, 108, 62, 12);
        s.fillBox(600, 300, 639, 349, 2);
      },
      [](brindell::Screen& s) {
        for (int i = 0; i < 40; ++i) s.setPixel(262 + i * 7, 56 + (i * 37) % 225, i % 16);
      },
      [](brindell::Screen& s) { s.line(0, 349, 639, 0, 15); },
  };
  for (const auto& change : changes) {
    change(screen);
    t += 100'000;  // past the display's next refresh
    if (!window.present(screen, t)) {
      std::printf("FAIL: %s: a changed screen was not shown\n", how);
      return false;
    }
    ok = shows(d, w, screen, (std::string(how) + ": a frame of rectangles").c_str()) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::printf("FAIL: no X display\n");
    return 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--window" && std::string(argv[3]) == "--shows")
    return checkProgramWindow(d, argv[2], argv[4]);
  bool ok = true;
  for (const auto put : {SdlWindow::RectPut::X11WhereFound, SdlWindow::RectPut::Sdl}) ok = checkWindow(d, put) && ok;
  XCloseDisplay(d);
  if (ok) std::printf("ok: the window shows the screen, drawn whole and by rectangles, put by X11 and by SDL\n");
  return ok ? 0 : 1;
}
