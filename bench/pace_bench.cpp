// One state of the program in the window host, for bench/pace-table: the
// CPU of the whole process (every thread's scheduler time) and its wakes
// (voluntary and involuntary context switches of every thread) over some
// seconds (M's wait: until it ends, if sooner), printed as one line
// "cpu_percent wakes_per_second". The thread
// that measures and types the keys is left out of both figures; it stands
// for the X server, which sends a held key's repeats.
//
//   bench_pace show256|show256fast|show0|mwait|held-editor|held-placing [--seconds N]
//
// With BENCH_THREADS=1 it also says, on stderr, each thread's CPU and wakes.
//
// The same source builds against older trees, so it uses only what the
// program has long had. Needs a display; without one it runs itself under
// xvfb-run.
#include <SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/brindell.h"
#include "assets/catalogue.h"
#include "bench_util.h"
#include "decorate/placing_run.h"
#include "host/window/sdl/sdl_host.h"
#include "layout/layout_stage.h"
#include "machine/program_end.h"
#include "machine/speaker.h"
#include "show/screens.h"
#include "show/show_stage.h"
#include "ui/frame.h"

namespace {

using namespace brindell;
namespace fs = std::filesystem;

struct Thread {
  double cpuSeconds = 0;
  double switches = 0;
};
struct Sample {
  std::map<std::string, Thread> byThread;  // by name and id
  Thread total() const {
    Thread all;
    for (const auto& [name, t] : byThread) {
      all.cpuSeconds += t.cpuSeconds;
      all.switches += t.switches;
    }
    return all;
  }
};

// Every thread of this process but `skip`.
Sample sample(long skip) {
  Sample s;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename().string() == std::to_string(skip)) continue;
    std::ifstream sched(task.path() / "schedstat");
    double ns = 0;
    std::ifstream status(task.path() / "status");
    std::string line, name;
    while (name.empty() && std::getline(status, line))
      if (line.rfind("Name:", 0) == 0) name = line.substr(6) + " " + task.path().filename().string();
    Thread& t = s.byThread[name];
    t.cpuSeconds = sched >> ns ? ns / 1e9 : 0;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        t.switches += std::atof(line.substr(line.find(':') + 1).c_str());
  }
  return s;
}

void pushText(const char* text) {
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strncpy(t.text.text, text, sizeof t.text.text - 1);
  SDL_PushEvent(&t);
}

// What SDL sends for a keypad key with NUM LOCK on: the key going down, then its text.
void pushKeypad(bool right, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = right ? SDL_SCANCODE_KP_6 : SDL_SCANCODE_KP_4;
  e.key.keysym.sym = right ? SDLK_KP_6 : SDLK_KP_4;
  e.key.keysym.mod = KMOD_NUM;
  SDL_PushEvent(&e);
  pushText(right ? "6" : "4");
}

