// The title screen's speed count (the clock reads of one emulated second,
// on which the show's pace rests) in the window host, after a start like
// the program's own: the data file, the window, the title, through the
// session host as the window's main has it (where the tree has one). The
// program keeps the count to itself, so this runs its start-up and reads
// the count once the first stage is reached. Prints the count and the
// seconds from the process's start to the end of the title.
// bench/start-counts runs it many times, some of them beside busy loops;
// the same source builds against older trees.
//
//   bench_start_count
//
// Needs a display; without one it runs itself under xvfb-run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/brindell.h"
#include "bench_util.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/host_relay.h"
#include "machine/program_end.h"
#if __has_include("session/player.h")
#include "session/journal.h"
#include "session/player.h"
#define BENCH_SESSION 1
#endif

namespace {

using namespace brindell;

// Ends the run at the first meeting in the first stage, when the title and
// its count are done.
class UntilFirstStage final : public HostRelay {
 public:
  using HostRelay::HostRelay;
  void watch(const Program& p) { program_ = &p; }
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    if (program_ && program_->where == "LayoutStage") throw ProgramEnd{0};
    HostRelay::pollInput(meeting, keys);
  }

 private:
  const Program* program_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  bench::needDisplay(argc, argv);
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  SdlHost sdl;
  UntilFirstStage host(sdl);
#if BENCH_SESSION
  // A fresh session, as the window's main starts one, with no journal file.
  const Journal fresh = freshJournal(sdl.startTimeOfDay());
  JournalPlayer session(host, JournalPlayer::Mode::Unseen, JournalPlayer::play(fresh.events), fresh.startTimeOfDay);
  Machine m(session, here);
  m.setInputs(&session);
#else
  Machine m(host, here);
#endif
  Program p(m);
  p.dataFolder = here;
  host.watch(p);
  try {
    runBrindell(p);
  } catch (const ProgramEnd&) {}
  if (p.where != "LayoutStage") {
    std::printf("bench_start_count: the program ended in %.*s\n", static_cast<int>(p.where.size()), p.where.data());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d %.2f\n", p.state.loopsPerSecond, seconds);
  return 0;
}
