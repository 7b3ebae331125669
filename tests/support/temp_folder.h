#pragma once
// Fresh folders for tests, and reading text back from the screen: what the
// machine's tests and the program's scenario tests both need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/live/screen_text.h"
#include "machine/screen.h"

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

// Reads back text from the screen, cell by cell, as a host does.
inline std::string readText(const Screen& s, int row, int column, int length) {
  return readScreenText(s, row, column, length);
}

}  // namespace brindell::testing
