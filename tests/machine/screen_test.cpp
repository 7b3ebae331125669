/*
 * Checks the drawing, picture copying, text and change tracking of a 640 by 350 pixel screen by
 * reading results back through its own calls. Picture tests move a record, whose first two words
 * are width and height, from screen to screen and compare pixels or whole buffers. Text tests draw
 * the expected result on a second screen and compare character cells, so no glyph shapes are
 * written down here. Change tests read the generation, draw, then ask what changed since; their
 * cases share one screen and run in order, so a later case can depend on what an earlier one drew.
 */
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace brindell {
namespace {

// A small picture with every colour, so each plane is exercised.
void paintPattern(Screen& s, int x0, int y0, int w, int h) {
  // A step of 3 across and 5 down has no short repeat modulo 16: in a picture 13 wide, the first
  // row misses colours 7, 10 and 13, and the second row supplies them.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.setPixel(x0 + x, y0 + y, (x * 3 + y * 5) % 16);
}

TEST(ScreenPictures, CopyThenPutGivesBackTheRecordAndThePixels) {
  Screen s;
  paintPattern(s, 100, 50, 13, 9);
  // Corners are inclusive, so columns 100 to 112 and rows 50 to 58 make 13 by 9.
  std::vector<std::int16_t> record(recordWords(13, 9));
  ASSERT_TRUE(s.copy(100, 50, 112, 58, record));
  EXPECT_EQ(record[0], 13);
  EXPECT_EQ(record[1], 9);

  // Column 100 lies four pixels into a group of eight while 200 starts one, so the picture has to
  // survive a change of bit alignment.
  Screen other;
  ASSERT_TRUE(other.put(200, 100, record, 0, PutMode::Replace));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(other.pixel(200 + x, 100 + y), s.pixel(100 + x, 50 + y));

  // Comparing whole records also covers the unused bits at the end of each strip, which pixel
  // comparisons can't see.
  std::vector<std::int16_t> again(record.size());
  ASSERT_TRUE(other.copy(200, 100, 212, 108, again));
  EXPECT_EQ(again, record);
}

TEST(ScreenPictures, CopiedStripsEndInZeroBitsAndPutsIgnoreThem) {
  Screen s;
  // Colour 15 sets a bit in all four planes, so the four strips must come out alike.
  s.fillBox(0, 0, 639, 349, 15);
  std::vector<std::int16_t> record(recordWords(3, 1));
  ASSERT_TRUE(s.copy(10, 10, 12, 10, record));
  // One row, four strips of one byte each: only the top three bits set.
  for (int k = 0; k < 4; ++k) {
    // Strips are packed two to a word, low byte first: strips 0 and 1 share record[2], strips 2
    // and 3 share record[3].
    const auto word = static_cast<std::uint16_t>(record[2 + k / 2]);
    EXPECT_EQ((k % 2) ? word >> 8 : word & 0xff, 0xE0u);
  }
  // Garbage after the third bit must not reach pixel x + 3.
  for (int k = 2; k < 4; ++k) record[static_cast<std::size_t>(k)] = -1;
  // With both data words at -1 the three real pixels still read 15, so a nonzero pixel at column
  // 23 could only come from the padding bits.
  Screen t;
  ASSERT_TRUE(t.put(20, 20, record, 0, PutMode::Replace));
  EXPECT_EQ(t.pixel(22, 20), 15);
  EXPECT_EQ(t.pixel(23, 20), 0);
}

TEST(ScreenPictures, ExclusiveOrTwiceRestoresTheScreen) {
  Screen s;
  paintPattern(s, 0, 0, 40, 30);
  std::vector<std::int16_t> record(recordWords(11, 7));
  ASSERT_TRUE(s.copy(3, 4, 13, 10, record));
  const std::vector<std::uint8_t> before(s.pixels().begin(), s.pixels().end());
  ASSERT_TRUE(s.put(8, 9, record, 0, PutMode::Xor));
  // Without this check a put that drew nothing would also pass the final comparison.
  EXPECT_NE(std::vector<std::uint8_t>(s.pixels().begin(), s.pixels().end()), before);
  ASSERT_TRUE(s.put(8, 9, record, 0, PutMode::Xor));
  EXPECT_EQ(std::vector<std::uint8_t>(s.pixels().begin(), s.pixels().end()), before);
}

TEST(ScreenPictures, NarrowPictureLeavesPixelsRightOfItUnchanged) {
  Screen s;
  s.fillBox(0, 0, 30, 30, 9);
  // Five pixels leave three spare bits in a strip's byte. Put at column 10, those bits fall on
  // columns 15 to 17, which must keep colour 9.
  std::vector<std::int16_t> black(recordWords(5, 5));
  Screen blank;
  ASSERT_TRUE(blank.copy(0, 0, 4, 4, black));
  ASSERT_TRUE(s.put(10, 10, black, 0, PutMode::Replace));
  EXPECT_EQ(s.pixel(14, 12), 0);
  for (int x = 15; x <= 17; ++x) EXPECT_EQ(s.pixel(x, 12), 9) << x;
  // The picture covers rows 10 to 14, so row 15 is the first one below it.
  EXPECT_EQ(s.pixel(12, 15), 9);
}

TEST(ScreenPictures, RefusedPutsAndCopiesChangeNothing) {
  Screen s;
  std::vector<std::int16_t> record(recordWords(9, 9));
  s.fillBox(0, 0, 8, 8, 12);
  ASSERT_TRUE(s.copy(0, 0, 8, 8, record));
  const std::vector<std::uint8_t> before(s.pixels().begin(), s.pixels().end());
  // Each position misses by as little as one pixel: 632 + 9 is 641 against a width of 640, and 342
  // + 9 is 351 against a height of 350.
  struct Case {
    int x, y;
  } offScreen[] = {{-1, 10}, {10, -1}, {632, 10}, {10, 342}};
  for (auto c : offScreen) EXPECT_FALSE(s.put(c.x, c.y, record, 0, PutMode::Replace)) << c.x << "," << c.y;
  EXPECT_TRUE(s.put(631, 341, record, 0, PutMode::Xor));  // exactly fits
  // The second exclusive-or undoes the first, so the comparison with the earlier pixels still
  // holds after two accepted puts.
  EXPECT_TRUE(s.put(631, 341, record, 0, PutMode::Xor));
  EXPECT_EQ(std::vector<std::uint8_t>(s.pixels().begin(), s.pixels().end()), before);

  // A record that claims more rows than its array holds is refused too.
  record[1] = 40;
  EXPECT_FALSE(s.put(0, 0, record, 0, PutMode::Replace));
  // One word too short, and filled with 7 so that even a partial write before the refusal would
  // show.
  std::vector<std::int16_t> small(recordWords(9, 9) - 1, 7);
  EXPECT_FALSE(s.copy(0, 0, 8, 8, small));
  EXPECT_EQ(small, std::vector<std::int16_t>(small.size(), 7));
}

TEST(ScreenDrawing, LinesClipSilentlyAndKeepTheirSlope) {
  Screen s;
  s.line(-1000, 10, 5000, 10, 4);
  EXPECT_EQ(s.pixel(0, 10), 4);
  EXPECT_EQ(s.pixel(639, 10), 4);
  // Clipping must follow the line's true slope: merely clamping the far end to (639, 349) would
  // tilt it away from (349, 349). The span of 60,000 also exceeds a signed 16-bit range.
  s.line(-30000, -30000, 30000, 30000, 2);  // the diagonal through the origin
  EXPECT_EQ(s.pixel(0, 0), 2);
  EXPECT_EQ(s.pixel(349, 349), 2);
  EXPECT_EQ(s.pixel(350, 349), 0);
  s.line(700, 0, 700, 349, 5);  // wholly off screen
  s.fillBox(-5, 340, 3, 400, 6);
  EXPECT_EQ(s.pixel(3, 349), 6);
  EXPECT_EQ(s.pixel(4, 349), 0);
  // The right side at column 700 is off the screen; the left and top sides are still drawn up to
  // the edge, and the inside stays empty.
  s.box(630, 300, 700, 320, 1);
  EXPECT_EQ(s.pixel(630, 310), 1);
  EXPECT_EQ(s.pixel(639, 300), 1);
  EXPECT_EQ(s.pixel(635, 310), 0);
}

// Rows and columns count from 1, so row 18, column 16 starts at pixel (120, 238). Returns the
// cell's colours row by row.
std::vector<std::uint8_t> cell(const Screen& s, int row, int column) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) px.push_back(s.pixel((column - 1) * 8 + x, (row - 1) * 14 + y));
  return px;
}