// A plain green tree with `count` lights of every colour on a grid over it.
void decorate(Program& p, int count) {
  State& s = p.state;
  drawStageFrame(p);
  for (int row = 0; row < kTreeRows; ++row) drawTreeRow(p, row, 1 + row * 185 / kLastTreeRow, colour::kGreen);
  s.flashCount = 0;
  for (int i = 0; i < count; ++i) {
    const int gx = i % 16, gy = i / 16;
    const auto image = catalogue::kFlashingLights[static_cast<std::size_t>(gx + gy) % 6].image;
    const auto period = static_cast<std::int16_t>(p.machine.rnd() * 50 + 1);
    FlashLight& l = s.FlashTable[static_cast<std::size_t>(s.flashCount++)];
    l = {static_cast<std::int16_t>(262 + gx * 22), static_cast<std::int16_t>(56 + gy * 15), image, period, period};
    p.machine.put(l.x, l.y, s.ImageBank, static_cast<std::size_t>(image), PutMode::Replace);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_pace show256|show256fast|show0|mwait|held-editor|held-placing [--seconds N]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const double seconds = bench::numberFlag(argc, argv, "--seconds", 5);
  bench::needDisplay(argc, argv);
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  const bool held = mode.rfind("held-", 0) == 0;

  // Keys and measurement from a thread of their own; the process ends from
  // there, whatever the program is doing.
  std::atomic<Speaker*> speaker{nullptr};
  std::thread driver([&] {
    using namespace std::chrono;
    const long self = static_cast<long>(syscall(SYS_gettid));
    const auto t0 = steady_clock::now();
    auto at = [&](double s) { std::this_thread::sleep_until(t0 + microseconds(static_cast<long>(s * 1e6))); };
    auto since = [&] { return duration<double>(steady_clock::now() - t0).count(); };
    double from = 0;
    if (held) {
      at(1.5);  // the window is up and shown
      from = 2.5;
    } else {
      at(5);  // the speed count and the show's first frames
      if (mode == "show256fast")
        for (int i = 0; i < 8; ++i) pushText("<");
      from = 6;
    }
    if (mode == "mwait") {
      // M as a carol segment fills the queue, so that the wait that follows
      // is as long as the show can wait; the measurement ends with it.
      while (speaker.load()->room() > 1 && since() < 25) std::this_thread::sleep_for(milliseconds(5));
      pushText("m");
      from = since() + 0.5;
    }
    Sample a;
    bool started = false;
    double until = from + seconds;
    // A held key repeats about 30 times a second: 4 (widen the editor's
    // cursor, move left) for 100 repeats, then 6 for as many, so that the
    // cursor moves all the time.
    for (int i = 0; held; ++i) {
      const double t = 1.5 + i / 30.0;
      if (t >= until) break;
      if (t >= from && !started) {
        at(from);
        a = sample(self);
        started = true;
      }
      at(t);
      pushKeypad((i / 100) % 2 == 1, i % 100 != 0);
    }
    if (!started) {
      at(from);
      a = sample(self);
    }
    if (mode == "mwait") {
      while (since() < until && !speaker.load()->idle()) std::this_thread::sleep_for(milliseconds(20));
      until = std::min(until, since());
      if (until - from < 1) std::fprintf(stderr, "bench_pace: M's wait lasted only %.1f s\n", until - from);
    } else {
      at(until);
    }
    const Sample b = sample(self);
    const double measured = until - from;
    // BENCH_THREADS=1: which thread woke how often, on stderr.
    if (std::getenv("BENCH_THREADS"))
      for (const auto& [name, t] : b.byThread)
        std::fprintf(stderr, "  %-24s %.3f %%, %.1f wakes/s\n", name.c_str(),
                     (t.cpuSeconds - a.byThread[name].cpuSeconds) / measured * 100,
                     (t.switches - a.byThread[name].switches) / measured);
    const Thread before = a.total(), after = b.total();
    std::printf("%.3f %.1f\n", (after.cpuSeconds - before.cpuSeconds) / measured * 100.0,
                (after.switches - before.switches) / measured);
    std::fflush(stdout);
    std::_Exit(0);
  });

  try {
    SdlHost host;
    Machine m(host, here);
    speaker = &m.speaker();
    Program p(m);
    installHandlers(p);
    m.bload((here / "BRINDELL.DAT").string(), p.state.ImageBank, 0);
    m.randomize(m.timer());
    m.screenGraphics();
    if (mode == "held-editor") {
      LayoutStage(p);
    } else if (mode == "held-placing") {
      m.put(251, 42, p.state.ImageBank, catalogue::kTexture, PutMode::Replace);
      p.state.topRow = 0;
      Cursor c = startCursor(p.state);
      showInstructions(p, c);
      const Placement lights = {12, 12, catalogue::kSteadyLights[0].image, 289, 617, placePlain};
      placingRun(p, lights, c);
    } else {
      calibrateDelay(p);
      decorate(p, mode == "show0" ? 0 : 256);
      ShowStage(p);
    }
  } catch (const ProgramEnd&) {}
  std::printf("bench_pace: the program ended before the measurement did\n");
  std::fflush(stdout);
  std::_Exit(1);
}
