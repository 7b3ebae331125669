/*
 * Drives a ScreenCapture as a host would, with key presses and a screen shown at given times, and
 * checks the GIF it leaves on disk. animationKey() asks for a recording, shown() feeds it and may
 * hand back an outcome, and stop() ends it, waits for the saving and returns the result. Only
 * after stop() do the tests look at the files. Every test here is built only where BRINDELL_POSIX
 * is set, which leaves showLight without a caller elsewhere, hence its maybe_unused.
 */
#include "output/screen_capture.h"

#include <gtest/gtest.h>

#include "support/posix_only.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "machine/screen.h"
#include "output/screenshot.h"
#include "support/gif_reader.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMs = 1000;

// Captures into a pictures folder of the test's own.
struct Capture {
  // The order of these members matters: pictures is built from dir, and the lookup given to
  // capture returns a pointer into pictures, which therefore has to outlive capture.
  fs::path dir = testing::freshFolder();
  std::string pictures = dir.string();
  ScreenCapture capture{[this](const char* name) -> const char* {
    return std::string_view(name) == "XDG_PICTURES_DIR" ? pictures.c_str() : nullptr;
  }};
  // This runs before the members are destroyed, so the folder goes while capture still exists.
  // Each test calls stop() first, so that the saving is over by then.
  ~Capture() { fs::remove_all(dir); }

  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    // Throws if the folder is not there, so call it only after something has been saved.
    for (const auto& e : fs::directory_iterator(dir / "Brindell")) out.push_back(e.path());
    return out;
  }
  testing::Gif gif() const {
    const auto found = files();
    // Exactly one file is expected; with none, an empty Gif goes back and the caller's own checks
    // fail.
    EXPECT_EQ(found.size(), 1u);
    if (found.empty()) return {};
    std::ifstream in(found[0], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return testing::readGif(bytes).value_or(testing::Gif{});
  }
};

// A light that goes on and off every `every` of emulated time, the screen
// shown every millisecond as the machine meets its host, from `from` to `to`.
[[maybe_unused]] void showLight(ScreenCapture& capture, Screen& screen, std::int64_t from, std::int64_t to,
                                std::int64_t every, std::vector<ScreenCapture::Outcome>* outcomes = nullptr) {
  for (std::int64_t t = from; t <= to; t += kMs) {
    // With `every` at 50 ms the box is colour 8 from 0 to 49 ms and 14 from 50 to 99 ms. It is
    // drawn again each millisecond, even when its colour stays the same.
    screen.fillBox(100, 100, 108, 108, (t / every) % 2 ? 14 : 8);
    if (auto o = capture.shown(screen, t); o && outcomes) outcomes->push_back(*o);
  }
}

#if BRINDELL_POSIX
TEST(ScreenCapture, TheAnimationKeySavesTheNextTenSecondsShownAsAGif) {
  Capture c;
  Screen screen;
  showLight(c.capture, screen, 0, 500 * kMs, 50 * kMs);
  c.capture.animationKey();
  std::vector<ScreenCapture::Outcome> outcomes;
  // The first screen after the key comes at 501 ms, so ten seconds are full at 10 501 ms, well
  // before the loop ends. The one outcome thus comes from shown() itself, not from stop().
  showLight(c.capture, screen, 501 * kMs, 12'000 * kMs, 50 * kMs, &outcomes);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].lasting, "saving animation...");
  EXPECT_TRUE(outcomes[0].note.empty());

  const auto saved = c.capture.stop();  // waits for the saving thread
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->error.empty()) << saved->error;
  EXPECT_EQ(saved->lasting, "");
  ASSERT_EQ(c.files().size(), 1u);
  const fs::path file = c.files()[0];
  EXPECT_EQ(saved->note, "saved " + shownPath(file));
  EXPECT_TRUE(file.filename().string().starts_with("brindell-")) << file;
  EXPECT_EQ(file.extension(), ".gif");

  const auto gif = c.gif();
  EXPECT_EQ(gif.w, 640);
  EXPECT_EQ(gif.h, 480);
  EXPECT_EQ(gif.totalDelay(), 1'000);
  // The light changes 20 times a second: 200 frames of 5 hundredths each,
  // the first from the moment the key was seen.
  ASSERT_EQ(gif.frames.size(), 200u);
  for (const auto& f : gif.frames) EXPECT_EQ(f.delay, 5);
}
#else
BRINDELL_POSIX_ONLY(TEST, ScreenCapture, TheAnimationKeySavesTheNextTenSecondsShownAsAGif, "the XDG pictures folder")
#endif

#if BRINDELL_POSIX
TEST(ScreenCapture, TheScreenIsLookedAtAtMostEveryHundredthAndALaterLookSeesAChange) {
  Capture c;
  Screen screen;
  c.capture.animationKey();
  showLight(c.capture, screen, 0, 10'500 * kMs, 3 * kMs);
  ASSERT_TRUE(c.capture.stop());
  const auto gif = c.gif();
  EXPECT_EQ(gif.totalDelay(), 1'000);
  // Ten seconds are 1000 hundredths, and at two or more for each frame no more than 500 frames
  // fit.
  EXPECT_LE(gif.frames.size(), 500u);
  for (const auto& f : gif.frames) EXPECT_GE(f.delay, 2);

  // A change just after a look is seen by the next.
  Capture d;
  Screen still;
  d.capture.animationKey();
  d.capture.shown(still, 0);
  still.fillBox(0, 0, 9, 9, 15);
  d.capture.shown(still, 5 * kMs);  // too soon to look
  // 6 ms is still within a hundredth of the first look, so the change is found at 106 ms. Nothing
  // is drawn after 5 ms: if the early call had counted the screen as seen, the second frame would
  // be missing. The last step, 10 006 ms, completes the ten seconds.
  for (std::int64_t t = 6 * kMs; t < 10'100 * kMs; t += 100 * kMs) d.capture.shown(still, t);
  ASSERT_TRUE(d.capture.stop());
  const auto two = d.gif();
  ASSERT_EQ(two.frames.size(), 2u);
  EXPECT_EQ(two.frames[1].picture[0], 15);
}
#else
BRINDELL_POSIX_ONLY(TEST, ScreenCapture, TheScreenIsLookedAtAtMostEveryHundredthAndALaterLookSeesAChange,
                    "the XDG pictures folder")
#endif

#if BRINDELL_POSIX
TEST(ScreenCapture, AnAnimationCutShortIsSavedWithWhatWasShownAndOneAtATime) {
  Capture c;
  Screen screen;
  c.capture.animationKey();
  showLight(c.capture, screen, 1'000 * kMs, 2'000 * kMs, 100 * kMs);
  c.capture.animationKey();  // again while one is under way
  std::vector<ScreenCapture::Outcome> outcomes;
  showLight(c.capture, screen, 2'001 * kMs, 4'000 * kMs, 100 * kMs, &outcomes);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].note, "already saving an animation");
  EXPECT_FALSE(outcomes[0].lasting);
  EXPECT_FALSE(c.capture.saved()) << "still under way";

  const auto saved = c.capture.stop();  // the program ends
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->error.empty());
  // 1000 to 4000 ms is 300 hundredths, so the second key press neither restarted the recording nor
  // cut it.
  EXPECT_EQ(c.gif().totalDelay(), 300);
  // The result is handed out once; a second stop() has nothing to give.
  EXPECT_FALSE(c.capture.stop());
}
#else
BRINDELL_POSIX_ONLY(TEST, ScreenCapture, AnAnimationCutShortIsSavedWithWhatWasShownAndOneAtATime,
                    "the XDG pictures folder")
#endif

}  // namespace
}  // namespace brindell
