// The live hosts' frames and clicks: what the presenter draws and puts after
// a change, when it must draw the picture whole, and which key a point on
// the picture presses, through the letterbox.
#include "host/live/presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/recorded_keys.h"

namespace brindell {
namespace {

constexpr std::array<std::uint32_t, 16> kColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Put {
  FrameRect rect;
  bool whole;
};

// A put that keeps what it was handed.
struct RecordedPut : FramePut {
  std::vector<Put> puts;
  void put(const FrameTarget&, std::span<const FrameRect> rects, bool whole) override {
    for (const FrameRect& r : rects) puts.push_back({r, whole});
  }
};

// A picture of w x h, the screen in `frame`; its bars start out in a colour
// no frame has, so that a put of the bars shows.
struct Picture {
  static constexpr std::uint32_t kUnset = 0xDEAD01;
  std::vector<std::uint32_t> pixels;
  FrameTarget target;
  Picture(int w, int h, FrameRect frame)
      : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kUnset),
        target{pixels.data(), w, {w, h}, frame, kColours} {}
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.size.w) + static_cast<std::size_t>(x)];
  }
};

// The screen scaled whole into the frame, as a host would show it at first.
std::vector<std::uint32_t> scaledWhole(const Screen& screen, FrameRect frame) {
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, {frame.w, frame.h});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(frame.w) * static_cast<std::size_t>(frame.h));
  scaler.draw(screen.pixels(), kColours, out.data(), frame.w);
  return out;
}

bool inside(const FrameRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

Screen stripes() {
  Screen screen;
  for (int c = 0; c < 16; ++c) screen.fillBox(c * 40, 0, c * 40 + 39, 349, c);
  return screen;
}

// After each change the picture holds the screen as a whole frame would,
// every pixel that changed lies in a rectangle put, the rectangles are few
// and small, and the bars were never drawn on.
TEST(Presenter, PutsOnlyTheRectanglesAChangeDrewAndTheyHoldTheWholeFrame) {
  const FrameRect frame = frameIn(1000, 600);  // bars left and right
  Picture picture(1000, 600, frame);
  Presenter presenter(4, 1);
  RecordedPut put;
  Screen screen = stripes();
  ASSERT_EQ(presenter.due(screen, &picture.target), Presenter::Due::Whole);
  presenter.show(screen, picture.target, put);
  ASSERT_EQ(put.puts.size(), 1u);
  EXPECT_TRUE(put.puts[0].whole);
  EXPECT_EQ(put.puts[0].rect, (FrameRect{0, 0, 1000, 600}));

  struct Change {
    const char* what;
    void (*draw)(Screen&);
    std::size_t mostRects;
    bool small;  // a few small places, not most of the frame
  } changes[] = {
      {"a pixel in the corner", [](Screen& s) { s.setPixel(639, 349, 14); }, 1, true},
      {"two boxes far apart",
       [](Screen& s) {
         s.fillBox(101, 57, 108, 62, 12);
         s.fillBox(600, 10, 610, 20, 2);
       },
       2, true},
      {"a line across", [](Screen& s) { s.line(0, 349, 639, 0, 15); }, 100, false},
  };
  for (const Change& c : changes) {
    const std::vector<std::uint32_t> before = picture.pixels;
    c.draw(screen);
    put.puts.clear();
    EXPECT_EQ(presenter.due(screen, &picture.target), Presenter::Due::Changes) << c.what;
    presenter.show(screen, picture.target, put);
    ASSERT_FALSE(put.puts.empty()) << c.what;
    EXPECT_LE(put.puts.size(), c.mostRects) << c.what;
    int area = 0;
    for (const Put& p : put.puts) {
      EXPECT_FALSE(p.whole) << c.what;
      EXPECT_TRUE(p.rect.x >= frame.x && p.rect.x + p.rect.w <= frame.x + frame.w) << c.what;
      area += p.rect.w * p.rect.h;
    }
    if (c.small) { EXPECT_LT(area, frame.w * frame.h / 20) << c.what; }
    const std::vector<std::uint32_t> want = scaledWhole(screen, frame);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 1000; ++x) {
        const std::uint32_t shown = picture.at(x, y);
        if (inside(frame, x, y)) {
          ASSERT_EQ(shown, want[static_cast<std::size_t>(y - frame.y) * static_cast<std::size_t>(frame.w) +
                                static_cast<std::size_t>(x - frame.x)])
              << c.what << " at " << x << "," << y;
        } else {
          ASSERT_EQ(shown, Picture::kUnset) << c.what << ": a bar drawn on at " << x << "," << y;
        }
        if (shown != before[static_cast<std::size_t>(y) * 1000 + static_cast<std::size_t>(x)]) {
          bool sent = false;
          for (const Put& p : put.puts) sent = sent || inside(p.rect, x, y);
          ASSERT_TRUE(sent) << c.what << ": " << x << "," << y << " changed but was not put";
        }
      }
  }

  // Nothing drawn since, or a drawing that left every pixel as it was:
  // nothing is put.
  put.puts.clear();
  EXPECT_EQ(presenter.due(screen, &picture.target), Presenter::Due::Nothing);
  presenter.show(screen, picture.target, put);
  screen.fillBox(0, 0, 39, 100, 0);  // black already, above the line
  presenter.show(screen, picture.target, put);
  EXPECT_TRUE(put.puts.empty());
}

