/*
 * Checks where a window is first placed, how a saved place is fitted to the screens present now,
 * and how that place is written, parsed and located on disk. Rectangles describe the window's
 * content, with the borders lying outside them, so each fit has to leave room for the title bar
 * and edges. Parsing and restoring both return an optional, empty when the place can't be used.
 */
#include "host/window/window_place.h"

#include <gtest/gtest.h>

#include "support/posix_only.h"

#include <map>
#include <string>
#include <vector>

namespace brindell {
namespace {

// The whole window, frame and all, inside the work area.
bool framedInside(FrameRect r, Borders b, FrameRect area) {
  return r.x - b.left >= area.x && r.y - b.top >= area.y && r.x + r.w + b.right <= area.x + area.w &&
         r.y + r.h + b.bottom <= area.y + area.h;
}

TEST(WindowPlace, TheFirstWindowFitsTheWorkAreaTitleBarIncluded) {
  const struct {
    FrameRect area;  // a screen's work area, less its panels
    Borders known;
    bool fromWindowManager;
    double scale;
  } cases[] = {
      {{0, 27, 1024, 573}, {}, false, 1.0},  // a netbook under a top panel, the frame not yet known
      {{0, 27, 1024, 573}, {}, false, 1.125},
      {{0, 0, 1024, 600}, {37, 1, 1, 1}, true, 1.125},
      {{0, 0, 1366, 740}, {}, false, 1.0},  // a laptop with a bottom panel
      {{0, 0, 1366, 768}, {38, 0, 0, 0}, true, 1.25},
      {{1920, 0, 1920, 1050}, {}, false, 1.5},  // a second screen
  };
  for (const auto& c : cases) {
    const Borders b = fittingBorders(c.known, c.fromWindowManager, c.scale);
    // Borders reported by the window manager are a lower bound for the top; otherwise the guess
    // grows with the scale and is cut to a whole pixel.
    EXPECT_GE(b.top, c.fromWindowManager ? c.known.top : static_cast<int>(kTitleBarGuess * c.scale));
    const FirstWindow first = firstWindow(c.area, b, c.scale);
    EXPECT_TRUE(framedInside(first.rect, b, c.area)) << first.rect.w << "x" << first.rect.h << " at " << first.rect.x
                                                     << "," << first.rect.y << " in " << c.area.w << "x" << c.area.h;
    // A minimum larger than the first window would contradict the size just chosen to fit.
    EXPECT_LE(first.minimum.w, first.rect.w);
    EXPECT_LE(first.minimum.h, first.rect.h);
  }
}

// Borders are top 30 and 2 on the other sides. The place at x 1700 covers 220 pixels of the first
// screen and 580 of the second, so it moves to 1920 + 2 = 1922. The one at y 900 rises to 1024 - 2
// - 600 = 422. The oversized one shrinks to 1920 - 4 = 1916 by 1050 - 32 = 1018.
TEST(WindowPlace, ASavedPlaceComesBackOnlyWhereItShows) {
  const std::vector<FrameRect> screens{{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
  const Borders b{30, 2, 2, 2};
  const FrameSize minimum{640, 480};
  const struct {
    WindowPlace saved;
    std::optional<WindowPlace> expected;
  } cases[] = {
      {{{100, 80, 1024, 768}, false}, WindowPlace{{100, 80, 1024, 768}, false}},
      {{{2000, 100, 800, 600}, true}, WindowPlace{{2000, 100, 800, 600}, true}},    // on the second screen
      {{{1700, 100, 800, 600}, false}, WindowPlace{{1922, 100, 800, 600}, false}},  // mostly on the second: onto it
      {{{-300, -50, 800, 600}, false}, WindowPlace{{2, 30, 800, 600}, false}},      // partly off: moved in
      {{{1950, 900, 800, 600}, false}, WindowPlace{{1950, 422, 800, 600}, false}},
      {{{100, 100, 3000, 1500}, false}, WindowPlace{{2, 30, 1916, 1018}, false}},  // too big: made to fit
      {{{100, 100, 300, 200}, false}, WindowPlace{{100, 100, 640, 480}, false}},   // never below the minimum
      {{{5000, 100, 800, 600}, false}, std::nullopt},                              // a screen unplugged since
      {{{100, -2000, 800, 600}, false}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(restoredPlace(c.saved, screens, b, minimum), c.expected)
        << c.saved.rect.x << "," << c.saved.rect.y << " " << c.saved.rect.w << "x" << c.saved.rect.h;
}

TEST(WindowPlace, TheFileHoldsAWholePlaceOrNone) {
  const WindowPlace place{{-20, 45, 1280, 960}, true};
  EXPECT_EQ(readWindowPlace(windowPlaceText(place)), place);
  // Keys may come in any order, and comment lines, unknown keys and a missing last newline are
  // accepted.
  EXPECT_EQ(readWindowPlace("height=300\nx=1\n# a note\nfuture=7\nwidth=400\ny=2\nfullscreen=0"),
            (WindowPlace{{1, 2, 400, 300}, false}));
  // One bad or missing field rejects the whole text: no fullscreen line, a size of zero or less, a
  // number with other characters in it, one too big for an int, a flag other than 0 or 1, or no
  // value at all.
  for (const char* text :
       {"", "x=1\ny=2\nwidth=400\nheight=300\n", "x=1\ny=2\nwidth=0\nheight=300\nfullscreen=0\n",
        "x=1\ny=2\nwidth=400\nheight=-3\nfullscreen=0\n", "x=1\ny=2\nwidth=4e2\nheight=300\nfullscreen=0\n",
        "x=99999999999\ny=2\nwidth=400\nheight=300\nfullscreen=0\n", "x=1\ny=2\nwidth=400\nheight=300\nfullscreen=2\n",
        "x=\ny=2\nwidth=400\nheight=300\nfullscreen=0\n"})
    EXPECT_FALSE(readWindowPlace(text)) << text;
}

#if BRINDELL_POSIX
TEST(WindowPlace, KeptInTheConfigFolder) {
  std::map<std::string, std::string> vars{{"HOME", "/home/ann"}};
  // Captures the map by reference, so each later change to it is seen by the next call. The
  // returned pointer belongs to the map's string and lasts only until that entry changes or goes.
  const Environment env = [&vars](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(windowPlaceFile(env), "/home/ann/.config/brindell/window");
  vars["XDG_CONFIG_HOME"] = "/srv/conf";
  EXPECT_EQ(windowPlaceFile(env), "/srv/conf/brindell/window");
  vars["XDG_CONFIG_HOME"] = "conf";  // relative: ignored
  EXPECT_EQ(windowPlaceFile(env), "/home/ann/.config/brindell/window");
  // With neither variable set there is no folder to build on, and the path comes back empty.
  vars.clear();
  EXPECT_EQ(windowPlaceFile(env), "");
}
#else
BRINDELL_POSIX_ONLY(TEST, WindowPlace, KeptInTheConfigFolder, "the XDG config folder")
#endif

}  // namespace
}  // namespace brindell
