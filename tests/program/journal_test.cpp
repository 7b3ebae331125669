// The session engine and its journal: sessions run as the window runs them
// (the headless host standing in for the window) replay in the one player
// to the same screens, with and without their undos and redos; a journal
// cut or edited is refused or replayed to a prefix, the same everywhere;
// undo goes by what a person did; a tree is one journal.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "machine/host_relay.h"
#include "machine/program_end.h"
#include "machine/screen.h"
#include "replay/replay.h"
#include "session/history.h"
#include "session/journal.h"
#include "session/journal_store.h"
#include "session/player.h"
#include "session/session.h"
#include "support/file_size_limit.h"
#include "support/rig.h"
#include "support/session_rig.h"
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

// The window closed at a moment, as the window's close does: the screen it
// showed last is kept.
class ClosingHost final : public HostRelay {
 public:
  ClosingHost(Host& inner, std::int64_t closeAt) : HostRelay(inner), closeAt_(closeAt) {}
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    const std::int64_t t = meeting.at;
    if (t >= closeAt_) {
      if (screen_) last.assign(screen_->pixels().begin(), screen_->pixels().end());
      throw ProgramEnd{0};
    }
    HostRelay::pollInput(meeting, keys);
  }
  void present(const Screen& screen) override {
    screen_ = &screen;
    HostRelay::present(screen);
  }
  std::vector<int> last;

 private:
  std::int64_t closeAt_;
  const Screen* screen_ = nullptr;
};

struct Session {
  fs::path dir;
  HeadlessHost live;
  MemoryJournal store;
  ScriptedFront front{&live};
  std::vector<int> screen;  // as the window was closed
  std::int64_t lastAsk = 0;
  void ask(std::int64_t at, SessionRequest::Kind kind) {
    front.ask(at, kind);
    lastAsk = std::max(lastAsk, at);
  }
  int status = 0;
  MachineListener* files = nullptr;  // told of the files the program writes

  explicit Session(std::string_view name = "session") : dir(freshFolder(name)) {
    fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
    std::ofstream(dir / "FIR.TRE", std::ios::binary).write(reinterpret_cast<const char*>(firLayout().data()), 525);
    live.stopAfter(std::nullopt);
  }
  ~Session() { fs::remove_all(dir); }

  // Keys from after the title, `gap` apart, the first `pause` after the
  // key before.
  void keys(std::string_view keys, std::int64_t pause = 150'000, std::int64_t gap = 150'000) {
    live.pressAt(std::max<std::int64_t>(live.lastKeyTime() + pause, 14'000'000), std::string(1, keys.front()));
    live.type(keys.substr(1), gap);
  }
  std::int64_t last() const { return live.lastKeyTime(); }
  // The window closes a second after the last key or request.
  void run(Journal from = freshJournal(12 * 3600.0), bool newTree = true) {
    ClosingHost closing(live, std::max(live.lastKeyTime(), lastAsk) + 1'000'000);
    SessionSetup setup{dir, theProgram(), std::move(from), newTree, {}};
    setup.files = files;
    status = runSession(closing, front, store, std::move(setup));
    screen = closing.last;
  }
  bool noteSays(std::string_view text) const {
    return std::any_of(front.notes.begin(), front.notes.end(),
                       [&](const std::string& n) { return n.find(text) != n.npos; });
  }
};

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

int count(const std::string& text, std::string_view what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// L opens the load dialog, L loads FIR, X goes back; F ends the outline, R
// fills it with the texture.
constexpr std::string_view kLoadAndFill = "llfir\rxfr";

TEST(Journal, ASessionReplaysToItsPictureAfterItsLayoutFileHasGone) {
  Session s;
  s.keys(kLoadAndFill);
  s.run();
  const std::string text = s.store.text();
  EXPECT_TRUE(text.starts_with(journalHeader() + "\ngap 0\nstart 43200.000000\n")) << text;
  EXPECT_NE(text.find("\nload 0 " + std::string(800, '0') + "1e00"), std::string::npos) << "what the load read is kept";
  EXPECT_NE(text.find("\nlist 0 "), std::string::npos) << "and the dialog's listing";
  EXPECT_GE(count(text, "\ncheck "), 8) << "a check after each key that acted";
  fs::remove(s.dir / "FIR.TRE");
  const Replayed r = replayJournal(s.dir, text);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.screen, s.screen);
  EXPECT_FALSE(fs::exists(s.dir / "FIR.TRE")) << "a replay never writes to the disk";
}

