/*
 * Checks screenshots from pixels to file names: the scaled PNG, the naming of pictures taken in
 * the same second, and the folder they end up in. The naming tests call storeScreenshot directly
 * with the fixed time from aMoment() and short texts in place of pictures, so that contents() can
 * tell which one landed where. The later tests go through ScreenCapture, where screenshotKey()
 * asks for a picture and a following shown() takes it. InFolder gives those a current folder and
 * an environment of their own.
 */
#include "output/screenshot.h"

#include <gtest/gtest.h>

#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <unistd.h>
#endif
#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "machine/palette.h"
#include "output/screen_capture.h"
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
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").string().c_str()));
  // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer from it: three
  // bytes a pixel here, the layout the pixel lambda below relies on.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 960u);
  auto pixel = [&](int x, int y) {
    const png_byte* p = &rgb[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
  // The box, 200 x 100 screen pixels, is 400 x 274 in the picture: solid
  // red inside, black outside, with at most a pixel of mixing at its edge.
  auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  // The box's left edge is at 100 * 2 = 200 and its top at 100 * 960 / 350 = 274.3. So (202, 276)
  // is just inside the corner, while column 197 and row 270 are just outside, each clear of the
  // mixed edge.
  EXPECT_TRUE(same(pixel(400, 410), kPalette[4]));
  EXPECT_TRUE(same(pixel(202, 276), kPalette[4]));
  EXPECT_TRUE(same(pixel(197, 410), kPalette[0]));
  EXPECT_TRUE(same(pixel(400, 270), kPalette[0]));
  fs::remove_all(dir);
}

// Years count from 1900 and months from 0, so 126 and 11 mean December 2026, and file names carry
// 20261218-090507.
std::tm aMoment() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A view, not a copy: the text has to outlive it. A temporary passed inside a call lasts until
// that call returns.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

#if BRINDELL_POSIX
TEST(Screenshot, NamesCarryTheTimeAndNeverOverwrite) {
  const fs::path dir = freshFolder();
  const std::tm t = aMoment();
  EXPECT_EQ(storeScreenshot(dir, t, bytes("one")), dir / "brindell-20261218-090507.png");
  EXPECT_EQ(storeScreenshot(dir, t, bytes("two")), dir / "brindell-20261218-090507-2.png");
  // A name taken by something else, even a link to nowhere, is passed over.
  fs::create_symlink(dir / "gone", dir / "brindell-20261218-090507-3.png");
  EXPECT_EQ(storeScreenshot(dir, t, bytes("four")), dir / "brindell-20261218-090507-4.png");
  EXPECT_EQ(contents(dir / "brindell-20261218-090507.png"), "one");
  EXPECT_EQ(contents(dir / "brindell-20261218-090507-2.png"), "two");
  EXPECT_EQ(contents(dir / "brindell-20261218-090507-4.png"), "four");
  // exists() follows links, so this shows that nothing was written through the link to its target.
  EXPECT_FALSE(fs::exists(dir / "gone"));
  // Three pictures and the link.
  EXPECT_EQ(namesIn(dir).size(), 4u) << "no scratch file is left";
  fs::remove_all(dir);
}
#else
BRINDELL_POSIX_ONLY(TEST, Screenshot, NamesCarryTheTimeAndNeverOverwrite, "links to nowhere")
#endif

// Windows saving in the same second, here as threads of one process: each
// picture lands whole under a name of its own.
TEST(Screenshot, SaversInOneSecondEachKeepTheirs) {
  const fs::path dir = freshFolder();
  constexpr int kSavers = 6, kEach = 15;
  std::vector<std::thread> savers;
  for (int s = 0; s < kSavers; ++s)
    savers.emplace_back([&, s] {
      // Every saver uses the same moment, so all 90 pictures compete for one base name. The
      // threads hold dir by reference, which is why they are joined before anything is read, and s
      // by value because the loop goes on changing it.
      for (int i = 0; i < kEach; ++i) {
        const std::string picture = "saver " + std::to_string(s) + " picture " + std::to_string(i);
        storeScreenshot(dir, aMoment(), bytes(std::string(4096, '.') + picture));
      }
    });
  for (std::thread& t : savers) t.join();
  std::set<std::string> seen;
  for (const std::string& name : namesIn(dir)) {
    ASSERT_TRUE(name.starts_with("brindell-20261218-090507") && name.ends_with(".png")) << name;
    // The label sits after 4096 dots, so a file cut short has no full label, and substr throws if
    // even the dots are incomplete.
    seen.insert(contents(dir / name).substr(4096));
  }
  // 90 different labels mean that no picture was lost or overwritten; 90 files mean that nothing
  // extra stayed behind.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kSavers * kEach));
  EXPECT_EQ(namesIn(dir).size(), static_cast<std::size_t>(kSavers * kEach));
  fs::remove_all(dir);
}

// Runs in a folder of its own, which is the current folder until it ends.
struct InFolder {
  fs::path dir = freshFolder();
  // Read before the constructor's body changes the current folder, so it holds the one to go back
  // to.
  fs::path before = fs::current_path();
  InFolder() { fs::current_path(dir); }
  ~InFolder() {
    // Leave the folder before removing it, as some systems refuse to delete the current one. Write
    // permission comes back next, since a test may have taken it away and remove_all needs it. The
    // error code keeps this quiet when pics/Brindell does not exist or cannot be changed.
    fs::current_path(before);
    std::error_code ec;
    fs::permissions(dir / "pics/Brindell", fs::perms::owner_all, ec);
    fs::remove_all(dir);
  }
  // The lookup holds this and returns pointers into pictures and home, so the InFolder must
  // outlive any ScreenCapture given it. Declaring it first in a test is enough.
  Environment env() const {
    return [this](const char* name) -> const char* {
      if (std::string_view(name) == "XDG_PICTURES_DIR") return pictures.c_str();
      if (std::string_view(name) == "HOME") return home.c_str();
      return nullptr;
    };
  }
  std::string pictures = (dir / "pics").string();
  std::string home = (dir / "home").string();
};

#if BRINDELL_POSIX
TEST(Screenshot, EveryPressGivesOnePicture) {
  InFolder here;
  ScreenCapture capture(here.env());
  Screen screen;
  constexpr int kPresses = 12;
  // All presses come before the first screen, so they have to be counted, not kept as a single
  // flag.
  for (int i = 0; i < kPresses; ++i) capture.screenshotKey();  // quicker than the screens shown
  int saved = 0;
  // Each screen shown yields at most one outcome; the three extra rounds would reveal a picture
  // too many.
  for (int frame = 0; frame < kPresses + 3; ++frame)
    if (const auto outcome = capture.shown(screen, 0)) {
      EXPECT_TRUE(outcome->error.empty()) << outcome->error;
      ++saved;
    }
  EXPECT_EQ(saved, kPresses);
  EXPECT_EQ(namesIn(here.dir / "pics/Brindell").size(), static_cast<std::size_t>(kPresses));
}
#else
BRINDELL_POSIX_ONLY(TEST, Screenshot, EveryPressGivesOnePicture, "the XDG pictures folder")
#endif

#if BRINDELL_POSIX
TEST(Screenshot, AFolderThatCannotTakeItGivesWayToTheHomeFolderNotTheCurrentOne) {
  InFolder here;
  fs::create_directories(here.home);
  const fs::path brindell = here.dir / "pics/Brindell";
  fs::create_directories(brindell);
  // Reading and entering stay allowed but writing does not, so the folder exists and yet no file
  // can be made in it.
  fs::permissions(brindell, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(brindell.c_str(), W_OK) == 0) {
    // Permissions do not hold the superuser back; a folder of /proc does.
    fs::permissions(brindell, fs::perms::owner_all);
    // The name has to be free before a link can take it; remove() works here because the folder is
    // empty.
    fs::remove(brindell);
    fs::create_directory_symlink("/proc/self", brindell);
  }
  ScreenCapture capture(here.env());
  capture.screenshotKey();
  const auto outcome = capture.shown(Screen(), 0);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->error.empty()) << outcome->error;
  std::vector<std::string> pictures;
  for (const std::string& name : namesIn(here.home))
    if (name.ends_with(".png")) pictures.push_back(name);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(outcome->note, "saved " + shownPath(fs::path(here.home) / pictures[0]));
  // here.dir is the current folder, and namesIn does not look into subfolders, so a picture found
  // here would have been saved to the current folder.
  for (const std::string& name : namesIn(here.dir)) EXPECT_FALSE(name.ends_with(".png")) << name;
}
#else
BRINDELL_POSIX_ONLY(TEST, Screenshot, AFolderThatCannotTakeItGivesWayToTheHomeFolderNotTheCurrentOne,
                    "modes, /proc and the XDG folders")
#endif

}  // namespace
}  // namespace brindell
