/*
 * Checks the animated GIF recorded from a replay by writing it out and reading it back. The
 * recording runs share one order: watch() ties a ReplayGif to the run's options, go() replays a
 * script, and save() then writes the file or says why it did not. Frames are compared with still
 * shots taken by replaying the same script afresh, so the comparison rests on two replays showing
 * the same screens at the same moment. The remaining tests cover a run with nothing to record, a
 * path that cannot be opened, and targets that already exist.
 */
#include "replay_gif.h"

#include <gtest/gtest.h>

#include <png.h>
#include "support/posix_only.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "machine/palette.h"
#include "replay/replay.h"
#include "support/gif_reader.h"
#include "support/replay_run.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

// Microseconds in a millisecond: scripts count their waits in milliseconds, the options and the
// GIF's length in microseconds.
constexpr std::int64_t kMs = 1000;

// A small tree with five flashing lights, and its show.
constexpr const char* kShortShow = R"(wait 9500 gap 20
"121212121212121212121212121212121212121212" "f" wait 300
"r" wait 300 "f" wait 300  "1" wait 300 "f" wait 300  "2" wait 300 "f" wait 300  "f" wait 300
"y" wait 400 "p" wait 300 "66666666666666666666" "p" wait 300 "44444444444444444444444444444444444444444" "p" wait 300
"f" wait 300
"g" wait 400 "8888888888888888888" "p" wait 300 "2222222222222222222222222222222222222222" "p" wait 300
"f" wait 300 "f" wait 300 "f" wait 300
)";

// The replay's --shot at the end of a run --after `after`: its colour numbers.
std::vector<std::uint8_t> shotAfter(std::int64_t after) {
  ReplayRun run{false};  // no trace
  run.options.afterMicros = after;
  run.options.shot = run.dir / "at.png";
  EXPECT_EQ(run.go(kShortShow), 0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // An unreadable shot gives an empty vector, which the caller's size check turns into a failure.
  if (!png_image_begin_read_from_file(&image, run.options.shot->string().c_str())) return {};
  // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format; libpng then
  // converts whatever the file holds to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> colours;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // 255 is outside the 16 colour numbers, so a pixel that matches no palette entry is not
    // mistaken for one that does.
    std::uint8_t found = 255;
    for (std::uint8_t c = 0; c < 16; ++c)
      if (kPalette[c].r == rgb[i] && kPalette[c].g == rgb[i + 1] && kPalette[c].b == rgb[i + 2]) found = c;
    colours.push_back(found);
  }
  return colours;
}

