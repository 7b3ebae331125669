/*
 * Feeds screens with chosen times to an Animation, reads the finished bytes back and checks size,
 * palette, pictures, delays and changed rectangles. boxes() prepares timed screens, animate()
 * takes them through the GIF and back, and scaled() gives the picture to expect. The calls go in
 * one order: construct with a start time, frame() with rising times, then finish() with the end.
 * Times are in microseconds while GIF delays are whole hundredths of a second, and several tests
 * are about what that difference does to very short and very long pictures. The last test covers
 * saveBytes, which puts the bytes on disk.
 */
#include "output/animation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "machine/palette.h"
#include "machine/screen.h"
#include "support/gif_reader.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

using testing::readGif;
using testing::repeatedPixels;

constexpr std::int64_t kMs = 1000;
constexpr FrameSize kSource{kScreenWidth, kScreenHeight};
constexpr FrameSize kOut{640, 480};

struct Shown {
  Screen screen;
  std::int64_t at;
};

// Screens one after another: each the last with a box filled in.
std::vector<Shown> boxes(std::initializer_list<std::pair<std::int64_t, FrameRect>> steps) {
  std::vector<Shown> out;
  Screen screen;
  screen.fillBox(0, 0, 639, 349, 2);
  for (const auto& [at, r] : steps) {
    // The background is colour 2 and the boxes cycle through 3 to 15, so a box always stands out
    // from it and two steps in a row never share a colour. The size is read before push_back: the
    // first box gets 3, and so does the fourteenth.
    screen.fillBox(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, static_cast<int>(out.size() % 13) + 3);
    // Stores a copy of the screen as it stands now, so later boxes leave the earlier entries
    // alone.
    out.push_back({screen, at});
  }
  return out;
}

testing::Gif animate(const std::vector<Shown>& shown, std::int64_t end, FrameSize out = kOut) {
  Animation animation(kSource, out, 0);
  for (const auto& s : shown) animation.frame(s.screen.pixels(), s.at);
  const auto bytes = animation.finish(end);
  const auto gif = readGif(bytes);
  EXPECT_TRUE(gif) << "giflib cannot read it back";
  // An empty Gif on failure lets the caller's ASSERT on the frame count end the test, instead of
  // reading a value that is not there.
  return gif.value_or(testing::Gif{});
}

std::vector<std::uint8_t> scaled(const Screen& screen, FrameSize out = kOut) {
  return repeatedPixels(screen.pixels(), kScreenWidth, kScreenHeight, out.w, out.h);
}

TEST(Animation, EachFrameIsTheScreenSharpIn4by3WithTheScreensOwnPaletteLoopingForEver) {
  const auto shown = boxes({{0, {10, 10, 20, 20}}, {100 * kMs, {300, 200, 9, 9}}, {250 * kMs, {600, 340, 40, 10}}});
  const auto gif = animate(shown, 1'000 * kMs);
  EXPECT_EQ(gif.w, 640);
  EXPECT_EQ(gif.h, 480);
  ASSERT_EQ(gif.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(gif.palette[i].Red, kPalette[i].r) << i;
    EXPECT_EQ(gif.palette[i].Green, kPalette[i].g) << i;
    EXPECT_EQ(gif.palette[i].Blue, kPalette[i].b) << i;
  }
  // In a GIF a loop count of 0 means repeating without end.
  EXPECT_EQ(gif.loops, 0);
  ASSERT_EQ(gif.frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The picture compared is the whole canvas once this frame is drawn, although the later frames
    // store a small rectangle. That works because each frame is left in place for the next to
    // build on.
    EXPECT_EQ(gif.frames[i].picture, scaled(shown[i].screen)) << "frame " << i;
    EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT) << "frame " << i;
  }
  // 0 to 100 ms is 10 hundredths and 100 to 250 ms is 15. The last picture runs to the time given
  // to finish(): 250 to 1000 ms is 75.
  EXPECT_EQ(gif.frames[0].delay, 10);
  EXPECT_EQ(gif.frames[1].delay, 15);
  EXPECT_EQ(gif.frames[2].delay, 75);
  // The first frame is whole; the others only what changed: the 9 rows of
  // a box at (300, 200) are output rows 274 to 286, each once or twice.
  EXPECT_EQ((FrameRect{gif.frames[0].x, gif.frames[0].y, gif.frames[0].w, gif.frames[0].h}),
            (FrameRect{0, 0, 640, 480}));
  EXPECT_EQ((FrameRect{gif.frames[1].x, gif.frames[1].y, gif.frames[1].w, gif.frames[1].h}),
            (FrameRect{300, 274, 9, 13}));
  // Source row 340 begins at 340 * 480 / 350 = 466.3 and the box reaches the bottom edge, so it
  // covers output rows 466 to 479, 14 of them. Columns are one to one at this width.
  EXPECT_EQ((FrameRect{gif.frames[2].x, gif.frames[2].y, gif.frames[2].w, gif.frames[2].h}),
            (FrameRect{600, 466, 40, 14}));
}

TEST(Animation, LargerPicturesRepeatWholePixels) {
  const auto shown = boxes({{0, {10, 10, 20, 20}}, {50 * kMs, {301, 201, 3, 3}}});
  const auto gif = animate(shown, 100 * kMs, {1280, 960});
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].picture, scaled(shown[1].screen, {1280, 960}));
  // 1280 is twice 640, so column 301 starts at 602 and three columns become six.
  EXPECT_EQ(gif.frames[1].x, 602);
  EXPECT_EQ(gif.frames[1].w, 6);
}

