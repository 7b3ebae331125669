/*
 * Checks the ornament stage by playing keys through its menus and its placing run, then reading
 * the screen, the click count and the result. A kind key opens a follow-up menu for colour or
 * direction, except for the star, which goes straight to placing; F in the run leads back to the
 * kinds. The limits depend on the size of the picture, while the cursor's place and speed are kept
 * from one kind to the next. A wider picture may therefore have to be moved back before it is
 * drawn.
 */
#include <gtest/gtest.h>

#include "decorate/decorate_stages.h"
#include "support/pictures.h"

namespace brindell::testing {
namespace {

// The ornament stage on a tree whose first row is 100: the cursor starts at
// (434, 220) and may rise to y = 140.
struct Ornaments {
  Rig r;
  // Half of the first row is added to the starting height, 170 + 50 = 220, and the whole of it to
  // the upper limit, 40 + 100 = 140. It has to be set before the stage runs.
  Ornaments() { r.state().topRow = 100; }
  bool go() { return r.run(OrnamentStage); }
};

TEST(OrnamentStage, EachKindPlacesItsPictureAndStopsWithItsBlockAtTheTreeAreasEdge) {
  // Within a kind the picture number grows by a fixed step for each colour: 106 for kind 1, 76 for
  // kind 2, 96 for the candle and 148 for the presents. So "16" is 5228 + 5 * 106 = 5758.
  const struct {
    const char* keys;  // the kind, then its follow-up key
    int image, w, h;
  } cases[] = {
      {"11", 5228, 18, 17}, {"16", 5758, 18, 17}, {"25", 6168, 12, 18}, {"22", 5940, 12, 18},
      {"3", 6320, 15, 14},  {"4l", 6380, 11, 24}, {"4R", 6480, 11, 24}, {"51", 6580, 13, 23},
      {"55", 6964, 13, 23}, {"61", 7156, 21, 24}, {"63", 7452, 21, 24},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    Ornaments o;
    typeSlowly(o.r, k.keys);
    // The first P marks the starting place and the second the lower right corner, where 400
    // diagonal steps are more than enough to meet both limits. The five steps back uncover the
    // second picture before F.
    typeQuickly(o.r, "p" + repeat("3", 400) + "p" + repeat("7", 5) + "ff");
    ASSERT_TRUE(o.go());
    EXPECT_EQ(o.r.state().StageResult, kFinished);
    const Size size = pictureSize(o.r, k.image);
    EXPECT_EQ(size.w, k.w);
    EXPECT_EQ(size.h, k.h);
    EXPECT_TRUE(showsPicture(o.r, 434, 220, k.image));
    // Down and right the block may end on x = 630 and y = 301.
    EXPECT_TRUE(showsPicture(o.r, 631 - k.w, 302 - k.h, k.image));
    // The kind and follow-up keys, two P and the F in the menu click; the F that ends the run does
    // not. The star has one key, so it makes 4.
    EXPECT_EQ(o.r.clicks(), static_cast<int>(std::string(k.keys).size()) + 3);
  }
}

TEST(OrnamentStage, ThePresentsStopAtTheirFourLimits) {
  Ornaments o;
  typeSlowly(o.r, "62");
  // Goes round the area clockwise from the right edge, placing at each stop. For a picture 21 wide
  // and 24 high the right and lower stops are 631 - 21 = 610 and 302 - 24 = 278.
  typeQuickly(o.r, repeat("6", 400) + "p" + repeat("2", 400) + "p" + repeat("4", 400) + "p" + repeat("8", 400) + "pff");
  ASSERT_TRUE(o.go());
  EXPECT_TRUE(showsPicture(o.r, 610, 220, 7304));
  EXPECT_TRUE(showsPicture(o.r, 610, 278, 7304));
  EXPECT_TRUE(showsPicture(o.r, 249, 278, 7304));
  EXPECT_TRUE(showsPicture(o.r, 249, 140, 7304));
}

TEST(OrnamentStage, AWiderKindAfterANarrowOneAtTheRightEdgeStartsBackOnTheScreen) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "speed 4" : "speed 1");
    Ornaments o;
    typeSlowly(o.r, "4l");
    // Both places are too far right for the present that follows: 620 + 21 is already one more
    // than the 640 columns. The cursor must come back to 640 - 21 = 619 before the first draw.
    typeQuickly(o.r, (fast ? "sss" : "") + repeat("6", 400) + "f");  // the cane's x: 620, or 626 at speed 4
    typeSlowly(o.r, "61");
    typeQuickly(o.r, "p" + repeat("4", 10) + "ff");
    ASSERT_TRUE(o.go());
    EXPECT_TRUE(showsPicture(o.r, 619, 220, 7156));  // the block ends on x = 639
    // A picture put over the screen's edge would be reported here as an error.
    EXPECT_EQ(o.r.host.errorText(), "");
  }
}

