#include <gtest/gtest.h>

#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "support/file_size_limit.h"
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

// The folder's entries, hidden ones too, sorted.
[[maybe_unused]] std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MemoryImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::freshFolder("brindell-files");
    machine = std::make_unique<Machine>(host, dir);
    machine->onError([this](int code) { errors.push_back(code); });
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, std::vector<unsigned char> bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  HeadlessHost host;
  std::unique_ptr<Machine> machine;
  std::vector<int> errors;
};

TEST_F(MemoryImage, SaveThenLoadRoundTripsWithTheHeader) {
  std::array<std::int16_t, 6> src = {1, -2, 0x1234, 300, -32768, 7};
  EXPECT_TRUE(machine->bsave("TREE1.TRE", src, 1, 8));
  EXPECT_EQ(read("TREE1.TRE"),
            (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 8, 0, 0xFE, 0xFF, 0x34, 0x12, 0x2C, 0x01, 0x00, 0x80}));
  std::array<std::int16_t, 6> dest{};
  machine->bload("tree1.tre", dest, 2);  // any case finds it
  EXPECT_EQ(dest, (std::array<std::int16_t, 6>{0, 0, -2, 0x1234, 300, -32768}));
  EXPECT_TRUE(errors.empty());
}

// The listener (the page, which keeps its layout files) hears of each file
// a save put in place, and of no save that failed, no load, and nothing a
// replay answers from its journal.
TEST_F(MemoryImage, TheListenerHearsOfEachFileSavedAndOfNothingElse) {
  struct Heard final : MachineListener {
    explicit Heard(fs::path in) : dir(std::move(in)) {}
    void fileWritten(const fs::path& file) override {
      EXPECT_TRUE(fs::equivalent(file.parent_path(), dir)) << file;
      files.push_back(file.filename().string());
    }
    fs::path dir;
    std::vector<std::string> files;
  } heard(dir);
  machine->listen(heard);
  write("OAK.TRE", {0xFD, 0, 0, 0, 0, 2, 0, 1, 0});
  fs::create_directory(dir / "ELM.TRE");
  std::array<std::int16_t, 2> words = {1, 2};
  EXPECT_TRUE(machine->bsave("FIR.TRE", words, 0, 4));
  EXPECT_TRUE(machine->bsave("oak.tre", words, 0, 4));  // the file there, in its own case
  EXPECT_FALSE(machine->bsave("ELM.TRE", words, 0, 4));
  EXPECT_FALSE(machine->bsave(".FIR.TRE", words, 0, 4));
  EXPECT_TRUE(machine->bload("FIR.TRE", words, 0));
  EXPECT_EQ(heard.files, (std::vector<std::string>{"FIR.TRE", "OAK.TRE"}));

  struct Replay final : Inputs {
    void key(std::int64_t, std::string_view) override {}
    void file(std::int64_t, const FileResult&) override {}
    std::optional<FileResult> recorded(FileResult::Op op) override { return FileResult{op, 0, {}, {}, {}, 0}; }
  } replay;
  machine->setInputs(&replay);
  machine->screenGraphics();  // the clock starts, and the journal answers from now on
  EXPECT_TRUE(machine->bsave("PINE.TRE", words, 0, 4));
  EXPECT_FALSE(fs::exists(dir / "PINE.TRE"));
  EXPECT_EQ(heard.files.size(), 2u);
}

