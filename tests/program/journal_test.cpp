// The session journal: a session recorded as the window records it (the
// headless host standing in for the window) replays to the same picture,
// without the disk; a damaged journal is refused whole; undo and redo are
// replays of the journal without, and with again, its last key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host/common/journal.h"
#include "platform/host/common/script.h"
#include "platform/host/common/session_history.h"
#include "platform/host/common/session_host.h"
#include "replay.h"
#include "support/rig.h"
#include "support/shot_reader.h"

namespace brindell::testing {
namespace {

// A layout file whose rows 200..258 have half-width 30.
std::vector<unsigned char> firLayout() {
  std::vector<unsigned char> bytes = {0xFD, 0, 0, 0, 0, 0x06, 0x02};
  for (int row = 0; row < 259; ++row) {
    bytes.push_back(row >= 200 ? 30 : 0);
    bytes.push_back(0);
  }
  return bytes;
}

// A window session on the virtual clock, journaled as the window journals.
struct Session {
  fs::path dir = freshFolder();
  HeadlessHost live;
  SessionHost* host = nullptr;
  std::vector<std::string> journal;
  std::vector<std::uint8_t> screen;
  std::int64_t end = 0;
  std::optional<Rewind> undo, redo;

  Session() {
    fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
    std::ofstream(dir / "FIR.TRE", std::ios::binary).write(reinterpret_cast<const char*>(firLayout().data()), 525);
  }
  ~Session() { fs::remove_all(dir); }

  // Runs the keys from after the title, then asks for an undo and a redo
  // of what it did, as Ctrl+Z and Ctrl+Y would.
  void run(std::string_view keys, const std::function<void(SessionHost&)>& atEnd = {}) {
    live.pressAt(10'000'000, std::string(1, keys.front()));
    live.type(keys.substr(1), 150'000);
    live.stopAfter(1'000'000);
    std::string why;
    auto writer = JournalWriter::open(dir / "state", localTimeNow(), freshJournal(12 * 3600.0));
    ASSERT_TRUE(writer);
    SessionHost session(live, *parseJournal(freshJournal(12 * 3600.0), why), std::move(writer));
    host = &session;
    Machine machine(session, dir);
    machine.setInputs(&session);
    try {
      brindellMain(machine, {});
    } catch (const RunStopped&) {}
    end = session.lastMeeting();
    session.journal()->reached(end);
    journal = session.journal()->lines();
    const auto px = machine.screen().pixels();
    screen.assign(px.begin(), px.end());
    if (atEnd) atEnd(session);
  }

  static std::tm localTimeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
  }
};

std::string textOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The screen a journal replays to, as the replay tool draws it.
struct Replayed {
  int status = -1;
  std::string errors;
  std::vector<int> screen;
};
Replayed replayJournal(const fs::path& dir, const std::string& text) {
  ReplayOptions options;
  options.dir = dir;
  options.shot = dir / "replayed.png";
  options.afterMicros = 0;
  options.script = text;
  options.scriptName = "session.journal";
  std::ostringstream out, errors;
  Replayed r;
  r.status = replay(options, out, errors);
  r.errors = errors.str();
  if (r.status == 0) r.screen = readShot(*options.shot);
  return r;
}

std::vector<int> asInts(const std::vector<std::uint8_t>& px) { return {px.begin(), px.end()}; }

// L opens the load dialog, L loads FIR, X goes back; F ends the outline, R
// fills it with the texture.
constexpr std::string_view kLoadAndFill = "llfir\rxfr";

TEST(Journal, ASessionReplaysToItsPictureAfterItsLayoutFileHasGone) {
  Session s;
  s.run(kLoadAndFill);
  const std::string text = textOf(s.journal);
  EXPECT_TRUE(text.starts_with(std::string(kJournalHeader) + "\ngap 0\nstart 43200.000000\n")) << text;
  EXPECT_NE(text.find("\nload 0 " + std::string(800, '0') + "1e00"), std::string::npos) << "what the load read is kept";
  EXPECT_NE(text.find("\nlist 0 "), std::string::npos) << "and the dialog's listing";
  fs::remove(s.dir / "FIR.TRE");
  const Replayed r = replayJournal(s.dir, text);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.screen, asInts(s.screen));
  EXPECT_FALSE(fs::exists(s.dir / "FIR.TRE")) << "a replay never writes to the disk";
}

TEST(Journal, ADamagedJournalIsRefusedWithOneLine) {
  Session s;
  s.run(kLoadAndFill);
  const std::string text = textOf(s.journal);
  std::string noLoad = text;
  const std::size_t load = noLoad.find("\nload ");
  noLoad.erase(load, noLoad.find('\n', load + 1) - load);
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"cut short", text.substr(0, text.size() - 3), "cut short"},
      {"not a journal", text.substr(text.find('\n') + 1), ""},
      {"a result gone", noLoad, "does not replay"},
      {"a damaged line", text + "load 0 xyz\n", "load needs the bytes it read"},
  };
  for (const auto& c : cases) {
    const Replayed r = replayJournal(s.dir, c.text);
    if (std::string_view(c.what) == "not a journal") {
      // Without its header it is a plain key script, which goes to the disk.
      EXPECT_EQ(r.status, 0) << c.what;
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << c.what << ": " << r.errors;
    EXPECT_NE(r.errors.find(c.said), std::string::npos) << c.what << ": " << r.errors;
  }
}

