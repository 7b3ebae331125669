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
  // Runs the checks once the keys so far have been handled.
  void then(std::function<void()> checks) { r.host.at(r.host.lastKeyTime() + kSecond, std::move(checks)); }
};

TEST(DecoratingSequence, FromTheOutlineToTheOrnaments) {
  Sequence s;
  Rig& r = s.r;
  typeQuickly(r, repeat("12", 100) + "fdf");  // rows 0..200, dropped to 58..258; dark green
  typeQuickly(r, "2f");                       // stand style 2
  typeQuickly(r, "af");                       // the angel
  // Steady lights, from (434, 199).
  typeQuickly(r, "a" + repeat("7", 20) + "pf");  // (414, 179)
  typeQuickly(r, "h" + repeat("3", 40) + "pf");  // (454, 219)
  typeQuickly(r, "n" + repeat("2", 30) + "pf");  // (454, 249)
  s.then([&] {
    EXPECT_EQ(r.clicks(), 13);  // layout F, D, F; stand 2, F; angel, F; three colours and three P
    EXPECT_EQ(r.state().topRow, 58);
    EXPECT_TRUE(showsPicture(r, 398, 301, 832));
    EXPECT_TRUE(showsPicture(r, 428, 61, 3792));
    EXPECT_TRUE(showsPicture(r, 414, 179, 4276));
    EXPECT_TRUE(showsPicture(r, 454, 219, 4724));
    EXPECT_TRUE(showsPicture(r, 454, 249, 4556));
    EXPECT_EQ(r.pixel(440, 100), 2);  // the foliage between them
    EXPECT_EQ(r.pixel(250, 200), 0);  // the layout editor's frame is gone
    EXPECT_EQ(r.text(24, 5, 20), "Non-Flashing  Lights");
  });
  typeQuickly(r, "f");
  // Flashing lights, again from (434, 199): two on one spot, then a second colour.
  typeQuickly(r, "y" + repeat("9", 10) + "pp" + repeat("1", 30) + "pf");  // (444, 189) twice, (414, 219)
  typeQuickly(r, "r" + repeat("2", 20) + repeat("6", 10) + "pf");         // (424, 239)
  s.then([&] {
    EXPECT_EQ(r.clicks(), 20);
    EXPECT_EQ(r.text(24, 5, 20), "  Flashing  Lights  ");
    EXPECT_EQ(r.text(12, 5, 10), "(P) Purple");
  });
  typeQuickly(r, "f");
  // Ornaments, from (434, 199) once more; each kind goes on from the last.
  typeSlowly(r, "13");  // style 1 blue at (434, 169)
  typeQuickly(r, repeat("8", 30) + "pf");
  typeSlowly(r, "3");  // the star at (454, 189)
  typeQuickly(r, repeat("3", 20) + "pf");
  typeSlowly(r, "4r");  // candy cane right at (409, 234)
  typeQuickly(r, repeat("1", 45) + "pf");
  typeSlowly(r, "62");  // the blue present at (439, 264)
  typeQuickly(r, repeat("3", 30) + "pf");
  typeSlowly(r, "55");  // the white candle at (479, 224)
  typeQuickly(r, repeat("9", 40) + "pf");
  EXPECT_FALSE(s.go());  // waiting in the ornament menu
  EXPECT_EQ(r.clicks(), 35);
  EXPECT_EQ(r.text(24, 5, 20), "     Ornaments      ");
  const struct {
    int x, y, image;
  } shown[] = {
      {414, 179, 4276}, {454, 219, 4724}, {454, 249, 4556},                    // steady
      {444, 189, 4948}, {414, 219, 4948}, {424, 239, 5148},                    // flashing
      {434, 169, 5440}, {454, 189, 6320}, {409, 234, 6480}, {439, 264, 7304},  // ornaments
      {479, 224, 6964},
  };
  for (const auto& k : shown) EXPECT_TRUE(showsPicture(r, k.x, k.y, k.image));

  // The table the show will read, in placing order.
  const State& st = r.state();
  ASSERT_EQ(st.flashCount, 4);
  const struct {
    int x, y, image;
  } recorded[] = {{444, 189, 4948}, {444, 189, 4948}, {414, 219, 4948}, {424, 239, 5148}};
  for (std::size_t i = 0; i < 4; ++i) {
    const FlashLight& l = st.FlashTable[i];
    EXPECT_EQ(l.x, recorded[i].x) << i;
    EXPECT_EQ(l.y, recorded[i].y) << i;
    EXPECT_EQ(l.image, recorded[i].image) << i;
    EXPECT_EQ(l.countdown, l.period) << i;
    EXPECT_GE(l.period, 1) << i;
    EXPECT_LE(l.period, 50) << i;
  }
}

}  // namespace
}  // namespace brindell::testing