TEST_F(MemoryImage, FailedLoadsReportTheirNumberAndWriteNothingPastTheArray) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int error;
    std::array<std::int16_t, 4> after;
  } cases[] = {
      {"other marker", {0x00, 9, 9, 9, 9, 4, 0, 1, 0, 2, 0}, 0, {1, 2, -1, -1}},
      {"short header", {0xFD, 0, 0, 0, 0, 4}, 54, {-1, -1, -1, -1}},
      // A file that ends early changes nothing, not even its first words.
      {"short payload", {0xFD, 0, 0, 0, 0, 8, 0, 5, 0, 6}, 54, {-1, -1, -1, -1}},
      // An odd length stores the last word's low byte and keeps its high byte.
      {"odd length", {0xFD, 0, 0, 0, 0, 3, 0, 5, 0, 0x22, 0x33}, 0, {5, static_cast<std::int16_t>(0xFF22), -1, -1}},
      {"longer than the array", {0xFD, 0, 0, 0, 0, 10, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, 54, {-1, -1, -1, -1}},
      {"empty payload", {0xFD, 0, 0, 0, 0, 0, 0}, 0, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    errors.clear();
    write("pic.dat", c.bytes);
    std::array<std::int16_t, 5> dest;
    dest.fill(-1);
    EXPECT_EQ(machine->bload("PIC.DAT", std::span<std::int16_t>(dest.data(), 4), 0), c.error == 0) << c.what;
    EXPECT_EQ(errors, c.error ? std::vector<int>{c.error} : std::vector<int>{}) << c.what;
    EXPECT_EQ((std::array<std::int16_t, 4>{dest[0], dest[1], dest[2], dest[3]}), c.after) << c.what;
    EXPECT_EQ(dest[4], -1) << c.what;
  }
  errors.clear();
  std::array<std::int16_t, 4> dest{};
  machine->bload("missing.dat", dest, 0);
  EXPECT_EQ(errors, std::vector<int>{53});
}

TEST_F(MemoryImage, AnOverlongPayloadCanBeReadAsFarAsTheArrayGoes) {
  // Length 10 for a 4-word array: the first 8 bytes, and success.
  write("long.dat", {0xFD, 0, 0, 0, 0, 10, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0});
  std::array<std::int16_t, 5> dest;
  dest.fill(-1);
  machine->bload("long.dat", std::span<std::int16_t>(dest.data(), 4), 0, Machine::Overlong::ReadWhatFits);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(dest, (std::array<std::int16_t, 5>{1, 2, 3, 4, -1}));
  // The bytes that fit must be there.
  write("cut.dat", {0xFD, 0, 0, 0, 0, 10, 0, 9, 0, 9, 0, 9});
  machine->bload("cut.dat", std::span<std::int16_t>(dest.data(), 4), 0, Machine::Overlong::ReadWhatFits);
  EXPECT_EQ(errors, std::vector<int>{54});
  EXPECT_EQ(dest[0], 1);
}

TEST_F(MemoryImage, NamesThatWouldBeHiddenFilesAreRefused) {
  std::array<std::int16_t, 2> words = {1, 2};
  for (const char* name : {"", ".TRE", "..TRE", "sub/", "sub/.x.tre"}) {
    errors.clear();
    machine->bsave(name, words, 0, 4);
    machine->bload(name, words, 0);
    EXPECT_EQ(errors, (std::vector<int>{err::kBadFileName, err::kBadFileName})) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

#if BRINDELL_POSIX
TEST_F(MemoryImage, AFailedSaveLeavesTheOldFileByteForByte) {
  const std::vector<unsigned char> old = {0xFD, 0, 0, 0, 0, 2, 0, 42, 0};
  write("KEEP.TRE", old);
  std::array<std::int16_t, 2> src = {7, 7};
  {
    // Files may grow to 8 bytes: the new file's 11 cannot be written, even by root.
    const testing::FileSizeLimit limit(8);
    EXPECT_FALSE(machine->bsave("KEEP.TRE", src, 0, 4));
  }
  EXPECT_EQ(errors, std::vector<int>{err::kDiskFull});
  EXPECT_EQ(read("KEEP.TRE"), old);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"KEEP.TRE"});  // and no scratch file

  errors.clear();
  machine->bsave("keep.tre", src, 0, 4);  // replaces the file of the other case, leaving no twin
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(read("KEEP.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 4, 0, 7, 0, 7, 0}));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"KEEP.TRE"});
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, AFailedSaveLeavesTheOldFileByteForByte, "a limit on the size of files")
#endif

// What others left at the old fixed scratch name, .NAME.saving, in a shared
// folder: each save makes a scratch file of its own and never opens these.
#if BRINDELL_POSIX
TEST_F(MemoryImage, PlantedScratchNamesAreNeverOpened) {
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, dir / ".FIR.TRE.saving");
  ASSERT_EQ(::mkfifo((dir / ".PINE.TRE.saving").c_str(), 0644), 0);  // would hang an open for writing
  std::array<std::int16_t, 1> src = {5};
  EXPECT_TRUE(machine->bsave("FIR.TRE", src, 0, 2));
  EXPECT_TRUE(machine->bsave("PINE.TRE", src, 0, 2));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(read("victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(read("FIR.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 2, 0, 5, 0}));
  EXPECT_EQ(read("PINE.TRE"), read("FIR.TRE"));
  EXPECT_TRUE(fs::is_symlink(dir / ".FIR.TRE.saving"));
  EXPECT_TRUE(fs::is_fifo(dir / ".PINE.TRE.saving"));
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, PlantedScratchNamesAreNeverOpened, "named pipes and links")
#endif

#if BRINDELL_POSIX
TEST_F(MemoryImage, SavingOverAFileKeepsItsPermissionsAndRefusesAReadOnlyOne) {
  const std::array<std::int16_t, 1> src = {5};
  const std::vector<unsigned char> saved = {0xFD, 0, 0, 0, 0, 2, 0, 5, 0};
  for (const auto bits : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
    errors.clear();
    write("MINE.TRE", {1, 2, 3});
    fs::permissions(dir / "MINE.TRE", bits);
    EXPECT_TRUE(machine->bsave("MINE.TRE", src, 0, 2));
    EXPECT_EQ(fs::status(dir / "MINE.TRE").permissions(), bits);
    EXPECT_EQ(read("MINE.TRE"), saved);
  }
  // A new file gets what the umask leaves of rw for all.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  machine->bsave("NEW.TRE", src, 0, 2);
  EXPECT_EQ(fs::status(dir / "NEW.TRE").permissions(), fs::perms(0666 & ~mask));

  // Read-only stays as it is, even for root, as an unwritable file does.
  errors.clear();
  write("LOCKED.TRE", {1, 2, 3});
  fs::permissions(dir / "LOCKED.TRE", fs::perms(0444));
  EXPECT_FALSE(machine->bsave("LOCKED.TRE", src, 0, 2));
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_EQ(read("LOCKED.TRE"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(fs::status(dir / "LOCKED.TRE").permissions(), fs::perms(0444));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"LOCKED.TRE", "MINE.TRE", "NEW.TRE"}));
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, SavingOverAFileKeepsItsPermissionsAndRefusesAReadOnlyOne,
                    "modes and the umask")