// Lines of the journal that are keys (quoted or named).
std::vector<std::size_t> keyLines(const std::vector<std::string>& lines) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("\"") || lines[i].starts_with("<")) out.push_back(i);
  return out;
}

TEST(Journal, UndoTakesBackThePlacedLightAndRedoPutsItBack) {
  Session s;
  // After the fill: F, stand 1, F, star 2, F; a light red light moved up
  // and placed, moved down and placed; then a key the placing run ignores.
  const std::string keys = std::string(kLoadAndFill) + "f1f2fj8888p2222pz";
  SessionHistory history;
  s.run(keys, [&](SessionHost& session) { s.undo = history.step(session, -1); });
  ASSERT_TRUE(s.undo);
  // The undo's journal ends right before the last P, the ignored Z passed over.
  const auto keysAt = keyLines(s.journal);
  ASSERT_GE(keysAt.size(), 2u);
  const std::size_t lastP = keysAt[keysAt.size() - 2];
  EXPECT_EQ(s.journal[lastP], "\"p\"");
  EXPECT_EQ(s.undo->lines, std::vector<std::string>(s.journal.begin(), s.journal.begin() + lastP));
  EXPECT_EQ(s.undo->note, "Undone: P (place light)");
  // A P keeps the light where the cursor is: moved on from there, the
  // session shows two lights, the undone one only the first.
  const auto movedOn = [&](std::vector<std::string> lines) {
    lines.push_back("at " + std::to_string(s.end / 1000 + 500));
    for (int i = 0; i < 4; ++i) lines.push_back("\"6\"");
    const Replayed r = replayJournal(s.dir, textOf(lines));
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.screen;
  };
  const std::vector<int> twoLights = movedOn(s.journal), oneLight = movedOn(s.undo->lines);
  ASSERT_EQ(twoLights.size(), oneLight.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < twoLights.size(); ++i) differ += twoLights[i] != oneLight[i];
  EXPECT_GT(differ, 10u) << "a light's worth of pixels";
  EXPECT_LT(differ, 13u * 13u + 1) << "and no more";

  // The window starts again from the undo's journal; Ctrl+Y there gives the
  // whole session back.
  HeadlessHost live;
  live.stopAfter(0);
  std::string why;
  auto parsed = parseJournal(s.undo->lines, why);
  ASSERT_TRUE(parsed) << why;
  SessionHost again(live, std::move(*parsed), JournalWriter::open(s.dir / "state", {}, s.undo->lines));
  Machine machine(again, s.dir);
  machine.setInputs(&again);
  try {
    brindellMain(machine, {});
  } catch (const RunStopped&) {}
  // A screenshot after the undo, later than all the undo took, must not
  // stand in the redone journal's way.
  again.journal()->shot(s.end + 60'000'000, "brindell-late.png");
  const Rewind redo = history.step(again, +1);
  EXPECT_EQ(redo.note, "Redone: P");
  const Replayed redone = replayJournal(s.dir, textOf(redo.lines));
  ASSERT_EQ(redone.status, 0) << redone.errors;
  EXPECT_EQ(redone.screen, asInts(s.screen));
}