TEST(ScreenText, PrintingOverOlderTextLeavesNoTrace) {
  Screen fresh, overprinted;
  fresh.setColour(7);
  fresh.locate(18, 16);
  // The trailing blank matters: it makes this as long as "off", so the last f must be erased by
  // printing a space over it.
  fresh.print("on ", false);
  overprinted.fillBox(0, 0, 639, 349, 9);  // graphics under the text go too
  overprinted.setColour(7);
  overprinted.locate(18, 16);
  overprinted.print("off", false);
  overprinted.locate(18, 16);
  overprinted.print("on ", false);
  for (int c = 16; c <= 18; ++c) EXPECT_EQ(cell(overprinted, 18, c), cell(fresh, 18, c)) << c;
}

TEST(ScreenText, IntegersPrintWithSignPlaceAndTrailingBlank) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{0, " 0 "}, {3, " 3 "}, {-12, "-12 "}};
  for (const auto& c : cases) {
    Screen printed, expected;
    printed.locate(5, 10);
    printed.printInt(c.value, false);
    expected.locate(5, 10);
    expected.print(c.text, false);
    EXPECT_EQ(printed.column(), expected.column()) << c.value;
    // The longest text takes four cells, columns 10 to 13, so column 14 also shows that nothing
    // extra was printed.
    for (int col = 10; col < 15; ++col) EXPECT_EQ(cell(printed, 5, col), cell(expected, 5, col)) << c.value;
  }
}