std::vector<std::uint8_t> fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each frame, looked at in its middle, is the screen the replay shows then,
// with every row and column repeated whole to 640 x 480; the delays add up
// to the seconds asked for.
TEST(ReplayGif, FramesAreTheScreensAtTheirMomentsAndTheDelaysAddUpToTheSecondsAsked) {
  constexpr std::int64_t kAfter = 500 * kMs, kSeconds = 1'500 * kMs;
  ReplayRun run{false};  // no trace
  run.options.afterMicros = kAfter;
  ReplayGif gif(run.dir / "show.gif", 0, kSeconds);
  gif.watch(run.options);
  EXPECT_EQ(run.go(kShortShow), 0);
  ASSERT_TRUE(gif.save(run.errors)) << run.errors.str();
  const auto read = readGif(fileBytes(run.dir / "show.gif"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->w, 640);
  EXPECT_EQ(read->h, 480);
  EXPECT_EQ(read->loops, 0);
  ASSERT_EQ(read->palette.size(), 16u);
  for (std::size_t c = 0; c < 16; ++c)
    EXPECT_TRUE(read->palette[c].Red == kPalette[c].r && read->palette[c].Green == kPalette[c].g &&
                read->palette[c].Blue == kPalette[c].b)
        << c;
  // GIF delays are in hundredths of a second: 1,500 ms is 150 of them.
  EXPECT_NEAR(read->totalDelay(), 150, 1);
  ASSERT_GE(read->frames.size(), 10u) << "the lights flash";

  // `start` is the current frame's beginning, in hundredths since the recording began.
  int start = 0, compared = 0;
  for (std::size_t i = 0; i < read->frames.size(); ++i) {
    const GifFrame& frame = read->frames[i];
    // A frame's moments are rounded to hundredths; its middle is well inside it.
    if (frame.delay >= 4) {
      // In milliseconds, a hundredth is 10 and half a hundredth 5: start 30 and delay 8 give 300 +
      // 40 = 340 ms, so the shot is taken 840 ms into the replay's count.
      const std::int64_t middle = (start * 10 + frame.delay * 5) * kMs;
      const auto shot = shotAfter(kAfter + middle);
      ASSERT_EQ(shot.size(), 640u * 350u);
      EXPECT_EQ(frame.picture, repeatedPixels(shot, 640, 350, 640, 480)) << "frame " << i << " at " << middle;
      ++compared;
    }
    // Skipped short frames count too, or every later middle would come too early.
    start += frame.delay;
  }
  // Without this, a GIF made up of short frames would pass with no picture compared.
  EXPECT_GE(compared, 5);
}

TEST(ReplayGif, NothingToAnimateOrNowhereToWriteItIsSaidAndLeavesNoFile) {
  ReplayRun ended{false};
  ReplayGif none(ended.dir / "none.gif", 1, 1'000 * kMs);
  none.watch(ended.options);
  EXPECT_EQ(ended.go("wait 10000 \"q\" wait 1000 \"x\""), 0);  // the program quits first
  EXPECT_FALSE(none.save(ended.errors));
  EXPECT_NE(ended.errors.str().find("no animation for " + (ended.dir / "none.gif").string()), std::string::npos)
      << ended.errors.str();
  EXPECT_FALSE(fs::exists(ended.dir / "none.gif"));

  ReplayRun run{false};  // no trace
  run.options.afterMicros = 0;
  const fs::path file = run.dir / "missing" / "show.gif";
  ReplayGif gif(file, 1, 200 * kMs);
  gif.watch(run.options);
  // The run itself succeeds; the bad path comes to light in save().
  EXPECT_EQ(run.go("wait 1000"), 0);
  EXPECT_FALSE(gif.save(run.errors));
  EXPECT_EQ(run.errors.str(), "brindell-replay: cannot write " + file.string() + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(run.dir / "missing"));
}

// The animation is an output as every other: a device is written into, a
// file replaced keeps its mode, a read-only one is refused and kept.
#if BRINDELL_POSIX
TEST(ReplayGif, TheAnimationKeepsTheRulesOfEveryOutput) {
  const fs::path dir = freshFolder("brindell-gif-rules");
  const auto saved = [](const fs::path& file) {
    ReplayRun run{false};
    run.options.afterMicros = 0;
    ReplayGif gif(file, 1, 200 * kMs);
    gif.watch(run.options);
    EXPECT_EQ(run.go("wait 1000"), 0);
    return gif.save(run.errors);
  };
  const fs::path mine = dir / "mine.gif", kept = dir / "kept.gif";
  std::ofstream(mine) << "old";
  std::ofstream(kept) << "old";
  // Modes are set once the old bytes are in, as the second file can then no longer be opened for
  // writing by its owner.
  fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(saved(mine));
  const std::vector<std::uint8_t> gif = fileBytes(mine);
  // The min keeps the range inside a file shorter than six bytes, which then simply compares
  // unequal.
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + std::min<std::size_t>(6, gif.size())), "GIF89a");
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The folder is writable, so a rename could still replace this file; its own mode has to be
  // respected.
  EXPECT_FALSE(saved(kept));
  EXPECT_EQ(fileBytes(kept), std::vector<std::uint8_t>({'o', 'l', 'd'}));
  EXPECT_TRUE(saved("/dev/null"));
  // Replacing the path by a new file would leave a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::remove_all(dir);
}
#else
BRINDELL_POSIX_ONLY(TEST, ReplayGif, TheAnimationKeepsTheRulesOfEveryOutput, "modes and /dev/null")
#endif

}  // namespace
}  // namespace brindell::testing
