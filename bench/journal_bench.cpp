// Continue and undo are replays of the session's journal: how long one takes
// for a thirty-minute session of placing lights (aim: under 0.3 s, so that
// neither is felt). The journal is made as the window makes it, from a
// session on the virtual clock, then replayed as --continue and Ctrl+Z do.
//
//   bench_journal [--minutes N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/brindell.h"
#include "bench_util.h"
#include "platform/host/common/journal.h"
#include "platform/host/common/session_history.h"
#include "platform/host/common/session_host.h"
#include "platform/host/headless/headless_host.h"
#include "platform/program_end.h"

namespace {

using namespace brindell;
namespace fs = std::filesystem;

// Runs a session on `live` from `lines` (replayed first) until the live
// host's keys run out; the journal it wrote, and how long the replay took.
std::vector<std::string> session(HeadlessHost& live, const fs::path& dir, const std::vector<std::string>& lines,
                                 double& replaySeconds) {
  std::string why;
  auto parsed = parseJournal(lines, why);
  if (!parsed) {
    std::printf("bench_journal: %s\n", why.c_str());
    std::exit(1);
  }
  const auto start = std::chrono::steady_clock::now();
  SessionHost host(live, std::move(*parsed), JournalWriter::open(dir / "state", {}, lines));
  Machine machine(host, dir);
  machine.setInputs(&host);
  bool timed = false;
  live.at(0, [&] {});  // keeps the run going until the live keys are done
  try {
    brindellMain(machine, {});
  } catch (const RunStopped&) {}
  (void)timed;
  replaySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return host.journal()->lines();
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = bench::numberFlag(argc, argv, "--minutes", 30);
  const fs::path dir = fs::temp_directory_path() / ("brindell-journal-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(BRINDELL_DATA_FILE, dir / "BRINDELL.DAT", fs::copy_options::overwrite_existing);

  // The session: an outline, the texture, a stand and a star, then steady
  // lights placed for the rest of the time, a move or a P every 300 ms.
  HeadlessHost live;
  live.stopAfter(1'000'000);
  live.pressAt(10'000'000, "4");
  live.type("4442222222fr f1f2fj", 300'000);
  const auto end = static_cast<std::int64_t>(minutes * 60e6);
  const char* cycle = "8888p2222p4444p6666p";
  for (std::size_t i = 0; live.lastKeyTime() < end; ++i)
    live.pressAt(live.lastKeyTime() + 300'000, std::string(1, cycle[i % 20]));
  double recordSeconds = 0;
  const auto lines = session(live, dir, freshJournal(12 * 3600.0), recordSeconds);
  std::size_t keys = 0;
  for (const std::string& l : lines) keys += l.starts_with("\"");
  std::printf("a %.0f-minute session: %zu keys, a journal of %zu lines\n", minutes, keys, lines.size());

  // --continue: the whole journal replayed, then the live host (with no
  // keys of its own) takes over and the run stops.
  int status = 0;
  for (const char* what : {"continue", "undo"}) {
    std::vector<std::string> replayed = lines;
    if (std::string_view(what) == "undo") {  // the journal without its last key
      for (std::size_t i = replayed.size(); i-- > 0;)
        if (replayed[i].starts_with("\"")) {
          replayed.resize(i);
          break;
        }
    }
    HeadlessHost none;
    none.stopAfter(0);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      double seconds = 0;
      session(none, dir, replayed, seconds);
      best = std::min(best, seconds);
    }
    const bool ok = best < 0.3;
    std::printf("  %-8s replayed in %.3f s (best of 3)   aim < 0.3 s  %s\n", what, best, ok ? "ok" : "MISSED");
    if (!ok) status = 1;
  }
  fs::remove_all(dir);
  return status;
}
