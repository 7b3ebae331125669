/*
 * Writes a screen to a PNG file, decodes it again with libpng and compares single pixels with the
 * palette. A second test checks how a file name is chosen when earlier ones are taken. Each test
 * has its own folder and removes it at the end.
 */
#include "platform/host/common/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/palette.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

using testing::freshFolder;

TEST(Screenshot, InTheWindowsShapeAndSharp) {
  Screen screen;
  screen.fillBox(100, 100, 299, 199, 4);
  const fs::path dir = freshFolder();
  ASSERT_TRUE(writeScreenshot(dir / "shot.png", screen, 2));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reading the header fills in the size; the format must be set after it and before
  // PNG_IMAGE_SIZE, which depends on both.
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 960u);
  // Rows are packed at 3 bytes a pixel, so (1, 2) starts at byte (2 * 1280 + 1) * 3 = 7683.
  auto pixel = [&](int x, int y) {
    const png_byte* p = &rgb[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
  // The box, 200 x 100 screen pixels, is 400 x 274 in the picture: solid
  // red inside, black outside, with at most a pixel of mixing at its edge.
  auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  EXPECT_TRUE(same(pixel(400, 410), kPalette[4]));
  // The box's corner falls near (200, 274), so this point lies just inside it and the next two
  // just outside.
  EXPECT_TRUE(same(pixel(202, 276), kPalette[4]));
  EXPECT_TRUE(same(pixel(197, 410), kPalette[0]));
  EXPECT_TRUE(same(pixel(400, 270), kPalette[0]));
  fs::remove_all(dir);
}

TEST(Screenshot, NamesCarryTheTimeAndNeverOverwrite) {
  const fs::path dir = freshFolder();
  std::tm t{};
  // Years count from 1900 and months from 0, so 126 and 11 become 202612.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  const fs::path first = screenshotFile(dir, t);
  EXPECT_EQ(first, dir / "brindell-20261218-090507.png");
  // The file has to exist for the next call to find its name taken.
  std::ofstream(first) << "x";
  const fs::path second = screenshotFile(dir, t);
  EXPECT_EQ(second, dir / "brindell-20261218-090507-2.png");
  std::ofstream(second) << "x";
  EXPECT_EQ(screenshotFile(dir, t), dir / "brindell-20261218-090507-3.png");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brindell