TEST(OrnamentStage, EachKindGoesOnFromWhereAndAsFastAsTheLastStopped) {
  Ornaments o;
  typeQuickly(o.r, "3s" + repeat("6", 10) + "f");  // the star: speed 2, x 454
  typeSlowly(o.r, "51");
  typeQuickly(o.r, "6pff");
  ASSERT_TRUE(o.go());
  EXPECT_TRUE(showsPicture(o.r, 456, 220, 6580));
  EXPECT_EQ(o.r.pixel(434, 220), 0);  // the star was not placed
}

TEST(OrnamentStage, FollowUpMenusTakeOnlyTheirOwnKeysInSilence) {
  // Read as a digit, this key would pick the second colour in the menus that have one.
  const std::string numLockOff = keyText(NamedKey::Keypad2, false);
  const struct {
    const char* kind;
    // Q and F are among these keys because a follow-up menu has no way out except making a choice.
    std::string ignored;
    const char* accepted;
    int image;
  } cases[] = {
      {"1", "0789aL", "4", 5546},  {"2", "07q", "6", 6244},    {"5", "0 9f", "5", 6964},
      {"6", "456789r", "2", 7304}, {"4", "123xfQ", "r", 6480},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    Ornaments o;
    typeSlowly(o.r, k.kind);
    typeSlowly(o.r, k.ignored);
    o.r.press(numLockOff);
    o.r.press(keyText(NamedKey::F3, true));
    typeSlowly(o.r, k.accepted);
    typeQuickly(o.r, "pff");
    ASSERT_TRUE(o.go());
    EXPECT_TRUE(showsPicture(o.r, 434, 220, k.image));
    EXPECT_EQ(o.r.clicks(), 4);  // the kind, the accepted key, P, F
  }
}

TEST(OrnamentStage, ShowsItsMenusAndTheStarNeedsNoFollowUp) {
  Ornaments o;
  std::vector<std::string> seen;
  auto look = [&](int row, int column, int length) {
    // The read happens during the run, 200 ms after the last key queued so far, so the stage has
    // drawn its answer by then. Row, column and length are copied because the call that passed
    // them is long over.
    o.r.host.at(o.r.host.lastKeyTime() + 200'000,
                [&, row, column, length] { seen.push_back(o.r.text(row, column, length)); });
  };
  o.r.type("7");  // ignored
  look(24, 5, 20);
  look(7, 1, 14);
  for (int row = 9; row <= 15; ++row) look(row, 5, 22);
  typeSlowly(o.r, "1");
  look(7, 1, 20);  // then blue
  for (int row = 9; row <= 14; ++row) look(row, 5, 10);
  typeSlowly(o.r, "3");
  // Leaves the run without placing anything, so neither the run nor its F adds a click.
  typeQuickly(o.r, "f");
  typeSlowly(o.r, "4");
  look(7, 1, 24);
  look(9, 5, 8);
  look(10, 5, 9);
  typeSlowly(o.r, "r");
  typeQuickly(o.r, "f");
  typeSlowly(o.r, "6");
  look(11, 5, 8);
  look(12, 5, 8);
  typeSlowly(o.r, "1");
  typeQuickly(o.r, "f");
  typeSlowly(o.r, "5");
  look(13, 5, 9);
  typeSlowly(o.r, "2");
  typeQuickly(o.r, "f");
  typeSlowly(o.r, "3");
  look(7, 1, 13);  // straight to the instructions
  typeQuickly(o.r, "f");
  typeSlowly(o.r, "q");
  ASSERT_TRUE(o.go());
  EXPECT_EQ(o.r.state().StageResult, kQuit);
  // Texts are padded to the length that was read, so remains of a longer earlier line would show
  // up as a difference.
  const std::vector<std::string> expected = {
      "     Ornaments      ",
      "Please choose:",
      "(1) Style 1           ",
      "(2) Style 2           ",
      "(3) Star              ",
      "(4) Candycane         ",
      "(5) Candle            ",
      "(6) Presents          ",
      "(F) Finished  (Q) Quit",
      "Please choose color:",
      "(1) Red   ",
      "(2) Purple",
      "(3) Blue  ",
      "(4) Green ",
      "(5) Grey  ",
      "(6) Cyan  ",
      "Please choose direction:",
      "(L) Left",
      "(R) Right",
      "(3) Cyan",
      "        ",  // the three-colour menu has three lines
      "(5) White",
      "Instructions:",
  };
  EXPECT_EQ(seen, expected);
  // Style 1, the candy cane, the presents and the candle click twice, the star once, Q once.
  EXPECT_EQ(o.r.clicks(), 2 + 2 + 2 + 2 + 1 + 1);
}

}  // namespace
}  // namespace brindell::testing
