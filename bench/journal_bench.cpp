// Continue and undo are replays of the tree's journal: how long one takes
// for sessions of 1, 10, 30 and 60 minutes of placing lights (aim: 30
// minutes under 0.25 s, so that neither is felt). The journal is made as
// the window makes it, by the session engine on the virtual clock, then
// replayed as --continue and Ctrl+Z do, through the same engine.
//
//   bench_journal [--minutes N] [--keep DIR]
//
// --minutes N measures one length only; --keep DIR also writes each
// session's journal there (N-minutes.journal) for bench_window_undo, which
// times the same in the window.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "bench_util.h"
#include "host/headless/headless_host.h"
#include "session/history.h"
#include "support/session_rig.h"

namespace {

using namespace brindell;
using namespace brindell::testing;
namespace fs = std::filesystem;

// Seconds from the session's start until the live host takes over from
// the journal's replay (its first live request comes then).
double replaySeconds(const fs::path& dir, const Journal& journal) {
  HeadlessHost none;
  none.stopAfter(0);
  MemoryJournal store;
  ScriptedFront front;
  const auto start = std::chrono::steady_clock::now();
  runUntilStopped(none, front, store, {dir, theProgram(), journal, false, {}});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double only = bench::numberFlag(argc, argv, "--minutes", 0);
  std::optional<fs::path> keep;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--keep") keep = argv[i + 1];
  const fs::path dir = fs::temp_directory_path() / ("brindell-journal-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(BRINDELL_DATA_FILE, dir / "BRINDELL.DAT", fs::copy_options::overwrite_existing);
  int status = 0;
  std::printf("%-8s %7s %7s %11s %11s\n", "session", "keys", "lines", "continue s", "undo s");
  for (const double minutes : {1.0, 10.0, 30.0, 60.0}) {
    if (only > 0 && minutes != only) continue;
    // The session: an outline, the texture, a stand and a star, then steady
    // lights placed for the rest of the time, a move or a P every 300 ms.
    HeadlessHost live;
    live.stopAfter(1'000'000);
    live.pressAt(10'000'000, "4");
    live.type("4442222222fr f1f2fj", 300'000);
    const auto end = static_cast<std::int64_t>(minutes * 60e6);
    const char* cycle = "8888p2222p4444p6666p";
    std::size_t keys = 20;
    for (std::size_t i = 0; live.lastKeyTime() < end; ++i, ++keys)
      live.pressAt(live.lastKeyTime() + 300'000, std::string(1, cycle[i % 20]));
    MemoryJournal store;
    ScriptedFront front;
    runUntilStopped(live, front, store, {dir, theProgram(), freshJournal(12 * 3600.0), true, {}});
    JournalFault fault;
    const auto journal = readJournal(store.text(), fault);
    if (!journal) {
      std::printf("bench_journal: %s\n", fault.text().c_str());
      return 1;
    }
    if (keep) {
      fs::create_directories(*keep);
      std::ofstream(*keep / (std::to_string(static_cast<int>(minutes)) + "-minutes.journal")) << store.text();
    }
    // Undo: the journal without its last thing done, replayed.
    Journal undone = *journal;
    undone.events.pop_back();  // its end
    if (const auto step = lastStep(undone.events)) {
      const std::int64_t at = undone.events[step->event].at;
      undone.events.resize(step->event);
      undone.events.push_back(ScriptEvent{ScriptEvent::Kind::End, at, {}});
    }
    double bestContinue = 1e9, bestUndo = 1e9;
    for (int run = 0; run < 3; ++run) {
      bestContinue = std::min(bestContinue, replaySeconds(dir, *journal));
      bestUndo = std::min(bestUndo, replaySeconds(dir, undone));
    }
    std::printf("%4.0f min %7zu %7zu %11.3f %11.3f%s\n", minutes, keys, store.lines().size(), bestContinue, bestUndo,
                minutes == 30 && bestUndo >= 0.25 ? "   aim < 0.25 s: MISSED" : "");
    if (minutes == 30 && bestUndo >= 0.25) status = 1;
  }
  fs::remove_all(dir);
  return status;
}
