// The layout-file dialogs on real files in the test's own folder: the bytes
// a save writes, the names both prompts take, the listing, folder changes,
// files short, long, cut off or empty, saves that cannot be made, and a
// round trip through the editor.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "layout/layout_files.h"
#include "layout/layout_stage.h"
#include "machine/listing.h"
#include "support/posix_only.h"
#include "support/rig.h"
#if BRINDELL_POSIX
#include "support/file_size_limit.h"
#endif

namespace brindell::testing {
namespace {

constexpr std::uintmax_t kFree = 1457664;

struct Files : Rig {
  Files() { machine.pinFreeSpace(kFree); }
  void write(const fs::path& name, std::vector<unsigned char> bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> read(const fs::path& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
  int buzzes() const {
    int n = 0;
    for (const auto& p : host.played()) n += p.music == "l4o0c";
    return n;
  }
  // The folder's path as the listing's first row shows it.
  std::string path() const { return fitPath(machine.folder().string(), 80); }
};

// A layout file: the header with a length field, then payload bytes.
std::vector<unsigned char> layoutFile(std::size_t length, std::vector<unsigned char> payload) {
  payload.insert(payload.begin(), {0xFD, 0, 0, 0, 0, static_cast<unsigned char>(length & 0xff),
                                   static_cast<unsigned char>(length >> 8)});
  return payload;
}

// Row r holds r + 1; so does a file made of them.
std::vector<unsigned char> countingRows(std::size_t bytes) {
  std::vector<unsigned char> out;
  for (std::size_t k = 0; k < bytes; ++k) out.push_back(static_cast<unsigned char>((k / 2 + 1) >> (k % 2 ? 8 : 0)));
  return out;
}

TEST(LayoutFiles, ASavedFileIsTheHeaderAndEveryRowLowByteFirst) {
  Files r;
  auto& rows = r.state().TreeLayout;
  rows[0] = 1;
  rows[1] = -2;
  rows[100] = 0x1234;
  rows[258] = 189;
  r.type("stree1\rx");
  ASSERT_TRUE(r.run(saveLayoutDialog));
  const auto bytes = r.read("TREE1.TRE");
  ASSERT_EQ(bytes.size(), 525u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 7),
            (std::vector<unsigned char>{0xFD, 0, 0, 0, 0, 0x06, 0x02}));
  for (std::size_t row = 0; row < 259; ++row) {
    const auto word = static_cast<std::uint16_t>(rows[row]);
    ASSERT_EQ(bytes[7 + 2 * row], word & 0xff) << row;
    ASSERT_EQ(bytes[8 + 2 * row], word >> 8) << row;
  }
  EXPECT_EQ(r.state().errorExpected, 0);  // a later failure is not passed over
  EXPECT_EQ(r.clicks(), 2);
  EXPECT_EQ(r.buzzes(), 0);
  EXPECT_EQ(r.text(8, 1, 18), "TREE1   .TRE      ");  // the dialog drawn again lists it
}

TEST(LayoutFiles, SaveNamesAreUpperCasedGivenTheirSuffixAndChecked) {
  struct Case {
    const char* typed;
    const char* file;
  } cases[] = {
      {"tree1", "TREE1.TRE"},       {"tree1.tre", "TREE1.TRE"}, {"TREE1.TRE", "TREE1.TRE"},
      {"Fir.2026", "FIR.2026.TRE"}, {"my tree", nullptr},       {"", nullptr},
      {"trees/big", nullptr},       {"a-b", nullptr},           {".tre", nullptr},
  };
  for (const auto& c : cases) {
    Files r;
    r.type(std::string("s") + c.typed + (c.file ? "\rx" : "\r"));  // a failure waits for a key
    const bool closed = r.run(saveLayoutDialog);
    if (c.file) {
      EXPECT_TRUE(closed) << c.typed;
      EXPECT_EQ(r.read(c.file).size(), 525u) << c.typed;
      EXPECT_EQ(r.entries(), 1u) << c.typed;
    } else {
      // Path, "<No tree layouts...>", the menu, the prompt, then the message.
      EXPECT_FALSE(closed) << c.typed << ": waits for a key after the message";
      EXPECT_EQ(r.text(11, 1, 25), "< Unable to create file >") << c.typed;
      EXPECT_EQ(r.buzzes(), 1) << c.typed;
      EXPECT_EQ(r.entries(), 0u) << c.typed;
    }
    EXPECT_EQ(r.state().errorExpected, 0) << c.typed;
  }
}

TEST(LayoutFiles, TheNameRuleTakesDigitsCapitalsAndDotsOnly) {
  for (const char* name : {"", "TREE1", "A.B.C", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
    EXPECT_TRUE(checkLayoutName(name)) << name;
  // "TR\xC9\x45" is TR, an accented letter, then E.
  for (const char* name : {"tree", "MY TREE", "A/B", "A\\B", "C:X", "TR\xC9\x45", "A_B", "\x7f"})
    EXPECT_FALSE(checkLayoutName(name)) << name;
}

TEST(LayoutFiles, LoadNamesFindTheirFileWhateverTheCaseAndMayHoldAFolder) {
  struct Case {
    const char* typed;
    bool found;
  } cases[] = {
      {"tree1", true},
      {"tree1.tre", true},
      {"TREE1.tre", true},
      {"Tree1", true},
      {"trees/big", true},
      {"TREES/BIG.tre", true},
      {"", false},
      {"tree9", false},
      {"trees", false},
      // The suffix test is exact: these are looked for as TREE1.TRE.tre and Tree1.Tre.tre.
      {"TREE1.TRE", false},
      {"Tree1.Tre", false},
  };
  for (const auto& c : cases) {
    Files r;
    fs::create_directory(r.dir / "Trees");
    r.write("TREE1.TRE", layoutFile(518, countingRows(518)));
    r.write("Trees/BIG.TRE", layoutFile(518, countingRows(518)));
    r.type(std::string("l") + c.typed + (c.found ? "\rx" : "\r"));  // a failure waits for a key
    const bool closed = r.run(loadLayoutDialog);
    EXPECT_EQ(closed, c.found) << c.typed;
    EXPECT_EQ(r.state().TreeLayout[258], c.found ? 259 : 0) << c.typed;
    if (!c.found) { EXPECT_EQ(r.text(12, 1, 18), "< File not found >") << c.typed; }
    EXPECT_EQ(r.state().errorExpected, 0) << c.typed;
  }
  Files r;  // an absolute path, short enough to type on the row
  const fs::path elsewhere = fs::temp_directory_path() / ("brt" + std::to_string(::getpid()));
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "STAR.TRE", std::ios::binary).write("\xFD\0\0\0\0\2\0\x2A\0", 9);
  r.type("l");
  r.type((elsewhere / "star").string() + "\rx");
  EXPECT_TRUE(r.run(loadLayoutDialog));
  EXPECT_EQ(r.state().TreeLayout[0], 42);
  fs::remove_all(elsewhere);
}

TEST(LayoutFiles, LayoutFilesShortLongCutOffOrEmpty) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool ok;
    std::vector<std::pair<std::size_t, int>> rows;  // row, value after
  } cases[] = {
      // A short length replaces just those bytes; the rest keep theirs.
      {"four bytes", layoutFile(4, {9, 0, 0xFE, 0xFF}), true, {{0, 9}, {1, -2}, {2, 7}}},
      {"odd length", layoutFile(3, {9, 0, 0x22}), true, {{0, 9}, {1, 0x22}, {2, 7}}},
      {"length 0", layoutFile(0, {}), true, {{0, 7}, {258, 7}}},
      // Longer than the outline: the first 518 bytes, nothing past row 258.
      {"600 bytes", layoutFile(600, countingRows(600)), true, {{0, 1}, {258, 259}}},
      {"largest length, 518 there", layoutFile(0xffff, countingRows(518)), true, {{258, 259}}},
      // Cut off before its length: nothing changes.
      {"cut off", layoutFile(518, countingRows(100)), false, {{0, 7}, {49, 7}, {258, 7}}},
      {"header cut off", {0xFD, 0, 0}, false, {{0, 7}}},
      {"empty file", {}, false, {{0, 7}}},
  };
  for (const auto& c : cases) {
    Files r;
    r.state().TreeLayout.fill(7);
    r.write("T.TRE", c.bytes);
    r.type(c.ok ? "lt\rx" : "lt\r");
    EXPECT_EQ(r.run(loadLayoutDialog), c.ok) << c.what;
    for (auto [row, value] : c.rows) EXPECT_EQ(r.state().TreeLayout[row], value) << c.what << " row " << row;
    EXPECT_EQ(r.buzzes(), c.ok ? 0 : 1) << c.what;
    if (!c.ok) { EXPECT_EQ(r.text(12, 1, 18), "< File not found >") << c.what; }
  }
}

TEST(LayoutFiles, TheListingShowsThePathTheEntriesAndTheFreeSpace) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    std::vector<std::string> rows;  // from row 8 on, up to the menu line
  } cases[] = {
      {"empty folder", {}, {"<No tree layouts in current directory>"}},
      {"one file", {"TREE1.TRE"}, {"TREE1   .TRE      ", " 1457664 Bytes free"}},
      {"five files",
       {"E.TRE", "d.tre", "C.TRE", "b.tre", "A.TRE"},
       {"A       .TRE      b       .tre      C       .TRE      d       .tre      ", "E       .TRE      ",
        " 1457664 Bytes free"}},
      {"four files",
       {"A.TRE", "B.TRE", "C.TRE", "D.TRE"},
       {"A       .TRE      B       .TRE      C       .TRE      D       .TRE      ", "", " 1457664 Bytes free"}},
      {"other files only", {"notes.txt", "TREE.BAK"}, {"<No tree layouts in current directory>"}},
  };
  for (const auto& c : cases) {
    Files r;
    for (const char* f : c.files) r.write(f, layoutFile(0, {}));
    r.run(saveLayoutDialog);
    EXPECT_EQ(r.text(6, 1, 42), "Tree layouts (*.TRE) in current directory:") << c.what;
    EXPECT_EQ(r.text(7, 1, static_cast<int>(r.path().size())), r.path()) << c.what;
    EXPECT_EQ(r.textColour(7, 1), 8) << c.what;
    int row = 8;
    for (const std::string& text : c.rows) {
      EXPECT_EQ(r.text(row, 1, static_cast<int>(text.size())), text) << c.what << " row " << row;
      ++row;
    }
    EXPECT_EQ(r.text(row, 1, 55), "(C) Change directory,  (S) Save tree layout,  (X) Exit?") << c.what;
    EXPECT_EQ(r.textColour(row, 2), 15);
    EXPECT_EQ(r.textColour(row, 5), 7);
    EXPECT_EQ(r.textColour(row, 48), 15);
  }
  Files r;  // a folder that matches the pattern
  fs::create_directory(r.dir / "old.tre");
  r.run(loadLayoutDialog);
  EXPECT_EQ(r.text(8, 1, 18), "old     .tre<DIR> ");
  EXPECT_EQ(r.text(10, 1, 55), "(C) Change directory,  (L) Load tree layout,  (X) Exit?");
}

