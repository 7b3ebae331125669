/*
 * Saves and loads arrays of 16-bit words as files with a 7-byte header (0xFD, four bytes that a
 * save leaves 0, then the payload's length in bytes, low byte first), and checks both the bytes
 * stored and the error numbers reported. Each test works through a Machine set on a fresh folder,
 * whose reports collect in errors; a test clears that list where earlier reports would mix with
 * later ones. The write and read helpers go round the machine, so a mistake in bsave cannot be
 * hidden by a matching one in bload.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so errors starts empty and no test inherits
// another's machine.
class MemoryImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::freshFolder("brindell-files");
    machine = std::make_unique<Machine>(host, dir);
    machine->onError([this](int code) { errors.push_back(code); });
  }
  void TearDown() override { fs::remove_all(dir); }

  // The stream is a temporary that closes at the end of the statement, so the bytes are written
  // out before the machine opens the file. Opening also truncates, so a short case keeps nothing
  // of a longer one before it.
  void write(const std::string& name, std::vector<unsigned char> bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as empty, so a missing file shows up as a failed
  // comparison.
  std::vector<unsigned char> read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  // Declared before machine, which is built on it, and so destroyed after it.
  HeadlessHost host;
  std::unique_ptr<Machine> machine;
  std::vector<int> errors;
};

TEST_F(MemoryImage, SaveThenLoadRoundTripsWithTheHeader) {
  std::array<std::int16_t, 6> src = {1, -2, 0x1234, 300, -32768, 7};
  // The start counts words and the length counts bytes: 8 bytes from src[1] are -2 (FE FF), 0x1234
  // (34 12), 300 (2C 01) and -32768 (00 80), while the 1 and the 7 stay out.
  EXPECT_TRUE(machine->bsave("TREE1.TRE", src, 1, 8));
  EXPECT_EQ(read("TREE1.TRE"),
            (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 8, 0, 0xFE, 0xFF, 0x34, 0x12, 0x2C, 0x01, 0x00, 0x80}));
  std::array<std::int16_t, 6> dest{};
  machine->bload("tree1.tre", dest, 2);  // any case finds it
  EXPECT_EQ(dest, (std::array<std::int16_t, 6>{0, 0, -2, 0x1234, 300, -32768}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MemoryImage, FailedLoadsReportTheirNumberAndWriteNothingPastTheArray) {
  // An error of 0 stands for a load that succeeds and reports nothing; after is what an array
  // filled with -1 holds then. The overlong case has all 10 bytes of its payload, so it is refused
  // because the array takes only 8, not because the file ends early.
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
    // The load is given four of these five words; the last is a guard that must still be -1
    // afterwards.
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
  // The file holds 5 of the 8 bytes that would fit. The first word was there to read, yet dest[0]
  // keeps the 1 of the load before.
  machine->bload("cut.dat", std::span<std::int16_t>(dest.data(), 4), 0, Machine::Overlong::ReadWhatFits);
  EXPECT_EQ(errors, std::vector<int>{54});
  EXPECT_EQ(dest[0], 1);
}

TEST_F(MemoryImage, NamesThatWouldBeHiddenFilesAreRefused) {
  std::array<std::int16_t, 2> words = {1, 2};
  for (const char* name : {"", ".TRE", "..TRE", "sub/", "sub/.x.tre"}) {
    errors.clear();
    // The save and the load must each report once, hence two errors for a name.
    machine->bsave(name, words, 0, 4);
    machine->bload(name, words, 0);
    EXPECT_EQ(errors, (std::vector<int>{err::kBadFileName, err::kBadFileName})) << name;
  }
  // No entries at all: the refused saves left no file and did not create sub either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST_F(MemoryImage, AFailedSaveLeavesTheOldFileByteForByte) {
  const std::vector<unsigned char> old = {0xFD, 0, 0, 0, 0, 2, 0, 42, 0};
  write("KEEP.TRE", old);
  fs::create_directory(dir / ".KEEP.TRE.saving");  // the save's scratch file cannot be made
  std::array<std::int16_t, 2> src = {7, 7};
  machine->bsave("KEEP.TRE", src, 0, 4);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(read("KEEP.TRE"), old);

  errors.clear();
  fs::remove(dir / ".KEEP.TRE.saving");
  machine->bsave("keep.tre", src, 0, 4);  // replaces the file of the other case, leaving no twin
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(read("KEEP.TRE"), (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 4, 0, 7, 0, 7, 0}));
  // A single entry means that the scratch file is gone too, and the name keeps its old spelling.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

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
  // Some users, such as root, may write whatever the permission bits say, so opening a probe file
  // tells whether the bits count here.
  const bool enforced = !std::ofstream(dir / "locked" / "probe");
  if (!enforced) {
    fs::permissions(dir / "locked", fs::perms::owner_all);
    GTEST_SKIP() << "folder permissions are not enforced for this user";
  }
  std::array<std::int16_t, 2> src = {7, 7};
  machine->bsave("locked/KEEP.TRE", src, 0, 4);
  // The folder must be writable again before TearDown, which could not delete the file inside it
  // otherwise.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(errors, std::vector<int>{err::kFileAccess});
  EXPECT_EQ(read("locked/KEEP.TRE"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace brindell
