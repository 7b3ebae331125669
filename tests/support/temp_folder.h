#pragma once
// Fresh folders for tests, and reading text back from the screen: what the
// machine's tests and the program's scenario tests both need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/screen.h"

namespace brindell::testing {

namespace fs = std::filesystem;

// An empty folder named after the running test (a parameterised test's "/N"
// kept in the one name), in the temporary folder; the test removes it.
inline fs::path freshFolder(std::string_view prefix = "brindell") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  fs::path dir = fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Reads back text from the screen, cell by cell: each cell's lit pixels are
// matched against the font ('?' where nothing matches).
inline std::string readText(const Screen& s, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        if (s.pixel((c - 1) * 8 + x, (row - 1) * 14 + y) != 0)
          cell[static_cast<std::size_t>(y)] =
              static_cast<std::uint8_t>(cell[static_cast<std::size_t>(y)] | (0x80u >> x));
    char found = '?';
    for (unsigned ch = 0x20; ch < 0x7f && found == '?'; ++ch)
      if (glyphFor(static_cast<unsigned char>(ch)) == cell) found = static_cast<char>(ch);
    out += found;
  }
  return out;
}

}  // namespace brindell::testing