TEST(LayoutFiles, ALongListingKeepsTheMenuPromptAndMessageOnTheScreen) {
  Files r;
  for (int i = 0; i < 70; ++i) r.write(std::string("T").append(std::to_string(100 + i)).append(".TRE"), {});
  r.type("s");
  r.type("s" + std::string(60, '?') + "\r");  // an unwritable name at the lowest prompt
  r.run(LayoutStage);
  EXPECT_EQ(r.text(21, 1, 15), "... and 18 more");
  EXPECT_EQ(r.text(22, 1, 19), " 1457664 Bytes free");
  EXPECT_EQ(r.text(23, 1, 4), "(C) ");
  EXPECT_EQ(r.text(24, 1, 28), "Enter tree layout filename: ");
  EXPECT_EQ(r.text(25, 1, 25), "< Unable to create file >");
  EXPECT_EQ(r.text(2, 8, 8), "Brindell");  // nothing scrolled
}

TEST(LayoutFiles, ChangingFolder) {
  Files r;
  fs::create_directories(r.dir / "Old Trees");
  r.write("Old Trees/FIR.TRE", layoutFile(0, {}));
  r.type("cnowhere\r");
  EXPECT_FALSE(r.run(saveLayoutDialog));  // waits for a key after the message
  EXPECT_EQ(r.text(10, 1, 29), "Enter new directory: nowhere ");
  EXPECT_EQ(r.text(11, 1, 18), "< Path not found >");
  EXPECT_EQ(r.buzzes(), 1);
  EXPECT_EQ(r.state().errorExpected, 0);
  EXPECT_EQ(r.machine.folder(), r.dir);

  r.type(" ");  // the key after the message
  r.type("cold trees\r");
  r.run(saveLayoutDialog);
  EXPECT_EQ(r.machine.folder(), r.dir / "Old Trees");
  EXPECT_EQ(r.text(8, 1, 18), "FIR     .TRE      ");
  EXPECT_EQ(r.buzzes(), 1);
  EXPECT_EQ(r.state().errorExpected, 0);
}