// At 60 frames a second each delay is 1.67 hundredths: rounded one by one
// they would add up to 10 % too little or 20 % too much; carried, and with
// no frame under two hundredths, the whole keeps its length.
TEST(Animation, DelaysCarryTheirRemainderSoTheWholeKeepsItsLength) {
  // Steps of 7 ms are shorter than a single hundredth, so there pictures have to give way to later
  // ones; an end at 995 ms falls between two hundredths.
  struct Case {
    std::int64_t every;  // between screens
    std::int64_t end;
  } cases[] = {{16'667, 2'000 * kMs}, {33'333, 1'000 * kMs}, {7'000, 995 * kMs}, {123'456, 3'210 * kMs}};
  for (const Case& c : cases) {
    std::vector<Shown> shown;
    Screen screen;
    for (std::int64_t at = 0, n = 0; at < c.end; at += c.every, ++n) {
      screen.fillBox(static_cast<int>(n % 60) * 10, 0, static_cast<int>(n % 60) * 10 + 9, 9,
                     static_cast<int>(n % 15) + 1);
      shown.push_back({screen, at});
    }
    const auto gif = animate(shown, c.end);
    // 10 000 microseconds make a hundredth. Delays are whole numbers, so a tolerance of 0.5
    // demands exactly 200 for 2000 ms, while 995 ms is 99.5 and allows 99 or 100.
    EXPECT_NEAR(gif.totalDelay(), static_cast<double>(c.end) / 10'000.0, 0.5) << c.every;
    for (const auto& f : gif.frames) EXPECT_GE(f.delay, kShortestGifTicks) << c.every;
  }
}

TEST(Animation, APictureTooShortToShowGivesWayToTheNext) {
  Screen plain;
  Screen lit = plain, other = plain;
  lit.fillBox(100, 100, 108, 108, 14);
  other.fillBox(200, 100, 208, 108, 12);
  Animation animation(kSource, kOut, 0);
  animation.frame(plain.pixels(), 0);
  animation.frame(lit.pixels(), 100 * kMs);
  animation.frame(other.pixels(), 105 * kMs);  // lit lasted 5 ms: other is shown from 100 ms
  animation.frame(plain.pixels(), 300 * kMs);
  animation.frame(lit.pixels(), 302 * kMs);  // plain lasted 2 ms, lit holds from 300 ms to 400 ms
  animation.frame(plain.pixels(), 400 * kMs);
  animation.frame(plain.pixels(), 450 * kMs);  // the same again adds nothing
  animation.frame(other.pixels(), 495 * kMs);  // too late to be seen before the end
  const auto gif = readGif(animation.finish(500 * kMs));
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 4u);
  // The spans left are 0 to 100, 100 to 300, 300 to 400 and 400 to 500 ms. Comparing whole
  // pictures also shows that the skipped lit box leaves no trace in the frame that replaced it.
  const std::vector<std::vector<std::uint8_t>> pictures = {scaled(plain), scaled(other), scaled(lit), scaled(plain)};
  const int delays[] = {10, 20, 10, 10};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gif->frames[i].picture, pictures[i]) << i;
    EXPECT_EQ(gif->frames[i].delay, delays[i]) << i;
  }
}

TEST(Animation, APictureBackAsItWasStillKeepsItsTimeAndALongOneIsSplit) {
  Screen plain, lit;
  lit.fillBox(100, 100, 108, 108, 14);
  // The clock starts at 5 ms, not 0, so the first picture lasts from 5 to 105 ms: 10 hundredths,
  // though its screen came at 7 ms.
  Animation animation(kSource, kOut, 5 * kMs);
  animation.frame(plain.pixels(), 7 * kMs);  // the first is shown from the start
  animation.frame(lit.pixels(), 105 * kMs);
  animation.frame(plain.pixels(), 107 * kMs);  // lit gives way to plain again
  animation.frame(lit.pixels(), 800'000 * kMs);
  const auto gif = readGif(animation.finish(800'100 * kMs));
  ASSERT_TRUE(gif);
  // 5 to 800 100 ms is 80 009.5 hundredths, rounded up. The plain stretch from 105 ms on is about
  // 79 990, more than the 65 535 a GIF's 16-bit delay can hold, so it needs at least two frames;
  // with the first and the last that makes four or more.
  EXPECT_EQ(gif->totalDelay(), 80'010);
  ASSERT_GE(gif->frames.size(), 4u);
  EXPECT_EQ(gif->frames[0].delay, 10);
  EXPECT_EQ(gif->frames.back().picture, scaled(lit));
  EXPECT_EQ(gif->frames.back().delay, 10);
  for (std::size_t i = 0; i + 1 < gif->frames.size(); ++i) {
    EXPECT_EQ(gif->frames[i].picture, scaled(plain)) << i;
    EXPECT_LE(gif->frames[i].delay, 65'535) << i;
  }
}

TEST(Animation, NoFrameNoAnimation) {
  Animation animation(kSource, kOut, 0);
  EXPECT_TRUE(animation.empty());
  // Without a frame the result is no bytes at all, not a GIF that has no pictures.
  EXPECT_TRUE(animation.finish(1'000 * kMs).empty());
}

TEST(Animation, SavedWholeOrNotAtAll) {
  const fs::path dir = testing::freshFolder();
  const std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 0, 1, 2};
  std::string error;
  ASSERT_TRUE(saveBytes(dir / "a.gif", bytes, error)) << error;
  {
    std::ifstream in(dir / "a.gif", std::ios::binary);  // closed before the folder goes
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes);
  }

  // One target lies in a folder that does not exist, the other is itself a folder. The error is
  // cleared each round so that each failure has to bring its own message.
  for (const fs::path& bad : {dir / "missing" / "a.gif", dir}) {
    error.clear();
    EXPECT_FALSE(saveBytes(bad, bytes, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"a.gif"}) << "no scratch file stays behind";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brindell