// A frame is drawn whole on a new screen, on a picture exposed or lost, and
// on any picture other than the last one's.
TEST(Presenter, DrawsWholeWhenThePictureMayNotHoldTheLastFrame) {
  struct Case {
    const char* what;
    void (*alter)(Presenter&, FrameTarget&, std::vector<std::uint32_t>& elsewhere);
  } cases[] = {
      {"exposed, lost or a new screen", [](Presenter& p, FrameTarget&, auto&) { p.redrawWhole(); }},
      {"another size",
       [](Presenter&, FrameTarget& t, auto&) {
         t.size = {900, 600};
         t.pitch = 900;
         t.frame = frameIn(900, 600);
       }},
      {"the frame moved", [](Presenter&, FrameTarget& t, auto&) { t.frame.x -= 10; }},
      {"other pixels", [](Presenter&, FrameTarget& t, auto& elsewhere) { t.pixels = elsewhere.data(); }},
      {"a picture that keeps nothing", [](Presenter&, FrameTarget& t, auto&) { t.fresh = true; }},
  };
  for (const Case& c : cases) {
    Picture picture(1000, 600, frameIn(1000, 600));
    std::vector<std::uint32_t> elsewhere(picture.pixels.size());
    Presenter presenter(4, 1);
    RecordedPut put;
    Screen screen = stripes();
    presenter.show(screen, picture.target, put);
    EXPECT_EQ(presenter.shownSize(), (FrameSize{1000, 600}));
    screen.setPixel(10, 10, 15);
    FrameTarget target = picture.target;
    c.alter(presenter, target, elsewhere);
    EXPECT_EQ(presenter.due(screen, &target), Presenter::Due::Whole) << c.what;
    put.puts.clear();
    presenter.show(screen, target, put);
    ASSERT_EQ(put.puts.size(), 1u) << c.what;
    EXPECT_TRUE(put.puts[0].whole) << c.what;
    EXPECT_EQ(put.puts[0].rect, (FrameRect{0, 0, target.size.w, target.size.h})) << c.what;
    EXPECT_EQ(presenter.shownSize(), target.size) << c.what;
    // Drawn whole, the picture is the whole frame, even where nothing changed.
    const std::vector<std::uint32_t> want = scaledWhole(screen, target.frame);
    const FrameRect f = target.frame;
    for (const auto& [x, y] : {std::pair{0, 0}, {f.w / 2, f.h / 2}, {f.w - 1, f.h - 1}})
      EXPECT_EQ(target.pixels[static_cast<std::size_t>(f.y + y) * static_cast<std::size_t>(target.pitch) +
                              static_cast<std::size_t>(f.x + x)],
                want[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.w) + static_cast<std::size_t>(x)])
          << c.what;
  }
  Presenter fresh(4, 1);
  EXPECT_EQ(fresh.shownSize(), std::nullopt);
  EXPECT_EQ(fresh.due(Screen{}), Presenter::Due::Whole);
}

// A click through a window's letterbox presses the key of the menu choice
// under it on the screen about to be shown, at the moment it came; a click
// on the bars or beside any choice presses nothing.
TEST(PointedKeys, PressTheChoiceUnderThePointAtItsMoment) {
  Screen screen;
  screen.locate(10, 5);
  screen.setColour(7);
  screen.print("(", false);
  screen.setColour(15);
  screen.print("A", false);
  screen.setColour(7);
  screen.print(") Add lights", false);

  const FrameRect frame = frameIn(1600, 960);  // {160, 0, 1280, 960}: bars left and right
  ASSERT_EQ(frame, (FrameRect{160, 0, 1280, 960}));
  // The middle of the text cell at row 10, column 6, in the window.
  const int x = 160 + (5 * 8 + 4) * 2;
  const int y = (9 * 14 + 7) * 960 / 350;
  PointedKeys points;
  EXPECT_FALSE(points.pointed(1'000, frame, 100, y));   // on the left bar
  EXPECT_FALSE(points.pointed(1'000, frame, 1500, y));  // on the right bar
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(points.pointed(5'000, frame, x, y));
  EXPECT_TRUE(points.pointed(6'000, frame, x, y + 200));        // below the menu
  EXPECT_TRUE(points.pointed(7'000, frame, 160 + 300 * 2, y));  // past the panel's edge

  KeyQueue keys;
  points.press(screen, keys);
  EXPECT_TRUE(points.empty());
  testing::RecordedKeys got;
  keys.deliver(4'999, got);
  EXPECT_TRUE(got.got.empty());
  keys.deliver(100'000, got);
  EXPECT_EQ(got.got, std::vector<std::string>{"A"});

  // The screen as it is when shown, not as it was when clicked.
  EXPECT_TRUE(points.pointed(8'000, frame, x, y));
  points.press(Screen{}, keys);
  keys.deliver(200'000, got);
  EXPECT_EQ(got.got, std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace brindell