// The page keeps each layout file the program saves: it hears of the save
// as it is made, and not again when an undo replays the session past it
// (the replay answers from the journal and never writes).
TEST(Journal, TheFilesListenerHearsOfASaveOnceThoughUndoReplaysIt) {
  struct Heard final : MachineListener {
    std::vector<fs::path> files;
    void fileWritten(const fs::path& file) override { files.push_back(file); }
  } heard;
  Session s;
  s.files = &heard;
  // S opens the save dialog, S saves as PINE, X goes back; then a stroke,
  // undone, and done again.
  s.keys("sspine\rx");
  s.keys("2222", 1'500'000);
  s.ask(s.last() + 500'000, SessionRequest::Kind::Undo);
  s.ask(s.last() + 1'000'000, SessionRequest::Kind::Redo);
  s.run();
  EXPECT_TRUE(s.noteSays("Undone: a stroke of the outline"));
  EXPECT_TRUE(s.noteSays("Redone"));
  ASSERT_EQ(heard.files.size(), 1u);
  EXPECT_EQ(heard.files[0].filename(), "PINE.TRE");
  EXPECT_TRUE(fs::equivalent(heard.files[0], s.dir / "PINE.TRE"));
}

// Random sessions, as a person might type: bursts, stalls, held keys,
// loads and saves, undos and redos now and then. Every undo and redo
// replays in the player (a divergence would start a new tree and say so),
// and the journal replays to the window's last screen with every check met.
TEST(Journal, RandomSessionsReplayAsTheyWereAndSoDoTheirUndosAndRedos) {
  const std::vector<std::string> keys = {"1", "2", "3", "4", "6", "7", "8", "9", "c", "d",  "f", "r", "l",
                                         "s", "x", "p", "j", "y", "2", "1", "a", "n", "\r", "8", "2", "6"};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    Session s;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::int64_t at = 13'000'000;
    for (int i = 0; i < 500; ++i) {
      const int kind = pick(20);
      at += kind == 0  ? 1'500'000 + pick(3'000'000)  // a stall
            : kind < 8 ? 30'000 + pick(40'000)        // a burst
                       : 150'000 + pick(400'000);
      const std::string& key = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
      const int repeats = kind == 1 ? 5 + pick(10) : 1;  // a held key
      for (int r = 0; r < repeats; ++r) s.live.pressAt(at += (r ? 33'000 : 0), key);
      if (kind == 2)
        for (char c : std::string_view("fir\r")) s.live.pressAt(at += 100'000, std::string(1, c));
      if (pick(25) == 0) s.ask(at + 50'000, pick(3) ? SessionRequest::Kind::Undo : SessionRequest::Kind::Redo);
      if (pick(40) == 0) s.front.shots.push_back("brindell-" + std::to_string(i) + ".png");
    }
    s.run();
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_FALSE(s.noteSays("could not continue")) << s.store.text();
    EXPECT_TRUE(s.noteSays("Undone")) << "the seed should undo something";
    const fs::path elsewhere = freshFolder("replay");
    fs::copy_file(kDataFile, elsewhere / "BRINDELL.DAT");
    const Replayed r = replayJournal(elsewhere, s.store.text());
    fs::remove_all(elsewhere);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.screen, s.screen);
  }
}

// A journal cut anywhere, as a crash or a full disk leaves it: the replay
// tool and a continue agree on each, refusing it or going on from its last
// whole line.
TEST(Journal, AJournalCutAnywhereIsRefusedOrReplayedAliveTheSameEverywhere) {
  Session s;
  s.keys(kLoadAndFill);
  s.run();
  const std::string text = s.store.text();
  int refused = 0, replayed = 0;
  for (std::size_t cut = text.find('\n') + 1; cut < text.size(); cut = text.find('\n', cut) + 1) {
    for (const std::size_t at : {cut, cut + 2}) {  // at a line's end, and within the next one
      const std::string part = text.substr(0, at);
      const Replayed r = replayJournal(s.dir, part);
      ASSERT_TRUE(r.status == 0 || r.status == 2) << r.errors;
      std::string why;
      auto journal = journalToContinue(part, why);
      HeadlessHost live;
      live.stopAfter(0);
      MemoryJournal store;
      ScriptedFront front;
      if (journal) runUntilStopped(live, front, store, {s.dir, theProgram(), std::move(*journal), false, {}});
      const bool continued = journal && std::none_of(front.notes.begin(), front.notes.end(), [](const std::string& n) {
                               return n.starts_with("could not continue");
                             });
      EXPECT_EQ(r.status == 0, continued) << "cut at " << at << ": " << r.errors << why;
      (r.status == 0 ? replayed : refused) += 1;
    }
  }
  EXPECT_GT(replayed, 10);
  EXPECT_GT(refused, 0) << "a journal cut between a key and what the files gave it does not replay";
}

TEST(Journal, AnEditedJournalIsRefusedAtTheLineWhereItGoesAnotherWay) {
  Session s;
  s.keys("4444fr");
  s.run();
  std::vector<std::string> lines = s.store.lines();
  // The second outline key becomes another: the check after it no longer holds.
  const auto key = std::find(lines.begin() + 3, lines.end(), "\"4\"");
  ASSERT_NE(key, lines.end());
  auto edited = std::find(key + 1, lines.end(), "\"4\"");
  ASSERT_NE(edited, lines.end());
  *edited = "\"6\"";
  const auto check = std::find_if(edited, lines.end(), [](const std::string& l) { return l.starts_with("check "); });
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  const Replayed r = replayJournal(s.dir, text);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("diverges from this program at line " + std::to_string(check - lines.begin() + 1)),
            std::string::npos)
      << r.errors;
  // An old journal without checks still replays.
  std::string old = "# brindell journal 1\n";
  for (const std::string& l : s.store.lines())
    if (!l.starts_with("#") && !l.starts_with("check ")) old += l + "\n";
  EXPECT_EQ(replayJournal(s.dir, old).status, 0);
}

