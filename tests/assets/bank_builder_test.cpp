// The bank builder refuses sources that break any rule the program relies
// on, names the picture and the rule, and writes no data file then.
#include <gtest/gtest.h>

#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <sys/wait.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the bank builder as a separate process on throwaway copies of the art folder and judges it
// by exit status, stderr and the file it leaves. One test builds untouched art twice and compares
// the bytes. The parameterised test takes a row of kBroken, damages one file through Workspace,
// builds, and looks for the picture and rule in the messages. The damage has to come before
// build(), which reads the copy as it stands.
const fs::path kBuilder = BRINDELL_BANKBUILD;
const fs::path kArt = fs::path(BRINDELL_SOURCE_DIR) / "art";
const fs::path kFixtures = fs::path(BRINDELL_SOURCE_DIR) / "tests" / "assets" / "fixtures";

// Binary mode keeps line endings and bank bytes as they are on disk. A file that can't be opened
// reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy of the real art folder to break one thing in, and the builder's run on it.
class Workspace {
 public:
  explicit Workspace(const std::string& name = "work")
      : dir_(brindell::testing::freshFolder("brindell-bankbuild-" + name)) {
    // Without the recursive option the pictures in subfolders such as toppers/ would not be
    // copied.
    fs::copy(kArt, art(), fs::copy_options::recursive);
  }
  ~Workspace() { fs::remove_all(dir_); }

  fs::path art() const { return dir_ / "art"; }
  fs::path dat() const { return dir_ / "BRINDELL.DAT"; }

  // Changes the first match only. The assertion catches a row gone stale after an art edit, but it
  // returns from this helper alone, so the calling test still runs on, already marked as failed.
  void replaceText(const std::string& file, const std::string& find, const std::string& with) {
    std::string text = readAll(art() / file);
    const auto at = text.find(find);
    ASSERT_NE(at, std::string::npos) << "'" << find << "' is not in " << file;
    text.replace(at, find.size(), with);
    std::ofstream(art() / file, std::ios::binary | std::ios::trunc) << text;
  }
  void replaceFile(const std::string& file, const std::string& fixture) {
    // The target already exists in the copy, and copy_file fails on an existing file unless told
    // to overwrite.
    fs::copy_file(kFixtures / fixture, art() / file, fs::copy_options::overwrite_existing);
  }

  // Exit status of the builder; its messages in `errors`.
  int build(std::string& errors) {
    const fs::path log = dir_ / "errors.txt";
#if BRINDELL_POSIX
    const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
    const std::string cmd = quoted(kBuilder) + " " + quoted(art()) + " " + quoted(dat()) + " 2> " + quoted(log);
    const int status = std::system(cmd.c_str());
    errors = readAll(log);
    // On POSIX, system() gives a wait status, not the exit code, so it has to be unpacked. An
    // abnormal end becomes -1, which matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    // cmd.exe takes double quotes, and the line whole in a pair of its own;
    // its status is the builder's exit code.
    const auto quoted = [](const fs::path& p) { return "\"" + p.string() + "\""; };
    const std::string cmd =
        "\"" + quoted(kBuilder) + " " + quoted(art()) + " " + quoted(dat()) + " 2> " + quoted(log) + "\"";
    const int status = std::system(cmd.c_str());
    errors = readAll(log);
    return status;
#endif
  }

 private:
  fs::path dir_;
};

TEST(BankBuilder, BuildsTheRealArtTheSameEveryTime) {
  Workspace a("real-a"), b("real-b");
  std::string errors;
  ASSERT_EQ(a.build(errors), 0) << errors;
  ASSERT_EQ(b.build(errors), 0) << errors;
  const std::string bytes = readAll(a.dat());
  ASSERT_EQ(bytes.size(), 7u + 64938u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFD);
  EXPECT_EQ(bytes.substr(1, 4), std::string(4, '\0'));  // segment and offset 0
  // The length is little-endian: 0xAA then 0xFD gives 170 + 253 * 256 = 64938. The casts stop a
  // signed char from extending its sign into the upper bits.
  EXPECT_EQ(static_cast<unsigned char>(bytes[5]) | (static_cast<unsigned char>(bytes[6]) << 8), 64938);
  EXPECT_EQ(bytes, readAll(b.dat())) << "the generated texture must not depend on the run";
}

