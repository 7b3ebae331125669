// The machine's current folder: changing it, listing it on the screen, and
// names with folder parts in any case. The process's own folder never moves.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "host/headless/headless_host.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "support/posix_only.h"
#include "support/temp_folder.h"
#include "system/os.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

struct Folder : ::testing::Test {
  fs::path dir = testing::freshFolder();
  HeadlessHost host;
  Machine machine{host, dir};
  std::vector<int> errors;

  Folder() {
    machine.onError([this](int code) { errors.push_back(code); });
    machine.screenGraphics();
  }
  ~Folder() override { fs::remove_all(dir); }
  void touch(const fs::path& name) { std::ofstream(dir / name) << "x"; }
  std::string text(int row, int column, int length) const {
    return testing::readText(machine.screen(), row, column, length);
  }
};

TEST_F(Folder, ChangesRelativeAbsoluteAndUpWithoutMovingTheProcess) {
  const fs::path cwd = fs::current_path();
  fs::create_directories(dir / "Trees" / "Big");
  struct Step {
    std::string path;
    fs::path now;
  } steps[] = {
      {"Trees", dir / "Trees"}, {"big/", dir / "Trees" / "Big"},  // any case, a closing slash
      {"..", dir / "Trees"},    {"../Trees/./Big/../..", dir},   {(dir / "Trees").string(), dir / "Trees"},
      {"/", dir.root_path()},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(machine.chdir(s.path)) << s.path;
    EXPECT_EQ(machine.folder(), s.now) << s.path;
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(Folder, AChangeThatFailsLeavesTheFolder) {
  touch("file.tre");
  for (const char* path : {"", "nowhere", "file.tre", "Trees/../../nowhere"}) {
    errors.clear();
    EXPECT_FALSE(machine.chdir(path)) << path;
    EXPECT_EQ(errors, std::vector<int>{err::kPathNotFound}) << path;
    EXPECT_EQ(machine.folder(), dir) << path;
  }
}

// A confined machine (the page's) keeps its own file operations in its
// folder, whatever name or folder it is given.
TEST_F(Folder, AConfinedMachineKeepsItsFilesInItsFolder) {
  fs::create_directories(dir / "layouts" / "old");
  const fs::path root = dir / "layouts";
  EXPECT_TRUE(machine.chdir("layouts/old"));
  EXPECT_TRUE(machine.chdir("../.."));  // left before the machine was confined, as a journal may leave it
  machine.confine(root);
  const std::array<std::int16_t, 2> words{1, 2};
  EXPECT_TRUE(machine.bsave("KEPT.TRE", words, 0, 4));  // back in its folder first
  EXPECT_EQ(machine.folder(), root);
  EXPECT_TRUE(fs::exists(root / "KEPT.TRE"));
  EXPECT_TRUE(machine.chdir("old"));
  EXPECT_TRUE(machine.chdir(".."));
  errors.clear();
  for (const std::string& name : {std::string("../OUT.TRE"), (dir / "OUT.TRE").string(), std::string("/OUT.TRE")})
    EXPECT_FALSE(machine.bsave(name, words, 0, 4)) << name;
  for (const std::string& folder : {std::string(".."), std::string("/"), dir.string()})
    EXPECT_FALSE(machine.chdir(folder)) << folder;
  EXPECT_EQ(errors.size(), 6u);
  EXPECT_EQ(machine.folder(), root);
  EXPECT_FALSE(fs::exists(dir / "OUT.TRE"));
}

// Its data file lies outside that folder: loads read it there; saves stay in.
TEST_F(Folder, AConfinedMachineLoadsItsDataFileFromOutside) {
  fs::create_directories(dir / "layouts");
  fs::create_directories(dir / "data");
  machine.confine(dir / "layouts");
  std::array<std::int16_t, 2> words{1, 2};
  EXPECT_TRUE(machine.bsave("KEPT.TRE", words, 0, 4));
  fs::copy_file(dir / "layouts" / "KEPT.TRE", dir / "data" / "BANK.DAT");
  errors.clear();
  EXPECT_TRUE(machine.bload((dir / "data" / "BANK.DAT").string(), words, 0));
  EXPECT_FALSE(machine.bsave((dir / "data" / "NEW.TRE").string(), words, 0, 4));
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Folder, ListsTheMatchesSortedWithFoldersMarkedAndHiddenNamesLeftOut) {
  for (const char* n : {"tree2.tre", "TREE1.TRE", "notes.txt", ".hidden.tre", ".TREE1.TRE.saving"}) touch(n);
  fs::create_directory(dir / "OLD.TRE");
  machine.pinFreeSpace(1457664);
  machine.locate(7, 1);
  EXPECT_TRUE(machine.files("*.tre"));
  EXPECT_TRUE(errors.empty());
  const std::string path = fitPath(dir.string(), 80);  // the test's folder name is long
  EXPECT_EQ(text(7, 1, static_cast<int>(path.size())), path);
  EXPECT_EQ(text(8, 1, 54), "OLD     .TRE<DIR> TREE1   .TRE      tree2   .tre      ");
  EXPECT_EQ(text(9, 1, 20), " 1457664 Bytes free ");
  EXPECT_EQ(machine.screen().row(), 10);
  EXPECT_EQ(machine.freeSpace(), 1457664u);
}

TEST_F(Folder, ListingNothingShowsThePathAndFails) {
  touch("notes.txt");
  machine.locate(3, 5);  // not at the start of a row: the listing starts on the next
  EXPECT_FALSE(machine.files("*.tre"));
  EXPECT_EQ(errors, std::vector<int>{err::kFileNotFound});
  const std::string path = fitPath(dir.string(), 80);
  EXPECT_EQ(text(4, 1, static_cast<int>(path.size())), path);
  EXPECT_EQ(machine.screen().row(), 5);
  EXPECT_EQ(text(5, 1, 10), "          ");
}

TEST_F(Folder, TheRealFreeSpaceIsTheFileSystems) {
  const auto bytes = machine.freeSpace();
  EXPECT_TRUE(errors.empty());
  EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(fs::space(dir).available), 64.0 * 1024 * 1024);
}

TEST_F(Folder, NamesWithFolderPartsFindTheirFilesInAnyCase) {
  fs::create_directories(dir / "Trees");
  std::array<std::int16_t, 2> words = {5, -6};
  machine.bsave("trees/STAR.TRE", words, 0, 4);
  EXPECT_TRUE(fs::exists(dir / "Trees" / "STAR.TRE"));
  std::array<std::int16_t, 2> back{};
  machine.bload((dir / "TREES" / "star.tre").string(), back, 0);
  EXPECT_EQ(back, words);
  EXPECT_TRUE(errors.empty());
}

// Names beyond ASCII are the program's text as they are (UTF-8): saved,
// found in another case, listed, whatever the system's own code page.
TEST_F(Folder, NamesBeyondAsciiAreSavedFoundAndListed) {
  const std::array<std::int16_t, 1> words = {7};
  std::array<std::int16_t, 1> back = {0};
  EXPECT_TRUE(machine.bsave("Tännchen-树.TRE", words, 0, 2));
  EXPECT_TRUE(fs::is_regular_file(dir / os::path("Tännchen-树.TRE")));
  EXPECT_TRUE(machine.bload("tännchen-树.tre", back, 0));
  EXPECT_EQ(back[0], 7);
  std::ofstream(dir / os::path("Fichte-松.tre")) << "x";
  EXPECT_TRUE(machine.files("*.tre", 25));
  EXPECT_TRUE(errors.empty());
}

#if !BRINDELL_POSIX
// On a system of drives: the folder line names the drive, its root shows as
// "C:\\", a root typed without a drive is the current drive's, and "\\" and
// "/" both part a name.
TEST_F(Folder, DriveLettersAndEitherSlash) {
  fs::create_directories(dir / "Trees" / "Big");
  const std::string drive = dir.root_name().string();               // "C:"
  const std::string inside = dir.relative_path().generic_string();  // "users/.../Folder-..."
  struct Step {
    std::string path;
    fs::path now;
  } steps[] = {
      {"\\", dir.root_path()},
      {"/", dir.root_path()},
      {drive + "/" + inside + "/trees", dir / "Trees"},
      {"big\\", dir / "Trees" / "Big"},
      {"\\" + inside, dir},
      {drive + "trees", dir / "Trees"},  // a drive without a root: its current folder
      {std::string(1, static_cast<char>(std::tolower(drive[0]))) + ":\\" + inside, dir},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(machine.chdir(s.path)) << s.path;
    EXPECT_EQ(machine.folder(), s.now) << s.path;
  }
  EXPECT_TRUE(machine.chdir("\\"));
  machine.locate(1, 1);
  machine.files("*.none", 25);
  EXPECT_EQ(text(1, 1, 4), drive + "\\ ");
  EXPECT_TRUE(errors.size() == 1 && errors[0] == err::kFileNotFound);
}
#endif

}  // namespace
}  // namespace brindell
