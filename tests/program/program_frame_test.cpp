#include <gtest/gtest.h>

#include "support/posix_only.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "assets/catalogue.h"
#include "audio/carols.h"
#include "machine/program_end.h"
#include "show/screens.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

constexpr std::int64_t kSecond = 1'000'000;
const std::string kF1 = extendedKey(59);
const std::string kMissingData = "File BRINDELL.DAT required for execution.\nIt is not in the current directory.\n";

// The whole program, as brindell runs it, in a folder holding its data file.
struct WholeRun {
  fs::path dir = freshFolder();
  HeadlessHost host;
  Machine machine{host, dir};

  explicit WholeRun(bool withData = true) {
    if (withData) fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
    host.stopAfter(5 * kSecond);
    host.recordMusic(true);
  }
  ~WholeRun() { fs::remove_all(dir); }
  // Returns the exit status, or -1 when the run was stopped for want of keys.
  int go() {
    try {
      return brindellMain(machine);
    } catch (const RunStopped&) { return -1; }
  }
};

TEST(ProgramFrame, QuitInTheFirstStageLeadsStraightToTheClosingScreen) {
  WholeRun run;
  run.host.pressAt(10 * kSecond, "q");
  run.host.pressAt(20 * kSecond, "x");
  std::string during;
  run.host.at(19 * kSecond, [&] { during = readText(run.machine.screen(), 17, 1, 10); });
  EXPECT_EQ(run.go(), 0);
  EXPECT_EQ(during, "Thank you.");
  EXPECT_NEAR(static_cast<double>(run.machine.elapsed()), 20 * kSecond, 2000);
  const Screen& s = run.machine.screen();
  EXPECT_EQ(readText(s, 1, 1, 28), "Thank you for using Brindell");
  EXPECT_EQ(readText(s, 4, 1, 68), "Any and all donations would be greatly appreciated.  Please send to:");
  EXPECT_EQ(readText(s, 9, 20, 7), "Halvane");
  EXPECT_EQ(readText(s, 10, 20, 10), "c/o Merrin");
  EXPECT_NE(readText(s, 11, 20, 5), "     ");
}