#endif

#if !BRINDELL_POSIX
// On Windows: a save replaces a file of any case whole, under its own name,
// and one with the read-only attribute is refused and kept as it is.
TEST_F(MemoryImage, OnWindowsAFileIsReplacedWholeAndAReadOnlyOneRefused) {
  const std::array<std::int16_t, 1> src = {5};
  write("MINE.TRE", {1, 2, 3});
  EXPECT_TRUE(machine->bsave("mine.tre", src, 0, 2));
  EXPECT_EQ(read("MINE.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 2, 0, 5, 0}));
  write("LOCKED.TRE", {1, 2, 3});
  fs::permissions(dir / "LOCKED.TRE", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(machine->bsave("LOCKED.TRE", src, 0, 2));
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_EQ(read("LOCKED.TRE"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"LOCKED.TRE", "MINE.TRE"}));       // and no scratch file
  fs::permissions(dir / "LOCKED.TRE", fs::perms::owner_write, fs::perm_options::add);  // so that the folder can go
}
#endif

#if BRINDELL_POSIX
TEST_F(MemoryImage, ANameThatIsALinkIsSavedThroughToTheFileItNames) {
  fs::create_directory(dir / "real");
  write("real/FIR.TRE", {1, 2, 3});
  fs::create_symlink("real/FIR.TRE", dir / "FIR.TRE");
  fs::create_symlink(dir / "real" / "LINK.TRE", dir / "HOP.TRE");  // a link to a link
  fs::create_symlink("FIR.TRE", dir / "real" / "LINK.TRE");
  fs::create_symlink("real/PINE.TRE", dir / "PINE.TRE");  // names a file not there yet
  const std::array<std::int16_t, 1> src = {5}, other = {6};
  EXPECT_TRUE(machine->bsave("FIR.TRE", src, 0, 2));
  EXPECT_TRUE(fs::is_symlink(dir / "FIR.TRE"));
  EXPECT_EQ(read("real/FIR.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 2, 0, 5, 0}));
  EXPECT_TRUE(machine->bsave("HOP.TRE", other, 0, 2));
  EXPECT_EQ(read("real/FIR.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 2, 0, 6, 0}));
  EXPECT_TRUE(machine->bsave("PINE.TRE", src, 0, 2));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "real" / "PINE.TRE")));
  EXPECT_TRUE(errors.empty());
  // The scratch files were made in the folder of the file and are gone.
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"FIR.TRE", "HOP.TRE", "PINE.TRE", "real"}));
  EXPECT_EQ(entries(dir / "real"), (std::vector<std::string>{"FIR.TRE", "LINK.TRE", "PINE.TRE"}));

  // A link that leads round in a circle, or to a device, saves nothing.
  fs::create_symlink("LOOP.TRE", dir / "LOOP.TRE");
  fs::create_symlink("/dev/null", dir / "NULL.TRE");
  ASSERT_EQ(::mkfifo((dir / "PIPE.TRE").c_str(), 0644), 0);
  for (const char* name : {"LOOP.TRE", "NULL.TRE", "PIPE.TRE"}) {
    errors.clear();
    EXPECT_FALSE(machine->bsave(name, src, 0, 2)) << name;
    EXPECT_EQ(errors, std::vector<int>{err::kFileAccess}) << name;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(dir / "PIPE.TRE"));
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, ANameThatIsALinkIsSavedThroughToTheFileItNames, "links and named pipes")
#endif