TEST(LayoutFiles, ASaveThatCannotBeWrittenReportsItAndChangesNothing) {
  Files r;
  fs::create_directory(r.dir / "TREE1.TRE");  // the name is a folder's
  r.type("stree1\r");
  EXPECT_FALSE(r.run(saveLayoutDialog));
  EXPECT_EQ(r.text(12, 1, 25), "< Unable to create file >");
  EXPECT_TRUE(fs::is_directory(r.dir / "TREE1.TRE"));
  EXPECT_EQ(r.entries(), 1u);  // no scratch file left
  EXPECT_EQ(r.state().errorExpected, 0);

#if BRINDELL_POSIX
  Files old;  // an old file, and a save whose writing fails as on a full disk
  const auto before = layoutFile(4, {1, 0, 2, 0});
  old.write("FIR.TRE", before);
  old.type("sfir\r");
  {
    const FileSizeLimit limit(100);
    EXPECT_FALSE(old.run(saveLayoutDialog));
  }
  EXPECT_EQ(old.text(12, 1, 25), "< Unable to create file >");
  EXPECT_EQ(old.read("FIR.TRE"), before);
  EXPECT_EQ(old.entries(), 1u);
#endif
}

TEST(LayoutFiles, OtherKeysRedrawTheDialogSilentlyAndF1WorksWhileTyping) {
  Files r;
  r.machine.setF1Trap(Trap::On);
  r.type("q7");
  r.type("sfi");
  r.press(extendedKey(59));
  r.type("r\rx");
  ASSERT_TRUE(r.run(saveLayoutDialog));
  EXPECT_EQ(r.state().soundOff, 1);
  EXPECT_EQ(r.clicks(), 1);  // S clicked; X came after F1 had silenced the sound
  EXPECT_EQ(r.read("FIR.TRE").size(), 525u);
}

