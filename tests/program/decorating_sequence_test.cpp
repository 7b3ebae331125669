#include <gtest/gtest.h>

#include "support/pictures.h"

namespace brindell::testing {
namespace {

constexpr std::int64_t kSecond = 1'000'000;

// The whole program from start-up, on the rig's program so that its State
// can be read afterwards.
struct Sequence {
  Rig r;
  Sequence() {
    fs::copy_file(kDataFile, r.dir / "BRINDELL.DAT");
    r.host.at(10 * kSecond, [] {});  // the title screen is over by then
  }
  bool go() { return r.run(runBrindell); }
};

TEST(DecoratingSequence, OutlineFoliageStandTopperAndThreeColoursOfSteadyLights) {
  Sequence s;
  Rig& r = s.r;
  typeQuickly(r, repeat("12", 100) + "fdf");  // rows 0..200, dropped to 58..258; dark green
  typeQuickly(r, "2f");                        // stand style 2
  typeQuickly(r, "af");                        // the angel
  typeQuickly(r, "a" + repeat("7", 20) + "pf");  // from (434, 199)
  typeQuickly(r, "h" + repeat("3", 40) + "pf");
  typeQuickly(r, "n" + repeat("2", 30) + "pf");
  int clicksBefore = -1;
  r.host.at(r.host.lastKeyTime() + kSecond, [&] {
    clicksBefore = r.clicks();
    EXPECT_EQ(r.state().topRow, 58);
    EXPECT_TRUE(showsPicture(r, 398, 301, 832));
    EXPECT_TRUE(showsPicture(r, 428, 61, 3792));
    EXPECT_TRUE(showsPicture(r, 414, 179, 4276));
    EXPECT_TRUE(showsPicture(r, 454, 219, 4724));
    EXPECT_TRUE(showsPicture(r, 454, 249, 4556));
    EXPECT_EQ(r.pixel(440, 100), 2);  // the foliage between them
    EXPECT_EQ(r.pixel(250, 200), 0);  // the layout editor's frame is gone
    EXPECT_EQ(r.text(24, 5, 20), "Non-Flashing  Lights");
    EXPECT_EQ(r.text(7, 1, 14), "Please choose:");
  });
  typeQuickly(r, "f");
  EXPECT_FALSE(s.go());
  // Layout F, D, F; stand 2, F; angel, F; three colours and three P; the last F.
  EXPECT_EQ(clicksBefore, 13);
  EXPECT_EQ(r.clicks(), 14);
  EXPECT_EQ(r.text(24, 6, 18), "Tree Layout Design");  // and round again
}

}  // namespace
}  // namespace brindell::testing