TEST(ScreenText, LongTextWrapsAndALineEndOnTheLastRowScrolls) {
  Screen s;
  s.setColour(15);
  // A and B fill columns 79 and 80, C wraps to row 4, column 1, and the position ends at column 2.
  s.locate(3, 79);
  s.print("ABC", false);
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 2);
  Screen a;
  a.setColour(15);
  a.locate(4, 1);
  a.print("C", false);
  EXPECT_EQ(cell(s, 4, 1), cell(a, 4, 1));

  s.locate(25, 1);
  s.print("X", true);  // scrolls: the X moves up to row 24
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.column(), 1);
  // Screen a never scrolls, so it holds the X directly where scrolling should have left it on the
  // other screen.
  a.locate(24, 1);
  a.print("X", false);
  EXPECT_EQ(cell(s, 24, 1), cell(a, 24, 1));
  EXPECT_EQ(cell(s, 3, 1), cell(a, 4, 1));  // the wrapped C moved up a row as well
  EXPECT_EQ(cell(s, 25, 1), std::vector<std::uint8_t>(kCellWidth * kCellHeight, 0));
}

TEST(ScreenText, ClearHomesTheTextPosition) {
  Screen s;
  s.locate(12, 40);
  s.fillBox(0, 0, 10, 10, 3);
  s.clear();
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(s.pixel(5, 5), 0);
}

// What a host draws again after it showed a generation: the rows each kind
// of drawing touched, and nothing else.
TEST(ScreenChanges, EachDrawingMarksTheRowsItTouched) {
  Screen s;
  std::array<std::int16_t, 64> rec{};
  s.box(0, 0, 15, 2, 1);
  ASSERT_TRUE(s.copy(0, 0, 15, 2, rec));
  // Collects the changed rows since a generation as inclusive first and last pairs; gap sets how
  // far apart runs may lie and still join.
  auto runs = [&s](std::uint64_t since, int gap = 0) {
    std::vector<std::pair<int, int>> out;
    s.forEachChangedRun(since, gap, [&out](int a, int b) { out.push_back({a, b}); });
    return out;
  };
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::vector<std::pair<int, int>> rows;
  } cases[] = {
      {"a row", [&] { s.line(5, 100, 600, 100, 3); }, {{100, 100}}},
      {"a slope", [&] { s.line(0, 10, 3, 13, 3); }, {{10, 13}}},
      {"off the screen", [&] { s.line(0, 400, 9, 400, 3); }, {}},
      {"a box", [&] { s.box(1, 20, 30, 22, 3); }, {{20, 22}}},
      {"a filled box", [&] { s.fillBox(1, 30, 9, 31, 3); }, {{30, 31}}},
      {"a picture", [&] { s.put(300, 200, rec, 0, PutMode::Xor); }, {{200, 202}}},
      {"text",
       [&] {
         // Text row 3 covers pixel rows 28 to 41, since (3 - 1) * 14 is 28 and a cell is 14 high.
         s.locate(3, 1);
         s.print("a", false);
       },
       {{28, 41}}},
      {"two runs",
       [&] {
         s.line(0, 50, 1, 50, 2);
         s.line(0, 53, 1, 53, 2);
       },
       {{50, 50}, {53, 53}}},
  };
  for (const auto& c : cases) {
    // Taken afresh for each case, so rows marked by earlier cases don't count.
    const std::uint64_t before = s.generation();
    c.draw();
    EXPECT_EQ(runs(before), c.rows) << c.what;
  }
  const std::uint64_t before = s.generation();
  s.line(0, 60, 1, 60, 2);
  s.line(0, 63, 1, 63, 2);
  // Rows 60 and 63 are as far apart as 50 and 53 in the table, which stayed separate with a gap of
  // 0.
  EXPECT_EQ(runs(before, 3), (std::vector<std::pair<int, int>>{{60, 63}})) << "runs close together join";
  s.clear();
  EXPECT_EQ(runs(before), (std::vector<std::pair<int, int>>{{0, kScreenHeight - 1}}));
}

