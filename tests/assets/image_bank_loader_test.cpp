// Loading the image bank from its data file: what is accepted, what is
// refused, and that nothing past the bank is ever written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/image_bank.h"
#include "host/headless/headless_host.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

// The bank with guard words right behind it, to catch any write past its end.
struct GuardedBank {
  ImageBank bank{};
  std::array<std::int16_t, 16> guard{};
};
static_assert(offsetof(GuardedBank, guard) == sizeof(ImageBank), "the guard must follow the bank directly");

constexpr std::int16_t kGuard = 0x5A5A;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = brindell::testing::freshFolder("brindell-bank");
    memory_.guard.fill(kGuard);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A memory-image file: marker, segment and offset words, the length field,
  // then `payloadBytes` bytes of a recognisable pattern.
  void writeFile(const std::string& name, std::vector<unsigned char> header, std::size_t payloadBytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (std::size_t i = 0; i < payloadBytes; ++i) header.push_back(patternByte(i));
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  }
  static std::vector<unsigned char> header(unsigned char marker, std::size_t length) {
    return {marker,
            0x12,
            0x34,
            0x56,
            0x78,
            static_cast<unsigned char>(length & 0xff),
            static_cast<unsigned char>(length >> 8)};
  }
  static unsigned char patternByte(std::size_t i) { return static_cast<unsigned char>((i * 7 + 3) & 0xff); }
  static std::int16_t patternWord(std::size_t w) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(patternByte(2 * w) | (patternByte(2 * w + 1) << 8)));
  }
  bool guardIntact() const {
    return std::all_of(memory_.guard.begin(), memory_.guard.end(), [](std::int16_t g) { return g == kGuard; });
  }

  // Loads the way start-up does, from a machine whose folder is the test's.
  void load() {
    Machine machine(host_, dir_);
    machine.onError([this](int code) { errors_.push_back(code); });
    loadImageBank(machine, memory_.bank);
  }

  fs::path dir_;
  HeadlessHost host_;
  GuardedBank memory_;
  std::vector<int> errors_;
};

TEST_F(LoaderTest, LoadsTheWholeBankWhateverTheMarkerAndTheCaseOfTheName) {
  // Written by some other tool: another marker byte, other address words,
  // and the name in capitals while the program asks for "brindell.dat".
  writeFile("BRINDELL.DAT", header(0x00, catalogue::kBankBytes), catalogue::kBankBytes);
  load();
  EXPECT_TRUE(errors_.empty());
  for (std::size_t w = 0; w < memory_.bank.size(); ++w) ASSERT_EQ(memory_.bank[w], patternWord(w)) << "word " << w;
  EXPECT_TRUE(guardIntact());
}

TEST_F(LoaderTest, PayloadEndingAtTheLastPictureWordIsEnough) {
  const std::size_t bytes = (catalogue::kLastPictureWord + 1) * 2;
  writeFile("brindell.dat", header(0xFD, bytes), bytes);
  load();
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(memory_.bank[catalogue::kLastPictureWord], patternWord(catalogue::kLastPictureWord));
  EXPECT_EQ(memory_.bank[catalogue::kLastPictureWord + 1], 0);
}

struct BadFile {
  const char* what;
  bool present;
  std::size_t fileBytes;  // header and payload together
  std::size_t lengthField;
  int error;
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.what; }

class BadFileTest : public LoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsReportedAndNothingPastTheBankIsWritten) {
  const BadFile& f = GetParam();
  if (f.present) {
    std::vector<unsigned char> h = header(0xFD, f.lengthField);
    h.resize(std::min<std::size_t>(f.fileBytes, 7));
    writeFile("brindell.dat", h, f.fileBytes > 7 ? f.fileBytes - 7 : 0);
  }
  load();
  EXPECT_EQ(errors_, std::vector<int>{f.error});
  EXPECT_TRUE(guardIntact());
}

INSTANTIATE_TEST_SUITE_P(Loader, BadFileTest,
                         ::testing::Values(BadFile{"missing", false, 0, 0, err::kFileNotFound},
                                           BadFile{"empty", true, 0, 0, err::kShortFile},
                                           BadFile{"header cut short", true, 5, 0, err::kShortFile},
                                           BadFile{"payload shorter than its length", true, 7 + 1000,
                                                   catalogue::kBankBytes, err::kShortFile},
                                           // Longer than the bank, with every byte there: still refused.
                                           BadFile{"length past the bank", true, 7 + catalogue::kBankBytes + 2,
                                                   catalogue::kBankBytes + 2, err::kShortFile},
                                           BadFile{"largest length field", true, 7 + 0xffff, 0xffff, err::kShortFile}),
                         [](const auto& p) {
                           std::string name = p.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(LoaderTest, OversizedFileLeavesTheBankAsItWas) {
  writeFile("brindell.dat", header(0xFD, catalogue::kBankBytes + 2), catalogue::kBankBytes + 2);
  memory_.bank.fill(-1);
  load();
  EXPECT_EQ(errors_, std::vector<int>{err::kShortFile});
  EXPECT_TRUE(std::all_of(memory_.bank.begin(), memory_.bank.end(), [](std::int16_t w) { return w == -1; }));
  EXPECT_TRUE(guardIntact());
}

}  // namespace
}  // namespace brindell
