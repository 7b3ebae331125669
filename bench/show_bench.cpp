// The show in the window host: 256 flashing lights and the carols playing
// (through SDL's disk audio driver unless SDL_AUDIODRIVER says otherwise).
// Reports the CPU of the whole process over 10 seconds, the frames shown per
// second, and the emulated time of one pass against the polls it should
// take. Needs a display; without one it runs itself under xvfb-run.
//
//   bench_show [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/brindell.h"
#include "assets/catalogue.h"
#include "bench_util.h"
#include "host/window/sdl/sdl_host.h"
#include "lit_tree.h"
#include "machine/host_relay.h"
#include "machine/program_end.h"
#include "program/rounding.h"
#include "show/screens.h"
#include "show/show_stage.h"
#include "ui/frame.h"

namespace {

using namespace brindell;

constexpr std::int64_t kWarmUpMicros = 2'000'000;
// Light 0 is the pass counter: its countdown drops by one each pass and
// never reaches a change within the run.
constexpr std::int16_t kCounterStart = 30'000;

// Watches the show from the host's side: samples the clocks, the frames and
// the pass counter each time the machine meets its host, and presses Q when
// the measured time is over.
class Watch final : public HostRelay {
 public:
  Watch(SdlHost& host, std::int64_t measureMicros) : HostRelay(host), sdl_(host), measure_(measureMicros) {}

  // From here on the show runs on this state.
  void arm(const State& state) {
    state_ = &state;
    armedAt_ = sdl_.now();
  }

  void pollInput(const Meeting& meeting, KeySink& keys) override {
    const std::int64_t t = meeting.at;
    HostRelay::pollInput(meeting, keys);
    if (!state_ || done_) return;
    const std::int64_t real = sdl_.now();
    if (!started_ && real >= armedAt_ + kWarmUpMicros) {
      started_ = true;
      realStart_ = real;
      cpuStart_ = bench::processCpuSeconds();
      framesStart_ = sdl_.framesShown();
    }
    if (!started_) return;
    // Each pass starts as the counter drops: the first drop seen opens the span.
    const std::int16_t countdown = state_->FlashTable[0].countdown;
    if (countdown != lastCountdown_) {
      if (lastCountdown_ != 0 && firstPass_.countdown == 0) firstPass_ = {countdown, t, real};
      if (firstPass_.countdown != 0) lastPass_ = {countdown, t, real};
      lastCountdown_ = countdown;
    }
    if (real >= realStart_ + measure_) {
      done_ = true;
      wall = static_cast<double>(real - realStart_) / 1e6;
      cpu = bench::processCpuSeconds() - cpuStart_;
      frames = sdl_.framesShown() - framesStart_;
      passes = firstPass_.countdown - lastPass_.countdown;
      emulatedPerPass = passes > 0 ? static_cast<double>(lastPass_.emulated - firstPass_.emulated) / passes : 0;
      realPerPass = passes > 0 ? static_cast<double>(lastPass_.real - firstPass_.real) / passes : 0;
      keys.keyPressed("q");
    }
  }

  double wall = 0, cpu = 0, emulatedPerPass = 0, realPerPass = 0;
  std::uint64_t frames = 0;
  int passes = 0;

 private:
  struct Pass {
    std::int16_t countdown = 0;
    std::int64_t emulated = 0, real = 0;
  };
  SdlHost& sdl_;
  const State* state_ = nullptr;
  std::int64_t measure_;
  std::int64_t armedAt_ = -1, realStart_ = 0;
  bool started_ = false, done_ = false;
  double cpuStart_ = 0;
  std::uint64_t framesStart_ = 0;
  std::int16_t lastCountdown_ = 0;
  Pass firstPass_, lastPass_;
};

// The lit tree, with light 0 made the pass counter.
void decorate(Program& p) {
  bench::decorateWith256Lights(p);
  p.state.FlashTable[0].countdown = p.state.FlashTable[0].period = kCounterStart;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = bench::numberFlag(argc, argv, "--seconds", 10);
  bench::needDisplay(argc, argv);
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }

  try {
    SdlHost host;
    Watch watch(host, static_cast<std::int64_t>(seconds * 1e6));
    Machine m(watch, BRINDELL_BINARY_DIR);
    Program p(m);
    bench::startProgram(p);
    decorate(p);
    watch.arm(p.state);
    ShowStage(p);

    const int n = roundHalfEven(p.state.loopsPerSecond, 512);
    const double expectedPass = 256.0 * (n + 1) * Machine::kSliceMicros;
    const double cpuPercent = watch.cpu / watch.wall * 100.0;
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    std::printf("the show, 256 flashing lights, carols through SDL audio driver '%s' (%.0f s):\n", audio, watch.wall);
    std::printf("  CPU of the process        %6.2f %% of one core   (aim <= 5 %%)\n", cpuPercent);
    std::printf("  frames shown per second   %6.1f\n", static_cast<double>(watch.frames) / watch.wall);
    std::printf("  loopsPerSecond %d, showDelay 512: %d polls per light, %.0f per pass\n", p.state.loopsPerSecond,
                n + 1, 256.0 * (n + 1));
    std::printf(
        "  one pass                  %6.1f ms emulated (expected %.1f ms, %+.2f %%), %.1f ms real, over %d passes\n",
        watch.emulatedPerPass / 1e3, expectedPass / 1e3, (watch.emulatedPerPass - expectedPass) / expectedPass * 100.0,
        watch.realPerPass / 1e3, watch.passes);
    std::printf("  carol segments queued     up to segment %d\n", p.state.tuneIndex);
    const bool met = cpuPercent <= 5.0 && watch.passes > 0;
    if (!met) std::printf("  MISSED an aim\n");
    return met ? 0 : 1;
  } catch (const ProgramEnd& end) {
    std::printf("bench_show: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