TEST(Journal, ItsLinesReadBackAsTheEventsTheyRecord) {
  const fs::path dir = freshFolder();
  std::tm start{};
  auto writer = JournalWriter::open(dir, start, freshJournal(3661.5));
  ASSERT_TRUE(writer);
  const std::vector<std::string> keys = {
      "a", "\"", "\\", "\r", "\x1b", extendedKey(59), extendedKey(76), std::string(1, '\x07')};
  std::int64_t at = 1'000'000;
  for (const std::string& k : keys) writer->key(at += 1000, k);
  writer->key(at, "b");  // two keys at one moment
  const FileResult results[] = {
      {FileResult::Op::Load, 0, {0xfd, 0, 0x7f}, {}, {}, 0},
      {FileResult::Op::Load, 53, {}, {}, {}, 0},
      {FileResult::Op::Save, 61, {}, {}, {}, 0},
      {FileResult::Op::List, 0, {}, "/home/a \"b\"", {{"FIR.TRE", false}, {"OLD", true}}, 1457664},
      {FileResult::Op::Folder, 0, {}, "/tmp/x", {}, 0},
      {FileResult::Op::Free, 0, {}, {}, {}, 99},
  };
  for (const FileResult& r : results) writer->file(at += 1234, r);
  writer->shot(at, "brindell-20261218-120000.png");
  std::ifstream in(writer->path());
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  writer.reset();
  fs::remove_all(dir);
  ASSERT_FALSE(journalFault(text)) << *journalFault(text);

  ScriptReader reader(text);
  std::vector<ScriptEvent> events;
  for (ScriptEvent e; reader.next(e);) events.push_back(e);
  ASSERT_FALSE(reader.error()) << reader.error()->message << " at line " << reader.error()->line;
  ASSERT_EQ(events.size(), 1 + keys.size() + 1 + std::size(results) + 1 + 1);
  EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Start);
  EXPECT_DOUBLE_EQ(events[0].timeOfDay, 3661.5);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(events[1 + i].kind, ScriptEvent::Kind::Key);
    EXPECT_EQ(events[1 + i].value, keys[i]) << i;
    EXPECT_EQ(events[1 + i].at, 1'000'000 + 1000 * static_cast<std::int64_t>(i + 1));
  }
  EXPECT_EQ(events[1 + keys.size()].value, "b");
  EXPECT_EQ(events[1 + keys.size()].at, events[keys.size()].at);
  for (std::size_t i = 0; i < std::size(results); ++i) {
    const ScriptEvent& e = events[2 + keys.size() + i];
    ASSERT_EQ(e.kind, ScriptEvent::Kind::File) << i;
    EXPECT_EQ(e.file.op, results[i].op) << i;
    EXPECT_EQ(e.file.error, results[i].error) << i;
    EXPECT_EQ(e.file.payload, results[i].payload) << i;
    EXPECT_EQ(e.file.folder, results[i].folder) << i;
    EXPECT_EQ(e.file.freeBytes, results[i].freeBytes) << i;
    ASSERT_EQ(e.file.entries.size(), results[i].entries.size()) << i;
    for (std::size_t k = 0; k < e.file.entries.size(); ++k) {
      EXPECT_EQ(e.file.entries[k].name, results[i].entries[k].name);
      EXPECT_EQ(e.file.entries[k].folder, results[i].entries[k].folder);
    }
  }
  EXPECT_EQ(events[events.size() - 2].kind, ScriptEvent::Kind::Shot);
  EXPECT_EQ(events[events.size() - 2].value, "brindell-20261218-120000.png");
}

// The web page keeps its journal itself: a journal with a sink hands it
// every line, the first ones included, as they are written, and parses back.
TEST(Journal, AJournalWithASinkHandsOverEachLineAsItIsWritten) {
  std::vector<std::string> handed;
  auto journal = JournalWriter::toSink([&](const std::string& line) { handed.push_back(line); }, freshJournal(43200));
  ASSERT_TRUE(journal);
  EXPECT_EQ(handed.size(), 3u);
  journal->key(1'500'250, "p");
  journal->key(1'500'250, std::string("\0H", 2));
  journal->file(2'000'000, FileResult{FileResult::Op::Free, 0, {}, {}, {}, 1234});
  journal->reached(2'500'000);
  EXPECT_EQ(handed, journal->lines());
  EXPECT_EQ(std::vector<std::string>(handed.begin() + 3, handed.end()),
            (std::vector<std::string>{"at 1500.250", "\"p\"", "<Up>", "at 2000", "free 0 1234", "at 2500"}));
  std::string why;
  const auto parsed = parseJournal(handed, why);
  ASSERT_TRUE(parsed) << why;
  ASSERT_EQ(parsed->events.size(), 3u);
  EXPECT_EQ(parsed->events[0].at, 1'500'250);
  EXPECT_EQ(parsed->end, 2'500'000);
}

}  // namespace
}  // namespace brindell::testing