// In a folder anyone may write to and only owners delete from, a link
// planted by someone else is not followed, as the kernel would not follow it.
#if BRINDELL_POSIX
TEST_F(MemoryImage, ALinkPlantedBySomeoneElseInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link someone else's takes root";
  const fs::path shared = dir / "tmp";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(01777));
  write("victim", {1, 2, 3});
  fs::create_symlink(dir / "victim", shared / "FIR.TRE");
  ASSERT_EQ(::lchown((shared / "FIR.TRE").c_str(), 4242, 4242), 0);
  const std::array<std::int16_t, 1> src = {5};
  EXPECT_FALSE(machine->bsave("tmp/FIR.TRE", src, 0, 2));
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_EQ(read("victim"), (std::vector<unsigned char>{1, 2, 3}));
  // The folder owner's own link is followed.
  ASSERT_EQ(::lchown((shared / "FIR.TRE").c_str(), 0, 0), 0);
  EXPECT_TRUE(machine->bsave("tmp/FIR.TRE", src, 0, 2));
  EXPECT_EQ(read("victim"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 2, 0, 5, 0}));
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, ALinkPlantedBySomeoneElseInASharedFolderIsNotFollowed,
                    "owners and sticky folders")
#endif

// A pipe swapped in for the file between a look at the name and the open
// would hang a load that opened it: what is opened is what is checked, and
// the open never waits. Any failed load is "not found", never a short read.
#if BRINDELL_POSIX
TEST_F(MemoryImage, APipeSwappedInForTheFileNeverHangsALoad) {
  write("FIR.TRE", {0xFD, 0, 0, 0, 0, 2, 0, 9, 0});
  const fs::path pipes = testing::freshFolder("brindell-pipes");
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    for (int i = 0; !done; ++i) {
      // Each pipe keeps a name of its own, so a load stuck on one can be let go.
      const fs::path pipe = pipes / std::to_string(i);
      if (::mkfifo(pipe.c_str(), 0644) != 0) break;
      fs::create_hard_link(pipe, dir / "swap");
      fs::rename(dir / "swap", dir / "FIR.TRE");
      write("swap", {0xFD, 0, 0, 0, 0, 2, 0, 9, 0});
      fs::rename(dir / "swap", dir / "FIR.TRE");
    }
  });
  std::thread release([&] {
    // Opening a pipe to write lets go of a load waiting to read it.
    while (!done)
      for (const auto& e : fs::directory_iterator(pipes)) {
        const int fd = ::open(e.path().c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
  });
  std::vector<int> seen;
  for (int i = 0; i < 3000; ++i) {
    std::array<std::int16_t, 1> dest = {0};
    errors.clear();
    if (machine->bload("FIR.TRE", dest, 0)) { EXPECT_EQ(dest[0], 9); }
    seen.insert(seen.end(), errors.begin(), errors.end());
  }
  done = true;
  swapper.join();
  release.join();
  fs::remove_all(pipes);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int code) { return code == err::kFileNotFound; }))
      << seen.size() << " failed loads, the first with error " << (seen.empty() ? 0 : seen.front());
}
#else
BRINDELL_POSIX_ONLY(TEST_F, MemoryImage, APipeSwappedInForTheFileNeverHangsALoad, "named pipes")
#endif

TEST_F(MemoryImage, ASaveOverAFolderOrIntoAFolderThatCannotBeWrittenFailsAndLeavesNoScratchFile) {
  std::array<std::int16_t, 2> src = {7, 7};
  fs::create_directory(dir / "tree1.tre");
  machine->bsave("TREE1.TRE", src, 0, 4);
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_TRUE(fs::is_directory(dir / "tree1.tre"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  errors.clear();
  machine->bsave("/proc/TREE1.TRE", src, 0, 4);  // no one may create files there
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
}

TEST_F(MemoryImage, ASaveIntoAReadOnlyFolderKeepsTheOldFile) {
  const std::vector<unsigned char> old = {0xFD, 0, 0, 0, 0, 2, 0, 42, 0};
  fs::create_directory(dir / "locked");
  write("locked/KEEP.TRE", old);
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool enforced = !std::ofstream(dir / "locked" / "probe");
  if (!enforced) {
    fs::permissions(dir / "locked", fs::perms::owner_all);
    GTEST_SKIP() << "folder permissions are not enforced for this user";
  }
  std::array<std::int16_t, 2> src = {7, 7};
  machine->bsave("locked/KEEP.TRE", src, 0, 4);
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_EQ(read("locked/KEEP.TRE"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace brindell