struct Broken {
  const char* rule;     // the rule the message must name
  const char* picture;  // and the picture
  const char* file;     // what is broken, relative to art/
  const char* fixture;  // a whole file from fixtures/, or
  const char* find;     // a text change in the file
  const char* with;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Broken.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.rule << " for " << b.picture; }

class BrokenSource : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenSource, IsRefusedNamingThePictureAndTheRule) {
  const Broken& b = GetParam();
  Workspace w;
  // An empty fixture selects the text change, so unused fields hold "" and not a null pointer.
  if (b.fixture[0]) w.replaceFile(b.file, b.fixture);
  else w.replaceText(b.file, b.find, b.with);
  std::ofstream(w.dat()) << "an older bank";  // must not survive a failed build

  std::string errors;
  EXPECT_EQ(w.build(errors), 1);
  bool named = false;
  std::istringstream lines(errors);
  // Picture and rule must share one line, though other lines may report more. The colons around
  // the rule keep a short one such as "box" from matching inside other words.
  for (std::string line; std::getline(lines, line);)
    named = named || (line.find(b.picture) != std::string::npos &&
                      line.find(std::string(": ") + b.rule + ":") != std::string::npos);
  EXPECT_TRUE(named) << "expected a line naming '" << b.picture << "' and rule '" << b.rule << "' in:\n" << errors;
  EXPECT_FALSE(fs::exists(w.dat()));
}

// The row-arrow-12-high fixture appears under both "slot" and "overlap", so the builder has to
// report both for one picture and not stop at the first.
const Broken kBroken[] = {
    {"catalogue order", "832 stand style 2", "catalogue.txt", "",
     "832   stands/stand-2-pot.txt\n1584  stands/stand-3-iron.txt\n",
     "1584  stands/stand-3-iron.txt\n832   stands/stand-2-pot.txt\n"},
    {"catalogue indices", "6320 star ornament", "catalogue.txt", "", "6320  ornaments/star.txt\n", ""},
    {"catalogue indices", "4030", "catalogue.txt", "", "4024  toppers/star-3-silver.txt",
     "4030  toppers/star-3-silver.txt"},
    {"catalogue indices", "5148 flashing light red", "catalogue.txt", "", "5188  lights/flashing.txt       unlit",
     "5148  lights/flashing.txt       unlit"},
    {"exact size", "4276 steady light dark cyan", "lights/steady.txt", "steady-14-wide.txt", "", ""},
    {"spare words", "4276 steady light dark cyan", "lights/steady.txt", "steady-12-high.txt", "", ""},
    {"slot", "768 row marker left", "markers/row-arrow.txt", "row-arrow-12-high.txt", "", ""},
    {"overlap", "768 row marker left", "markers/row-arrow.txt", "row-arrow-12-high.txt", "", ""},
    {"box", "3792 topper angel", "toppers/angel.txt", "angel-44-wide.txt", "", ""},
    {"marker size", "808 row marker right", "markers/row-arrow.txt", "row-arrow-8-wide.txt", "", ""},
    {"marker edge", "752 width marker above", "markers/width-arrow.txt", "", "pixels\n.", "pixels\nE"},
    {"texture", "7600 foliage texture", "texture/foliage.txt", "", "size 378 259", "size 378 258"},
    {"source", "lights/flashing.txt", "lights/flashing.txt", "", "..CFFCC..", "..CFXCC.."},
    {"source", "catalogue.txt", "catalogue.txt", "", "ornaments/ball.txt        blue",
     "ornaments/ball.txt        navy"},
};

// Test names must be unique and hold only letters, digits and underscores. The index separates
// rows sharing a rule: the second row becomes catalogue_indices_1, the third catalogue_indices_2.
INSTANTIATE_TEST_SUITE_P(Rules, BrokenSource, ::testing::ValuesIn(kBroken), [](const auto& p) {
  std::string name = std::string(p.param.rule) + "_" + std::to_string(p.index);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