TEST(LayoutFiles, ThroughTheEditorAnOutlineIsSavedClearedAndLoadedBack) {
  Files r;
  r.type("44442222");  // four rows of width 5
  r.type("ssspruce\rx");
  r.type("c");
  r.type("llspruce\rx");
  r.run(LayoutStage);
  auto& rows = r.state().TreeLayout;
  for (std::size_t row = 0; row <= 4; ++row) EXPECT_EQ(rows[row], 5) << row;
  EXPECT_EQ(rows[5], 0);
  const auto saved = r.read("SPRUCE.TRE");
  ASSERT_EQ(saved.size(), 525u);
  EXPECT_EQ(saved[7 + 2 * 4], 5);
  // Drawn afresh: the outline, and the editor in its move-only state.
  for (int row = 0; row <= 4; ++row) {
    EXPECT_EQ(r.pixel(435, row + 42), 2) << row;
    EXPECT_EQ(r.pixel(444, row + 42), 2) << row;
    EXPECT_EQ(r.pixel(445, row + 42), 0) << row;
  }
  EXPECT_EQ(r.text(18, 1, 18), "(D)  Draw mode on ");
  EXPECT_EQ(r.text(19, 1, 21), "(S)  Save tree layout");
  EXPECT_EQ(r.text(24, 6, 18), "Tree Layout Design");
  EXPECT_EQ(r.state().errorExpected, 0);
}

}  // namespace
}  // namespace brindell::testing
