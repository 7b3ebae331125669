// The first note after the sound device rested, against a note played while
// it still runs: from the music call to the note's first sample, as it is
// queued for the device (the time it was made plus its place among the
// samples made with it). Runs the window host with SDL's audio driver of the
// environment (dummy when none is set); needs a display, or runs itself
// under xvfb-run.
//
//   bench_first_note [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "host/window/sdl/sdl_audio.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/host_relay.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace {

using namespace brindell;

// Passes the machine's sound through and notes when the first sounding
// sample after arm() was rendered, in host time.
class FirstSoundHost final : public HostRelay, private AudioPull {
 public:
  using HostRelay::HostRelay;
  bool startAudio(AudioPull& machine) override {
    machine_ = &machine;
    return on_ = inner().startAudio(*this);
  }
  bool on() const { return on_; }
  void arm() {
    heard_ = -1;
    armed_ = true;
  }
  std::int64_t heard() const { return heard_; }

 private:
  // The samples are queued as they are made: the first sounding one is
  // handed to the device then, after any made before it in this batch.
  int render(float* out, const Ask& ask) override {
    const std::int64_t called = inner().now();
    const int n = machine_->render(out, ask);
    if (armed_) {
      const float* first = std::find_if(out, out + n, [](float v) { return v != 0.0f; });
      if (first != out + n) {
        heard_ = called + (first - out) * 1'000'000 / kRate;
        armed_ = false;
      }
    }
    return n;
  }
  void follow() override { machine_->follow(); }
  Place place() const override { return machine_->place(); }
  bool idle() const override { return machine_->idle(); }

  AudioPull* machine_ = nullptr;
  bool on_ = false;
  bool armed_ = false;
  std::int64_t heard_ = -1;
};

void passTime(Host& host, Machine& m, std::int64_t micros) {
  const std::int64_t end = host.now() + micros;
  while (host.now() < end) m.inkey();
}

// Plays a short note and returns the milliseconds to its first sample.
double firstNote(FirstSoundHost& host, Machine& m) {
  host.arm();
  const std::int64_t called = host.now();
  m.play("mbt120l16o3c");
  // Far beyond any latency measured, for a machine busy with other work.
  const std::int64_t giveUp = called + 5'000'000;
  while (host.heard() < 0 && host.now() < giveUp) m.inkey();
  return host.heard() < 0 ? -1 : static_cast<double>(host.heard() - called) / 1000.0;
}

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %-34s median %6.2f ms   worst %6.2f ms   (%zu notes)\n", what, ms[ms.size() / 2], ms.back(),
              ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = static_cast<int>(bench::numberFlag(argc, argv, "--rounds", 6));
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  bench::needDisplay(argc, argv);
  try {
    SdlHost sdl;
    FirstSoundHost host(sdl);
    Machine m(host);
    if (!host.on()) {
      std::printf("bench_first_note: skipped: no sound device\n");
      return 0;
    }
    m.screenGraphics();
    passTime(host, m, 500'000);
    std::vector<double> rested, running;
    for (int i = 0; i < rounds; ++i) {
      passTime(host, m, 2'000'000);  // long enough for the device to rest
      rested.push_back(firstNote(host, m));
      passTime(host, m, 300'000);  // the device still runs
      running.push_back(firstNote(host, m));
    }
    if (std::count(rested.begin(), rested.end(), -1.0) + std::count(running.begin(), running.end(), -1.0) > 0) {
      std::printf("bench_first_note: a note was never heard\n");
      return 1;
    }
    std::printf("first note, music call to its first sample queued (%s driver, %d Hz, %d-frame buffers):\n",
                std::getenv("SDL_AUDIODRIVER"), AudioPull::kRate, SdlAudio::kBufferFrames);
    report("after the device rested", rested);
    report("while the device runs", running);
    return 0;
  } catch (const ProgramEnd& end) {
    std::printf("bench_first_note: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