// Every stage in turn: the layout, the five decorating stages, the show with
// its carols, Start over back to a fresh layout stage (no title again), and
// Q there to the closing screen.
TEST(ProgramFrame, StartOverInTheShowBringsTheSequenceBackToTheFirstStage) {
  WholeRun run;
  run.host.stopAfter(std::nullopt);
  run.host.pressAt(10 * kSecond, "4");
  run.host.pressAt(10 * kSecond + 100'000, "f");  // the editor
  run.host.pressAt(10 * kSecond + 200'000, "d");
  run.host.pressAt(10 * kSecond + 300'000, "f");  // the foliage menu: the stage ends
  run.host.type("fffff");                         // stand, topper, steady lights, flashing lights, ornaments
  std::string show;
  run.host.at(13 * kSecond, [&] { show = readText(run.machine.screen(), 24, 5, 19); });
  run.host.pressAt(14 * kSecond, "s");
  std::string layout;
  std::int16_t rowZero = -1;
  run.host.at(15 * kSecond, [&] {
    layout = readText(run.machine.screen(), 17, 1, 16) + "|" + readText(run.machine.screen(), 24, 6, 18);
    rowZero = static_cast<std::int16_t>(run.machine.screen().pixel(440, 42));
  });
  run.host.pressAt(16 * kSecond, "q");  // its click waits for the carol notes still queued
  run.host.pressAt(60 * kSecond, "x");
  EXPECT_EQ(run.go(), 0);
  EXPECT_EQ(show, "Isn't it beautiful?");
  EXPECT_EQ(layout, "(C)  Clear layou|Tree Layout Design");
  EXPECT_EQ(rowZero, 2);  // a fresh outline: the first pass wrote row 0 again
  EXPECT_EQ(readText(run.machine.screen(), 1, 1, 28), "Thank you for using Brindell");
  std::vector<std::string> music;
  for (const auto& p : run.host.played())
    if (p.music != "mfl24o2 c o3c") music.push_back(p.music);
  // The segment that played at Start over ended it: nothing followed.
  EXPECT_EQ(music, (std::vector<std::string>{"mbo0c64o1c64o2c64", std::string(kCarolSegments[0])}));
}

TEST(ProgramFrame, TitleScreenShowsItsTextsAndTakesItsTime) {
  WholeRun run;
  std::map<int, std::string> seen;
  for (int t : {2, 3, 5, 8}) {
    run.host.at(t * kSecond + 500'000, [&, t] {
      const Screen& s = run.machine.screen();
      seen[t] = readText(s, 12, 27, 19) + "|" + readText(s, 11, 25, 8) + "|" + readText(s, 13, 32, 9);
    });
  }
  std::string layoutAt9;
  run.host.at(9 * kSecond + 200'000, [&] { layoutAt9 = readText(run.machine.screen(), 24, 6, 18); });
  run.go();
  // Starting exactly on a second: calibration waits one second and counts the next.
  EXPECT_EQ(seen[2], "Halvane presents...|        |         ");
  EXPECT_EQ(seen[3], "                   |        |         ");
  EXPECT_EQ(seen[5], "                   |Brindell|by Merrin");
  EXPECT_EQ(seen[8], "                   |        |         ");
  EXPECT_EQ(layoutAt9, "Tree Layout Design");
  EXPECT_EQ(run.machine.screen().pixel(160, 112), 0);
}

TEST(ProgramFrame, AKeyDuringTheTitleShortensItsWaitAndIsTheFirstStagesFirstKey) {
  WholeRun run;
  run.host.pressAt(4 * kSecond + 500'000, "q");  // during the four-second wait
  run.host.pressAt(12 * kSecond, "x");
  std::string at6;
  run.host.at(6 * kSecond, [&] { at6 = readText(run.machine.screen(), 1, 1, 28); });
  EXPECT_EQ(run.go(), 0);
  EXPECT_EQ(at6, "Thank you for using Brindell");  // 4.5 + 1 s: the title was over, q quit
}

TEST(ProgramFrame, AKeyDuringTheClosingWaitAlsoEndsTheFinalWait) {
  WholeRun run;
  run.host.pressAt(10 * kSecond, "q");
  run.host.pressAt(11 * kSecond, "x");
  EXPECT_EQ(run.go(), 0);
  EXPECT_NEAR(static_cast<double>(run.machine.elapsed()), 11 * kSecond, 2000);
}

TEST(ProgramFrame, F1IsUntrappedDuringTheTitleAndTogglesTheSoundAfterIt) {
  WholeRun run;
  run.host.pressAt(3 * kSecond, kF1);  // title: goes into the key buffer
  run.host.pressAt(10 * kSecond, "4");
  run.host.pressAt(11 * kSecond, kF1);  // now trapped: sound off
  run.host.pressAt(12 * kSecond, "4");
  run.host.pressAt(13 * kSecond, "c");  // no click while the sound is off
  run.host.pressAt(14 * kSecond, kF1);  // on again
  run.host.pressAt(15 * kSecond, "c");
  run.host.pressAt(16 * kSecond, "q");
  run.host.pressAt(21 * kSecond, "x");
  EXPECT_EQ(run.go(), 0);
  int clicks = 0;
  for (const auto& p : run.host.played()) clicks += p.music == "mfl24o2 c o3c";
  EXPECT_EQ(clicks, 2);  // the C at 15 s and the Q
}

TEST(ProgramFrame, WithoutTheDataFileTheTwoLinesGoToTheTerminalAndNoWindowOpens) {
  WholeRun run(false);
  EXPECT_EQ(run.go(), 1);
  EXPECT_EQ(run.host.terminalText(), kMissingData);
  EXPECT_EQ(run.host.displays(), std::vector<Display>{Display::Text});
}

TEST(Calibration, CountsTheClockReadsOfOneWholeSecond) {
  Rig r;
  calibrateDelay(r.program);
  EXPECT_NEAR(r.state().loopsPerSecond, 1e6 / Machine::kSliceMicros, 1);
}

// Every data file that is not a whole picture bank gets the missing-file
// message and status 1, never a stop with an error report later on.
TEST(ProgramFrame, BadDataFilesGetTheMissingFileMessage) {
  auto bytes = [](std::size_t length, std::size_t payload) {
    std::vector<char> b = {'\xFD', 0, 0, 0, 0, static_cast<char>(length & 0xff), static_cast<char>(length >> 8)};
    b.resize(7 + payload, 1);
    return b;
  };
  const std::size_t pictures = (catalogue::kLastPictureWord + 1) * 2;
  struct Case {
    const char* what;
    std::vector<char> content;
  } cases[] = {
      {"empty", {}},
      {"3 bytes", {'\xFD', 0, 0}},
      {"a header alone", bytes(0, 0)},
      {"a length field beyond the bank", bytes(catalogue::kBankBytes + 2, catalogue::kBankBytes + 2)},
      {"a payload that ends before its length field", bytes(pictures, pictures - 1)},
      {"a payload short of the last picture", bytes(pictures - 2, pictures - 2)},
  };
  for (const auto& c : cases) {
    WholeRun run(false);
    std::ofstream(run.dir / "BRINDELL.DAT", std::ios::binary)
        .write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    EXPECT_EQ(run.go(), 1) << c.what;
    EXPECT_EQ(run.host.terminalText(), kMissingData) << c.what;
  }
  {
    WholeRun run(false);
    fs::create_directory(run.dir / "BRINDELL.DAT");
    EXPECT_EQ(run.go(), 1) << "a folder of that name";
    EXPECT_EQ(run.host.terminalText(), kMissingData);
  }
#if BRINDELL_POSIX
  {
    WholeRun run(false);
    ASSERT_EQ(::mkfifo((run.dir / "BRINDELL.DAT").c_str(), 0600), 0);
    EXPECT_EQ(run.go(), 1) << "a FIFO would block for ever";
    EXPECT_EQ(run.host.terminalText(), kMissingData);
  }
#endif
}

// Of names that differ only in case, a regular file comes before a folder
// and the exact name before the others, whatever order the folder lists.
#if BRINDELL_POSIX
TEST(ProgramFrame, TheDataFileIsFoundWhateverItsCaseAndNeverAFolderBeforeIt) {
  for (const char* folder : {"brindell.dat", "BRINDELL.DAT", "Brindell.Dat"}) {
    WholeRun run(false);
    fs::create_directory(run.dir / folder);
    fs::copy_file(kDataFile, run.dir / (std::string(folder) == "Brindell.Dat" ? "BRINDELL.DAT" : "bRINDELL.dAT"));
    run.host.pressAt(10 * kSecond, "q");
    run.host.pressAt(20 * kSecond, "x");
    EXPECT_EQ(run.go(), 0) << folder;
  }
  WholeRun run(false);
  std::ofstream(run.dir / "Brindell.dat") << "not a bank";
  fs::copy_file(kDataFile, run.dir / "brindell.dat");  // the exact name the program opens
  run.host.pressAt(10 * kSecond, "q");
  run.host.pressAt(20 * kSecond, "x");
  EXPECT_EQ(run.go(), 0);
}
#else
BRINDELL_POSIX_ONLY(TEST, ProgramFrame, TheDataFileIsFoundWhateverItsCaseAndNeverAFolderBeforeIt,
                    "a file system that tells case apart")
#endif

TEST(ErrorTrap, AnUnexpectedFailureReportsItsNumberAndWaitsForAKey) {
  Rig r;
  r.program.where = "LayoutStage";
  r.host.pressAt(3 * kSecond, "k");
  int status = -1;
  try {
    r.machine.put(639, 0, r.state().ImageBank, 4276, PutMode::Replace);
  } catch (const ProgramEnd& end) { status = end.status; }
  EXPECT_EQ(status, 1);
  EXPECT_GE(r.machine.elapsed(), 3 * kSecond);
  EXPECT_EQ(r.text(1, 1, 11), "UNERROR  5 ");
  EXPECT_EQ(r.text(2, 1, 27), "STOP in Brindell, LayoutSta");
  EXPECT_EQ(r.text(3, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(r.host.errorText(), "UNERROR  5 \nSTOP in Brindell, LayoutStage\n");
}

TEST(ErrorTrap, ExpectedFailuresPassSilentlyAndSuccessLeavesTheFlagSet) {
  Rig r;
  r.state().errorExpected = 1;
  r.machine.bload(kDataFile.string(), r.state().ImageBank, 0);  // succeeds
  EXPECT_EQ(r.state().errorExpected, 1);
  r.machine.put(639, 0, r.state().ImageBank, 4276, PutMode::Replace);  // passed over
  EXPECT_EQ(r.state().errorExpected, 0);
  EXPECT_EQ(r.text(1, 1, 7), "       ");
  EXPECT_EQ(r.host.errorText(), "");
}

TEST(ErrorTrap, F1TwiceRestoresTheSound) {
  Rig r;
  r.machine.setF1Trap(Trap::On);
  r.press(kF1);
  r.type("x");
  r.run([](Program& p) {
    while (p.machine.inkey() != "x") {}
  });
  EXPECT_EQ(r.state().soundOff, 1);
  EXPECT_TRUE(r.host.soundOffShown()) << "the window shows the sound is off";
  r.press(kF1);
  r.type("y");
  r.run([](Program& p) {
    while (p.machine.inkey() != "y") {}
  });
  EXPECT_EQ(r.state().soundOff, 0);
  EXPECT_FALSE(r.host.soundOffShown());
}

}  // namespace
}  // namespace brindell::testing
