#include <gtest/gtest.h>
#include <png.h>

#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "machine/palette.h"
#include "replay/replay.h"
#include "session/script.h"
#if BRINDELL_POSIX
#include "support/file_size_limit.h"
#endif
#include "support/replay_run.h"
#include "support/rig.h"
#include "support/shot_reader.h"

namespace brindell::testing {
namespace {

using Kind = ScriptEvent::Kind;

// The whole timeline at once; nullopt and `error` filled for a malformed script.
std::optional<std::vector<ScriptEvent>> parseScript(ScriptReader reader, ScriptError& error) {
  std::vector<ScriptEvent> events;
  for (ScriptEvent e; reader.next(e);) events.push_back(std::move(e));
  if (reader.error()) {
    error = *reader.error();
    return std::nullopt;
  }
  return events;
}
std::optional<std::vector<ScriptEvent>> parseScript(std::string_view text, ScriptError& error) {
  return parseScript(ScriptReader(text), error);
}

// Hands the text over a byte at a time, so that every token straddles pieces.
ScriptSource byteAtATime(std::string_view text) {
  return [text, at = std::size_t{0}](char* buffer, std::size_t size) mutable -> std::size_t {
    if (at == text.size() || size == 0) return 0;
    buffer[0] = text[at++];
    return 1;
  };
}

TEST(ReplayScript, EveryTokenKindLandsOnTheTimeline) {
  ScriptError error;
  const auto events = parseScript(
      "\"a\\\"\\\\\"   # three keys: a, a quote, a backslash\n"
      "<Enter> <Esc> <Backspace> <Tab> <F1> <F12> <Up> <Down> <Left> <Right>\n"
      "<Home> <End> <PgUp> <PgDn> <Ins> <Del>\n"
      "wait 500 gap 20 \"x\" shot one.png \"y\"\n",
      error);
  ASSERT_TRUE(events) << error.line << ": " << error.message;
  const std::vector<ScriptEvent> expected = {
      {Kind::Key, 0, "a"},
      {Kind::Key, 100'000, "\""},
      {Kind::Key, 200'000, "\\"},
      {Kind::Key, 300'000, "\r"},
      {Kind::Key, 400'000, "\x1b"},
      {Kind::Key, 500'000, "\b"},
      {Kind::Key, 600'000, "\t"},
      {Kind::Key, 700'000, extendedKey(59)},
      {Kind::Key, 800'000, extendedKey(134)},
      {Kind::Key, 900'000, extendedKey(72)},
      {Kind::Key, 1'000'000, extendedKey(80)},
      {Kind::Key, 1'100'000, extendedKey(75)},
      {Kind::Key, 1'200'000, extendedKey(77)},
      {Kind::Key, 1'300'000, extendedKey(71)},
      {Kind::Key, 1'400'000, extendedKey(79)},
      {Kind::Key, 1'500'000, extendedKey(73)},
      {Kind::Key, 1'600'000, extendedKey(81)},
      {Kind::Key, 1'700'000, extendedKey(82)},
      {Kind::Key, 1'800'000, extendedKey(83)},
      {Kind::Key, 2'400'000, "x"},  // 1.9 s + the wait
      {Kind::Shot, 2'420'000, "one.png"},
      {Kind::Key, 2'420'000, "y"},
      {Kind::End, 2'440'000, ""},
  };
  ASSERT_EQ(events->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*events)[i].kind, expected[i].kind) << i;
    EXPECT_EQ((*events)[i].at, expected[i].at) << i;
    EXPECT_EQ((*events)[i].value, expected[i].value) << i;
  }
}

TEST(ReplayScript, AScriptOfAWholeDayIsTakenAndLongLinesReadInLinearTime) {
  ScriptError error;
  const auto day = parseScript("wait 86399900 \"a\"", error);
  ASSERT_TRUE(day) << error.message;
  EXPECT_EQ(day->back().at, kLongestWaitMs * 1000);
  // Two million keys and numbers on one line: quadratic reading would take minutes.
  std::string line;
  for (int i = 0; i < 200'000; ++i) line += "gap 1 \"abcdefghij\" ";
  const auto events = parseScript(line, error);
  ASSERT_TRUE(events) << error.message;
  EXPECT_EQ(events->size(), 2'000'001u);
}

TEST(ReplayScript, MalformedScriptsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
  } cases[] = {
      {"\"abc", 1},
      {"\"ok\"\n<Nope>", 2},
      {"\n\nwait soon", 3},
      {"gap -5", 1},
      {"jump", 1},
      {"\"a\\n\"", 1},
      {"shot", 1},
      {"<Enter", 1},
      // An unclosed '<' is refused on its own line, not matched with a later '>'.
      {"\"a\" <Enter\n<Esc>", 1},
      // Every wait and gap stays within a virtual day, the script as a whole
      // within a virtual year.
      {"wait 9223372036854775807", 1},
      {"wait 99999999999", 1},
      {"\ngap 86400001", 2},
      {"at 31622400001", 1},
      {"at 31622400000 \"a\"", 1},
      {"at 31622399000 gap 86400000 \"ab\"", 1},
      {"at 5.-12", 1},
      // A byte by its code: two hex digits.
      {"\"\\x\"", 1},
      {"\"\\x4\"", 1},
      {"\"\\xg1\"", 1},
  };
  for (const auto& c : cases) {
    ScriptError error;
    EXPECT_FALSE(parseScript(c.script, error)) << c.script;
    EXPECT_EQ(error.line, c.line) << c.script;
    EXPECT_FALSE(error.message.empty()) << c.script;
  }
}

TEST(ReplayScript, ASourceReadPieceByPieceGivesWhatTheWholeTextGives) {
  for (const std::string_view script : {
           "\"a\\\"\\\\\" <Enter><Esc> # a comment\nwait 500 gap 20 \"x\" shot one.png \"y\"\n",
           "\"\"\"\"<F12>\"\"",
           "\"abc",
           "\"ok\"\n<Nope>",
           "\n\nwait soon",
           "\"a\\n\"",
           "\"a\" <Enter\n<Esc>",
           "wait 86400000 \"a\"",
       }) {
    ScriptError whole{}, pieces{};
    const auto a = parseScript(script, whole), b = parseScript(ScriptReader(byteAtATime(script)), pieces);
    ASSERT_EQ(a.has_value(), b.has_value()) << script;
    if (!a) {
      EXPECT_EQ(whole.line, pieces.line) << script;
      EXPECT_EQ(whole.message, pieces.message) << script;
      continue;
    }
    ASSERT_EQ(a->size(), b->size()) << script;
    for (std::size_t i = 0; i < a->size(); ++i) {
      EXPECT_EQ((*a)[i].kind, (*b)[i].kind) << script << " " << i;
      EXPECT_EQ((*a)[i].at, (*b)[i].at) << script << " " << i;
      EXPECT_EQ((*a)[i].value, (*b)[i].value) << script << " " << i;
    }
  }
}

TEST(ReplayScript, AnyNumberOfTokensNeedsNoDeeperStack) {
  // Two million empty quoted texts: a reader that called itself for each
  // token would overflow the stack long before the key at the end.
  std::string script;
  for (int i = 0; i < 2'000'000; ++i) script += "\"\"";
  script += "\"a\"";
  ScriptError error;
  const auto events = parseScript(script, error);
  ASSERT_TRUE(events) << error.message;
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ(events->front().value, "a");
}

TEST(ReplayScript, AWordOrKeyNameIsCappedSoASourceWithoutEndStops) {
  // /dev/zero: NULs for ever, one word that never ends.
  std::size_t given = 0;
  ScriptReader zeros([&given](char* buffer, std::size_t size) {
    std::fill_n(buffer, size, '\0');
    given += size;
    return size;
  });
  ScriptEvent e;
  EXPECT_FALSE(zeros.next(e));
  ASSERT_TRUE(zeros.error());
  EXPECT_EQ(zeros.error()->line, 1);
  EXPECT_EQ(zeros.error()->message, "a word or key name is longer than 4096 characters");
  EXPECT_LE(given, 1u << 20);

  const std::string longest(kLongestToken, 'f'), tooLong(kLongestToken + 1, 'f');
  ScriptError error;
  const auto shot = parseScript("shot " + longest, error);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->front().value, longest);
  for (const std::string& script : {"shot " + tooLong, tooLong, "<" + tooLong + ">", "\"a\"\n<" + tooLong}) {
    EXPECT_FALSE(parseScript(script, error)) << script.substr(0, 8);
    EXPECT_EQ(error.message, "a word or key name is longer than 4096 characters") << script.substr(0, 8);
  }
}

TEST(Replay, AShotOfTheTitleScreenHoldsItsColourNumbers) {
  ReplayRun run;
  run.options.shot = run.dir / "end.png";
  run.options.afterMicros = 0;
  const fs::path title = run.dir / "title.png";
  run.options.shots = run.dir;
  EXPECT_EQ(run.go("wait 5000 shot title.png"), 0);
  const auto px = readShot(title);
  ASSERT_EQ(px.size(), 640u * 350u);
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(160, 112), 2);
  EXPECT_EQ(at(162, 114), 10);
  int red = 0, green = 0;
  for (int y = 140; y < 154; ++y)
    for (int x = 192; x < 256; ++x) (at(x, y) == 4 ? red : at(x, y) == 2 ? green : red) += at(x, y) != 0;
  EXPECT_GT(red, 0);  // the name's first letter
  EXPECT_GT(green, red);
  EXPECT_EQ(readShot(run.dir / "end.png").size(), 640u * 350u);
  EXPECT_NE(run.trace().find(" stopped\n"), std::string::npos);
}

TEST(Replay, APinnedFreeSpaceMakesListingPicturesRepeatable) {
  // The save dialog lists the folder, whose one layout file fills a row;
  // the free space is on the row below (y 112 to 125).
  auto shot = [](std::optional<std::uintmax_t> free) {
    ReplayRun run;
    std::ofstream(run.dir / "FIR.TRE") << "x";
    run.options.freeBytes = free;
    run.options.shot = run.dir / "dialog.png";
    run.options.afterMicros = 0;
    run.go("wait 9500 \"s\" wait 500");
    const auto px = readShot(run.dir / "dialog.png");
    return std::vector<int>(px.begin() + 112 * 640, px.begin() + 126 * 640);
  };
  const auto once = shot(1457664);
  EXPECT_EQ(shot(1457664), once);
  EXPECT_NE(shot(720), once);
  EXPECT_TRUE(std::any_of(once.begin(), once.end(), [](int c) { return c == 8; }));
}

TEST(Replay, ScaledShotsAreTheWindowsSharp4by3Picture) {
  ReplayRun run;
  run.options.scale = 2;
  run.options.afterMicros = 0;
  const fs::path title = run.dir / "title.png";
  run.options.shots = run.dir;
  EXPECT_EQ(run.go("wait 5000 shot title.png"), 0);
  const auto px = readShot(title);
  ASSERT_EQ(px.size(), 1280u * 960u);
  // Sharp: almost every pixel is one of the 16 colours, only edges mixed;
  // and the frame's green line (y = 112) lands where 4:3 puts it.
  const auto exact = std::count_if(px.begin(), px.end(), [](int c) { return c >= 0; });
  EXPECT_GT(static_cast<double>(exact) / static_cast<double>(px.size()), 0.97);
  EXPECT_EQ(px[static_cast<std::size_t>(112 * 960 / 350 + 1) * 1280 + 640], 2);
}

TEST(Replay, TheProgramsOwnStatusAndTraceComeBack) {
  ReplayRun run;
  EXPECT_EQ(run.go("wait 10000 \"q\" wait 1000 \"x\""), 0);
  const std::string trace = run.trace();
  EXPECT_NE(trace.find(" play \"mfl24o2 c o3c\"\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" end 0\n"), std::string::npos) << trace;

  ReplayRun missing;
  fs::remove(missing.dir / "BRINDELL.DAT");
  EXPECT_EQ(missing.go(""), 1);
  EXPECT_EQ(missing.out.str(), "File BRINDELL.DAT required for execution.\nIt is not in the current directory.\n");

  ReplayRun bad;
  EXPECT_EQ(bad.go("\"q\"\nwiat 5"), 2);
  EXPECT_EQ(bad.errors.str(), "script:2: unknown token 'wiat'\n");
}

// --wav: what the speaker played, 48 kHz mono 16-bit from the machine's
// start, each note where the trace puts it and at its pitch.
TEST(Replay, TheWavHoldsTheNotesAtTheirTimesAndPitches) {
  ReplayRun run;
  run.options.wav = run.dir / "sound.wav";
  EXPECT_EQ(run.go("wait 10000 \"q\" wait 1000 \"x\""), 0);  // Q's click: c then o3c
  std::ifstream in(*run.options.wav, std::ios::binary);
  const std::string wav{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(wav.size(), 44u);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(
        static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8 |
        static_cast<unsigned char>(wav[at + 2]) << 16 | static_cast<unsigned char>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(20) & 0xffff, 1u);  // PCM
  EXPECT_EQ(u32(22) & 0xffff, 1u);  // mono
  EXPECT_EQ(u32(24), 48'000u);
  EXPECT_EQ(u32(34) & 0xffff, 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  ASSERT_EQ(u32(40), wav.size() - 44);
  std::vector<int> samples;
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
    samples.push_back(
        static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) | static_cast<unsigned char>(wav[i + 1]) << 8));
  const std::string text = run.trace();
  const long endMs = std::atol(text.c_str() + text.rfind('\n', text.size() - 2) + 1);
  EXPECT_NEAR(static_cast<double>(samples.size()), 48.0 * static_cast<double>(endMs), 48.0);  // the whole run

  // The trace's tones, in milliseconds: every sounding one is where its samples are.
  std::istringstream trace(text);
  std::string line;
  int tones = 0;
  while (std::getline(trace, line)) {
    long ms = 0;
    int hz = 0;
    double length = 0;
    if (std::sscanf(line.c_str(), "%ld tone %d %lf", &ms, &hz, &length) != 3) continue;
    ++tones;
    const auto from = static_cast<std::size_t>((static_cast<double>(ms) + 1) * 48),
               to = from + static_cast<std::size_t>((length - 2) * 48);
    ASSERT_LT(to, samples.size());
    EXPECT_EQ(samples[from - 49], 0) << "silent before the note at " << ms;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    const double measured = crossings / 2.0 / (static_cast<double>(to - from) / 48'000.0);
    EXPECT_NEAR(measured, hz, hz * 0.03) << line;
  }
  EXPECT_EQ(tones, 2);
}

[[maybe_unused]] std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

[[maybe_unused]] std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Hostile journals and scripts, each refused with the line that is wrong,
// or bounded: nothing in them makes the replay do more than replay.
TEST(Replay, HostileJournalsAreRefusedAtTheirLine) {
  const std::string head = "# brindell journal 2 brindell 0\nstart 0\n";
  std::string manyNames = head + "at 100\nlist 0 0 \"/\"";
  for (std::size_t i = 0; i <= kMostListed; ++i) manyNames += " \"\"";
  struct Case {
    std::string text;
    int status;
    int line;  // 0: no line named
  } cases[] = {
      {head + "start 0\n", 2, 3},
      {head + "at 5.-12\n", 2, 3},
      {head + "at 31622400001\n", 2, 3},
      {head + "at 100\n\"a\\xZZ\"\n", 2, 4},
      {manyNames + "\n", 2, 4},
      {"# brindell journal 9 brindell 0\nstart 0\n", 2, 1},
      {"wait 100 load 0 00\n", 2, 1},  // a key script holds no results
      {"wait 100\ncheck 00000000 done\n", 2, 2},
      {head + "at 100\n\"4\"\nat 200\ncheck 00000000 done\n", 2, 6},  // a check that does not hold
      {head + "at 100\n\"4\"\nat 20", 0, 0},                          // cut: replayed to the line before
  };
  for (const Case& c : cases) {
    ReplayRun run{false};
    run.options.afterMicros = 0;
    run.options.scriptName = "j";
    EXPECT_EQ(run.go(c.text), c.status) << c.text.substr(0, 80) << "\n" << run.errors.str();
    const std::string said = run.errors.str(), line = std::to_string(c.line);
    if (c.line > 0) {
      EXPECT_TRUE(said.find("j:" + line + ": ") != std::string::npos || said.ends_with("at line " + line + "\n"))
          << said;
    }
  }
}

// A shared script or journal writes only where the person running it said:
// a shot within the folder shots go to, never out of it by a name or a link;
// a journal's shots only with --shots.
#if BRINDELL_POSIX
TEST(Replay, ShotsAreWrittenOnlyWithinTheirFolder) {
  const fs::path outside = freshFolder("brindell-outside");
  std::ofstream(outside / "profile") << "mine";
  struct Case {
    std::string script;
    int status;
  } cases[] = {
      {"wait 100 shot " + (outside / "profile").string(), 2},
      {"wait 100 shot ../profile", 2},
      {"wait 100 shot pics/../../profile", 2},
      {"wait 100 shot out.png", 1},        // a link to a file outside
      {"wait 100 shot gone.png", 1},       // a link to a name outside not yet taken
      {"wait 100 shot away/tree.png", 1},  // a folder that is a link out
      {"# brindell journal 2 brindell 0\nstart 0\nat 100\nshot profile\n", 0},
  };
  for (const Case& c : cases) {
    ReplayRun run{false};
    run.options.afterMicros = 0;
    fs::create_symlink(outside / "profile", run.dir / "out.png");
    fs::create_symlink(outside / "gone.png", run.dir / "gone.png");
    fs::create_symlink(outside, run.dir / "away");
    // A script's shots count from the current folder.
    const fs::path before = fs::current_path();
    fs::current_path(run.dir);
    EXPECT_EQ(run.go(c.script), c.status) << c.script << "\n" << run.errors.str();
    fs::current_path(before);
  }
  EXPECT_EQ(entries(outside), std::vector<std::string>{"profile"});
  std::ifstream in(outside / "profile");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  fs::remove_all(outside);
}
#else
BRINDELL_POSIX_ONLY(TEST, Replay, ShotsAreWrittenOnlyWithinTheirFolder, "links")
#endif

// Every output is checked once its last byte is written and closed: a
// failure is one line and a failed run, and leaves no file behind.
TEST(Replay, AnOutputThatCannotBeWrittenIsSaidAndFailsTheRun) {
#if BRINDELL_POSIX
  {
    ReplayRun run;
    run.options.trace = "/dev/full";
    EXPECT_EQ(run.go("wait 100"), 1);
    EXPECT_EQ(run.errors.str(), "brindell-replay: cannot write /dev/full: No space left on device\n");
  }
  {
    ReplayRun run;
    run.options.shot = "/dev/full";
    EXPECT_EQ(run.go("wait 100"), 1);
    EXPECT_EQ(run.errors.str(), "brindell-replay: cannot write /dev/full\n");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  {
    // Every output that fails at the end is said, in the order they are made.
    ReplayRun run;
    run.options.trace = "/dev/full";
    run.options.shot = "/dev/full";
    EXPECT_EQ(run.go("wait 100"), 1);
    EXPECT_EQ(run.errors.str(),
              "brindell-replay: cannot write /dev/full\n"
              "brindell-replay: cannot write /dev/full: No space left on device\n");
  }
#endif
  {
    // Of outputs that cannot be opened, the first is said and the run does not start.
    ReplayRun run;
    run.options.trace = run.dir / "no" / "trace.txt";
    run.options.wav = run.dir / "no" / "sound.wav";
    EXPECT_EQ(run.go("wait 100"), 1);
    EXPECT_EQ(run.errors.str(),
              "brindell-replay: cannot write " + run.options.wav->string() + ": No such file or directory\n");
  }
  {
    ReplayRun run;
    run.options.trace = run.dir / "no" / "trace.txt";
    EXPECT_EQ(run.go("wait 100"), 1);
    EXPECT_EQ(run.errors.str(),
              "brindell-replay: cannot write " + run.options.trace->string() + ": No such file or directory\n");
  }
#if BRINDELL_POSIX
  {
    // The disk fills two seconds into the sound: no file at all, not a short one.
    ReplayRun run;
    run.options.trace.reset();
    run.options.wav = run.dir / "sound.wav";
    {
      const FileSizeLimit limit(100'000);
      EXPECT_EQ(run.go("wait 2000"), 1);
    }
    EXPECT_EQ(run.errors.str(), "brindell-replay: cannot write " + run.options.wav->string() + ": File too large\n");
    EXPECT_EQ(entries(run.dir), std::vector<std::string>{"BRINDELL.DAT"});
  }
#endif
}

// A path that is not a regular file is written into as it is; a file is
// replaced whole and keeps its permission bits.
#if BRINDELL_POSIX
TEST(Replay, AShotIntoAPipeGoesThroughItAndAShotOverAFileReplacesIt) {
  ReplayRun run;
  run.options.afterMicros = 0;
  const fs::path pipe = run.dir / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::string heard;
  std::thread listener([&] { heard = contents(pipe); });
  run.options.shot = pipe;
  const fs::path old = run.dir / "old.png";
  std::ofstream(old) << "x";
  fs::permissions(old, fs::perms(0600));
  run.options.shots = run.dir;
  EXPECT_EQ(run.go("wait 100 shot old.png"), 0) << run.errors.str();
  listener.join();
  EXPECT_EQ(heard.substr(0, 4), "\x89PNG");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(readShot(old).size(), 640u * 350u);
  EXPECT_EQ(fs::status(old).permissions(), fs::perms(0600));
  EXPECT_EQ(entries(run.dir), (std::vector<std::string>{"BRINDELL.DAT", "old.png", "pipe.png", "trace.txt"}));
}
#else
BRINDELL_POSIX_ONLY(TEST, Replay, AShotIntoAPipeGoesThroughItAndAShotOverAFileReplacesIt, "named pipes and modes")
#endif

[[maybe_unused]] std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// Counts the samples a run makes, holding none of them.
struct SampleCount final : ReplayRecorder {
  bool begin(std::int64_t, std::ostream&) override { return true; }
  void screen(const Screen&, std::int64_t) override {}
  void sound(std::span<const std::int16_t> samples) override { made += samples.size(); }
  void stopped(std::int64_t) override {}
  std::uint64_t made = 0;
};

// The samples go out as they are made: a long run holds no more memory than
// a short one. A run that may last longer than the 32-bit sizes of a WAV
// file can say is refused before it starts.
TEST(Replay, TheWavIsStreamedAndARunTooLongForItIsRefused) {
  {
    ReplayRun day;
    day.options.wav = day.dir / "day.wav";
    EXPECT_EQ(day.go("wait 86400000"), 2);
    EXPECT_EQ(day.errors.str(),
              "brindell-replay: --wav: the run may last 24:00:06, longer than the 12:25:39 a WAV file can hold\n");
    EXPECT_FALSE(fs::exists(*day.options.wav));
  }
#if !BRINDELL_POSIX
  GTEST_SKIP() << "POSIX only: the peak memory is getrusage's";
#else
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memory is not measured under the address sanitizer";
#endif
  auto peakKb = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  {
    // 20 virtual minutes, 115 MB of samples, through the WAV writer into a
    // device that keeps none of them: the peak grows by far less.
    ReplayRun run;
    SampleCount count;
    run.options.trace.reset();
    run.options.recorder = &count;
    run.options.wav = "/dev/null";
    run.options.afterMicros = 0;
    const long before = peakKb();
    EXPECT_EQ(run.go("wait 1200000"), 0) << run.errors.str();
    EXPECT_LT(peakKb() - before, 50 * 1024);
    EXPECT_NEAR(static_cast<double>(count.made), 48'000.0 * 1200, 48'000.0);
  }
  // A file gets every sample made, and its sizes once they are all in.
  ReplayRun run;
  SampleCount count;
  run.options.trace.reset();
  run.options.recorder = &count;
  run.options.wav = run.dir / "short.wav";
  run.options.afterMicros = 0;
  EXPECT_EQ(run.go("wait 3000"), 0) << run.errors.str();
  EXPECT_NEAR(static_cast<double>(count.made), 48'000.0 * 3, 48'000.0);
  const std::uintmax_t size = fs::file_size(*run.options.wav);
  EXPECT_EQ(size, 44 + 2 * count.made);
  std::string head(44, '\0');
  std::ifstream(*run.options.wav, std::ios::binary).read(head.data(), 44);
  EXPECT_EQ(u32At(head, 4), size - 8);
  EXPECT_EQ(u32At(head, 40), size - 44);
#endif
}

// Each output is made on its own: asking for others beside it, or none,
// changes none of its bytes.
TEST(Replay, EachOutputIsTheSameWhateverOthersAreAskedFor) {
  const std::string script = "wait 3000 \"1\" wait 1500 \"q\" wait 1000 \"x\"";
  struct Asked {
    bool trace, wav, shot, recorder;
  };
  std::optional<std::string> trace, wav, shot;
  const auto same = [](std::optional<std::string>& first, const std::string& now, const char* what) {
    if (!first) first = now;
    EXPECT_TRUE(*first == now) << what << " changed with the outputs beside it";
  };
  for (const Asked& a : {Asked{true, false, false, false}, Asked{false, true, true, false},
                         Asked{true, true, true, true}, Asked{true, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << a.trace << a.wav << a.shot << a.recorder);
    ReplayRun run(a.trace);
    run.options.afterMicros = 1'000'000;
    if (a.wav) run.options.wav = run.dir / "sound.wav";
    if (a.shot) run.options.shot = run.dir / "last.png";
    SampleCount count;
    if (a.recorder) run.options.recorder = &count;
    EXPECT_EQ(run.go(script), 0) << run.errors.str();
    EXPECT_EQ(run.errors.str(), "");
    if (a.trace) same(trace, run.trace(), "the trace");
    if (a.wav) same(wav, contents(*run.options.wav), "the WAV");
    if (a.shot) same(shot, contents(*run.options.shot), "the shot");
    if (a.recorder && a.wav) { EXPECT_EQ(44 + 2 * count.made, wav->size()) << "the video hears what the WAV holds"; }
  }
  EXPECT_NE(trace->find(" tone "), std::string::npos) << "the run plays";
}

}  // namespace
}  // namespace brindell::testing