// Whatever bytes a folder's names hold, a journal reads them back exactly,
// each line still one line; and a session may run past a day.
TEST(Journal, NamesOfAnyBytesAndMomentsPastADayReadBackExactly) {
  Journal journal = freshJournal(43200);
  journal.events.pop_back();
  FileResult listed;
  listed.op = FileResult::Op::List;
  listed.folder = "/home/me/trees\tand\x7f more";
  listed.freeBytes = 12345;
  for (const char* name : {"evil\n.tre", "\x1b[2J\x1b]0;owned\x07.TRE", "quote\"back\\slash", "fir\xc3\xa9.TRE", ""})
    listed.entries.push_back({name, false});
  listed.entries.push_back({"sub\rfolder", true});
  ScriptEvent list{ScriptEvent::Kind::File, 3 * 86'400'000'000LL, {}};
  list.file = listed;
  journal.events.push_back(list);
  journal.events.push_back(ScriptEvent{ScriptEvent::Kind::End, 3 * 86'400'000'000LL + 5, {}});
  std::string text;
  for (const std::string& line : JournalLines::of(journal)) text += line + "\n";
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;  // header, gap, start, at, list, at
  JournalFault fault;
  const auto back = readJournal(text, fault);
  ASSERT_TRUE(back) << fault.text() << "\n" << text;
  ASSERT_EQ(back->events.size(), 3u);
  const ScriptEvent& read = back->events[1];
  EXPECT_EQ(read.at, list.at);
  EXPECT_EQ(read.file.folder, listed.folder);
  ASSERT_EQ(read.file.entries.size(), listed.entries.size());
  for (std::size_t i = 0; i < listed.entries.size(); ++i) {
    EXPECT_EQ(read.file.entries[i].name, listed.entries[i].name);
    EXPECT_EQ(read.file.entries[i].folder, listed.entries[i].folder);
  }
}

// Undo takes back what a person did: a light with the steps that brought
// it there, a stroke of the outline, a choice of a menu; never steps alone.
TEST(Journal, UndoTakesBackOneThingDoneAtATimeAndRedoPutsItBack) {
  Session s;
  // An outline of two strokes (a pause between), C, then back; the texture,
  // a stand, a star; three lights with steps between, and steps after.
  s.keys("2222");
  s.keys("4444", 1'500'000);
  s.keys("fr f1f2fj8888p4444p6666p22");
  const std::int64_t lit = s.last();
  for (int i = 0; i < 5; ++i) s.ask(lit + 500'000 + i * 300'000, SessionRequest::Kind::Undo);
  s.ask(lit + 2'500'000, SessionRequest::Kind::Redo);
  s.run();
  const std::vector<std::string> expected = {"Undone: P (place light)", "Undone: P (place light)",
                                             "Undone: P (place light)", "Undone: J",
                                             "Undone: F (finished)",    "Redone: F (finished)"};
  std::vector<std::string> notes;
  for (const std::string& n : s.front.notes)
    if (n.starts_with("Undone") || n.starts_with("Redone")) notes.push_back(n);
  EXPECT_EQ(notes, expected);

  // What is left: the steady-light stage's colour menu, no light on the tree.
  Session plain("plain");
  plain.keys("2222");
  plain.keys("4444", 1'500'000);
  plain.keys("fr f1f2f");
  plain.run();
  EXPECT_EQ(s.screen, plain.screen);

  // In the outline editor: C, and a stroke.
  Session editor("editor");
  editor.keys("2222");
  editor.keys("4444", 1'500'000);
  editor.keys("c");
  for (int i = 0; i < 4; ++i) editor.ask(editor.last() + 500'000 + i * 300'000, SessionRequest::Kind::Undo);
  editor.run();
  EXPECT_TRUE(editor.noteSays("Undone: C (clear layout)"));
  EXPECT_EQ(std::count(editor.front.notes.begin(), editor.front.notes.end(), "Undone: a stroke of the outline"), 2);
  EXPECT_TRUE(editor.noteSays("nothing to undo")) << "the cursor's first steps are no step";
}

// A clip (the window's video) is the tree's journal up to the clip's end,
// the very journal kept: recorded whole, cut short where an undo turns the
// session to another journal, and dropped when the window closes first.
TEST(Journal, AClipIsTheJournalKeptUpToItsEnd) {
  struct Case {
    const char* name;
    std::int64_t micros;
    std::optional<std::int64_t> undoAfter;  // the clip's start
    std::optional<std::int64_t> endsAfter;  // nullopt: no clip
  };
  const Case cases[] = {
      {"recorded whole", 2'000'000, std::nullopt, 2'000'000},
      {"cut by an undo", 5'000'000, 1'000'000, 1'000'000},
      {"the window closes first", 60'000'000, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Session s("clip");
    s.keys("2222");
    const std::int64_t at = s.last() + 300'000;
    s.front.askClip(at, c.micros);
    if (c.undoAfter) s.ask(at + *c.undoAfter, SessionRequest::Kind::Undo);
    s.keys("4444", 1'000'000, 300'000);  // strokes during the clip and after it
    s.live.pressAt(at + 3'000'000, "4");
    s.run();
    if (!c.endsAfter) {
      EXPECT_TRUE(s.front.clips.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(s.front.clips.size(), 1u) << c.name;
    const Journal& clip = s.front.clips.front().journal;
    const std::int64_t from = s.front.clips.front().from;
    // At the meeting that took the request (the headless clock runs ahead
    // of the machine's moments by up to a rest), for as long as asked, or
    // until the meeting that took the undo.
    EXPECT_LE(from, at) << c.name;
    EXPECT_GE(from, at - Machine::kMaxRestMicros) << c.name;
    EXPECT_GE(clip.end() - from, *c.endsAfter) << c.name;
    EXPECT_LE(clip.end() - from, std::min(*c.endsAfter + 10'000, c.micros)) << c.name;
    EXPECT_GT(std::count_if(clip.events.begin(), clip.events.end(),
                            [&](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Key && e.at > from; }),
              0)
        << c.name << ": the keys of the clip are in it";
    if (c.undoAfter) continue;  // the undo made the kept journal another one
    JournalFault fault;
    auto kept = readJournal(s.store.text(), fault);
    ASSERT_TRUE(kept) << fault.text();
    std::erase_if(kept->events, [&](const ScriptEvent& e) { return e.at > clip.end(); });
    kept->events.push_back(ScriptEvent{ScriptEvent::Kind::End, clip.end(), {}});
    EXPECT_EQ(JournalLines::of(clip), JournalLines::of(*kept)) << c.name;
  }
}

TEST(Journal, AQuitTreeContinuesFromBeforeTheQuit) {
  Session s;
  s.keys("4444frq");
  s.live.pressAt(s.last() + 6'000'000, "x");  // on the closing screen
  s.run();
  EXPECT_EQ(s.status, 0);
  const std::string text = s.store.text();
  EXPECT_NE(text.find("\nended 0\n"), std::string::npos) << text;
  std::string why;
  auto journal = journalToContinue(text, why);
  ASSERT_TRUE(journal) << why;
  Session again("again");
  again.live.pressAt(60'000'000, "f");  // the foliage menu's F: on to the stand
  again.run(*journal, false);
  Session expected("expected");
  expected.keys("4444frf");
  expected.run();
  EXPECT_EQ(again.screen, expected.screen);
}

TEST(Journal, ATreeIsOneJournalAndTheTreesKeptAreTheNewestTwenty) {
  const fs::path folder = freshFolder() / "state";
  const auto tree = [&](const std::optional<fs::path>& existing) {
    FolderJournal store(folder, existing);
    store.replace(JournalLines::of(freshJournal(43200)), !existing);
    store.append({"at 13000", "\"4\""});
    store.flush();
    EXPECT_FALSE(store.takeFault());
    return store.path();
  };
  const fs::path first = tree(std::nullopt);
  const fs::path second = tree(std::nullopt);
  EXPECT_NE(first, second);
  for (int i = 0; i < 22; ++i) tree(second);  // continued, again and again
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  EXPECT_EQ(newestJournal(folder), second);
  if (BRINDELL_POSIX) { EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all); }
  // A window at work keeps its tree while twenty others come and go.
  {
    FolderJournal working(folder, std::nullopt);
    working.replace(JournalLines::of(freshJournal(43200)), true);
    working.append({"at 13000", "\"4\""});
    working.flush();
    for (int i = 0; i < 21; ++i) tree(std::nullopt);
    EXPECT_TRUE(fs::exists(working.path()));
    working.append({"at 14000", "\"6\""});
    working.flush();
    EXPECT_TRUE(fs::exists(working.path()));
  }
  const std::vector<fs::path> kept{fs::directory_iterator(folder), fs::directory_iterator()};
  EXPECT_EQ(kept.size(), FolderJournal::kKept + 1);
  for (const fs::path& f : kept) fs::remove(f);
  tree(std::nullopt);
  tree(second);  // the files above went; these two are the folder's
  // A tree begun and left without a key leaves nothing.
  { FolderJournal(folder, std::nullopt).replace(JournalLines::of(freshJournal(43200)), true); }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  fs::remove_all(folder.parent_path());
}

// A full disk: a rewrite that cannot be written whole leaves the journal as
// it was, an append cut short leaves one that reads to its last whole line,
// and the fault is told once.
#if BRINDELL_POSIX
TEST(Journal, AFullDiskIsToldOnceAndLeavesAJournalThatReads) {
  const fs::path folder = freshFolder() / "state";
  std::vector<std::string> lines = JournalLines::of(freshJournal(43200));
  for (int i = 0; i < 40; ++i) lines.insert(lines.end(), {"at " + std::to_string(13000 + i * 300), "\"4\""});
  fs::path file;
  {
    FolderJournal store(folder, std::nullopt);
    store.replace(lines, true);
    store.append({"at 30000", "\"6\""});
    store.flush();
    file = store.path();
  }
  const auto text = [&] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string kept = text();
  FolderJournal store(folder, file);
  {
    const FileSizeLimit full(kept.size() + 40);
    std::vector<std::string> longer = lines;
    for (int i = 0; i < 40; ++i) longer.push_back("at " + std::to_string(40000 + i));
    store.replace(longer, false);  // an undo's rewrite
    store.flush();
    EXPECT_EQ(text(), kept);
    ASSERT_TRUE(store.takeFault());
    store.replace(lines, false);
    for (int i = 0; i < 20; ++i) store.append({"at " + std::to_string(31000 + i * 100), "\"8\""});
    store.flush();
  }
  EXPECT_FALSE(store.takeFault());  // told once
  JournalFault fault;
  const auto journal = readJournal(text(), fault);
  ASSERT_TRUE(journal) << fault.text();
  EXPECT_GE(journal->events.size(), 41u);
  fs::remove_all(folder.parent_path());
}
#else
BRINDELL_POSIX_ONLY(TEST, Journal, AFullDiskIsToldOnceAndLeavesAJournalThatReads, "a limit on the size of files")
#endif

// A window that saves what it shows, at every frame for a while.
class ShootingHost final : public HostRelay {
 public:
  ShootingHost(Host& inner, ScriptedFront& front, std::int64_t from, std::int64_t to)
      : HostRelay(inner), front_(front), from_(from), to_(to) {}
  void present(const Screen& screen) override {
    HostRelay::present(screen);
    const std::int64_t t = now();
    if (t < from_ || t >= to_) return;
    const std::string name = "shot-" + std::to_string(taken.size());
    taken[name] = screenCheck(screen);
    front_.shots.push_back(name);
  }
  std::map<std::string, std::uint32_t> taken;

 private:
  ScriptedFront& front_;
  std::int64_t from_, to_;
};

// Screenshots in the show, where the lights change the screen from one
// moment to the next: each is in the journal at the moment of the screen it
// took, so the replay's picture of it is the window's.
TEST(Journal, EveryScreenshotReplaysToThePictureTheWindowTook) {
  Session s;
  s.keys("4fd");
  s.keys("ffffyp666p");
  s.keys("ffff");
  const std::int64_t show = s.last() + 1'500'000;
  ShootingHost shooting(s.live, s.front, show, show + 1'500'000);
  ClosingHost closing(shooting, show + 2'000'000);
  runSession(closing, s.front, s.store, {s.dir, theProgram(), freshJournal(43200), true, {}});
  ASSERT_GT(shooting.taken.size(), 100u);

  JournalFault fault;
  const auto journal = readJournal(s.store.text(), fault);
  ASSERT_TRUE(journal) << fault.text();
  HeadlessHost host(journal->startTimeOfDay);
  host.at(journal->end(), [] {});  // the run stops at the journal's end
  host.stopAfter(0);
  JournalPlayer player(host, JournalPlayer::Mode::Seen, JournalPlayer::play(journal->events), journal->startTimeOfDay);
  Machine machine(player, s.dir);
  machine.setInputs(&player);
  std::map<std::string, std::uint32_t> again;
  player.onShot([&](const ScriptEvent& e) { again[e.value] = screenCheck(machine.screen()); });
  try {
    brindellMain(machine, {});
  } catch (const ReplayEnded&) {
  } catch (const RunStopped&) {}
  std::set<std::uint32_t> pictures;
  for (const auto& [name, check] : shooting.taken) pictures.insert(check);
  EXPECT_GT(pictures.size(), 3u) << "the lights did not change the screen";
  EXPECT_EQ(again, shooting.taken);
}

// A new tree is kept from its first key: a window closed before one, or a
// start that fails, leaves no journal.
TEST(Journal, ASessionEndedBeforeAKeyLeavesNoJournal) {
  Session s;
  const fs::path folder = s.dir / "state";
  {
    FolderJournal store(folder, std::nullopt);
    ClosingHost closing(s.live, 12'000'000);
    runSession(closing, s.front, store, {s.dir, theProgram(), freshJournal(43200), true, {}});
    store.flush();
  }
  EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
}

// Without a folder to keep it in, the session says so once, and undo works.
TEST(Journal, ASessionThatCannotBeKeptSaysSoAndStillUndoes) {
  Session s;
  const fs::path blocked = s.dir / "not-a-folder";
  std::ofstream(blocked) << "x";
  FolderJournal store(blocked / "brindell", std::nullopt);
  s.keys("4444");
  s.ask(s.last() + 500'000, SessionRequest::Kind::Undo);
  ClosingHost closing(s.live, s.last() + 2'000'000);
  runSession(closing, s.front, store, {s.dir, theProgram(), freshJournal(43200), true, {}});
  EXPECT_EQ(std::count_if(s.front.notes.begin(), s.front.notes.end(),
                          [](const std::string& n) { return n.starts_with("not kept on disk"); }),
            1);
  EXPECT_TRUE(s.noteSays("Undone: a stroke of the outline"));
}

}  // namespace
}  // namespace brindell::testing