// The rectangles a host draws again: each drawing's own columns, in bands
// of 32, so a small change far from others is sent on its own, and none for
// a drawing that left every pixel as it was.
TEST(ScreenChanges, EachDrawingMarksItsOwnBandsOfColumns) {
  Screen s;
  std::array<std::int16_t, 64> rec{};
  s.box(0, 0, 15, 2, 1);
  ASSERT_TRUE(s.copy(0, 0, 15, 2, rec));
  using Rect = std::array<int, 4>;
  auto rects = [&s](std::uint64_t since) {
    std::vector<Rect> out;
    s.forEachChangedRect(since, 4, 1, [&out](int x1, int y1, int x2, int y2) { out.push_back({x1, y1, x2, y2}); });
    return out;
  };
  // Columns widen to whole bands: a line from 5 to 600 reports 0 to 607, because 600 lies in the
  // band from 576 to 607.
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::vector<Rect> rects;
  } cases[] = {
      {"a row", [&] { s.line(5, 100, 600, 100, 3); }, {{0, 100, 607, 100}}},
      {"a slope across a band's edge", [&] { s.line(30, 10, 33, 13, 3); }, {{0, 10, 63, 13}}},
      {"a picture", [&] { s.put(300, 200, rec, 0, PutMode::Xor); }, {{288, 200, 319, 202}}},
      {"a picture over two bands", [&] { s.put(310, 200, rec, 0, PutMode::Xor); }, {{288, 200, 351, 202}}},
      {"text",
       [&] {
         s.locate(3, 5);
         s.print("a", false);
       },
       {{32, 28, 63, 41}}},
      {"the same text again",
       [&] {
         // Relies on the case before it having left the same letter here in the same colour;
         // reordering the two would break both.
         s.locate(3, 5);
         s.print("a", false);
       },
       {}},
      {"a picture replacing", [&] { s.put(496, 300, rec, 0, PutMode::Replace); }, {{480, 300, 511, 302}}},
      {"the same picture again", [&] { s.put(496, 300, rec, 0, PutMode::Replace); }, {}},
      {"two pictures on the same rows, far apart",
       [&] {
         // Rows 200 to 202 and 201 to 203 merge into one run, and both rectangles report all of
         // it, 200 to 203, while their distant columns stay apart.
         s.put(40, 200, rec, 0, PutMode::Xor);
         s.put(400, 201, rec, 0, PutMode::Xor);
       },
       {{32, 200, 63, 203}, {384, 200, 415, 203}}},
      {"two pictures one band apart join",
       [&] {
         // The pictures touch bands 32 to 63 and 96 to 127; the single untouched band between them
         // is bridged.
         s.put(40, 200, rec, 0, PutMode::Xor);
         s.put(100, 200, rec, 0, PutMode::Xor);
       },
       {{32, 200, 127, 202}}},
      {"rows apart are apart",
       [&] {
         s.put(40, 100, rec, 0, PutMode::Xor);
         s.put(40, 300, rec, 0, PutMode::Xor);
       },
       {{32, 100, 63, 102}, {32, 300, 63, 302}}},
      {"the whole screen", [&] { s.clear(); }, {{0, 0, kScreenWidth - 1, kScreenHeight - 1}}},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = s.generation();
    c.draw();
    EXPECT_EQ(rects(before), c.rects) << c.what;
    // The generation advances even when no pixel changed, so a new generation can come with an
    // empty list of rectangles.
    EXPECT_NE(s.generation(), before) << c.what << ": the program drew";
  }
}

}  // namespace
}  // namespace brindell
