// The window host while the program waits for a key: CPU of the whole
// process over 10 seconds, keyboard polls per emulated second and how far the
// emulated clock falls behind the host's, and the peak memory; then the CPU
// while carols play in the background meanwhile, and while the program
// animates by counting its polls (most of that is drawing the frames).
// Needs a display; without one it runs itself under xvfb-run.
//
//   bench_window [--seconds N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/carols.h"
#include "bench_util.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace {

using namespace brindell;

constexpr double kDesignPolls = 1e6 / Machine::kSliceMicros;  // 10,000

// The program's key wait, for `micros` of real time; returns the polls made
// and notes how far the machine's clock fell behind the host's (a rest),
// whose emulated time 0 was host time `origin`.
long waitForKey(SdlHost& host, Machine& m, std::int64_t micros, std::int64_t* behind = nullptr,
                std::int64_t origin = 0) {
  const std::int64_t end = host.now() + micros;
  long polls = 0;
  // The program's loop polls only; the host clock is read now and then so
  // that measuring does not add to what is measured.
  for (std::int64_t now = host.now(); polls % 10 != 0 || now < end; ++polls) {
    if (!m.inkey().empty()) std::printf("  (a key was pressed)\n");
    if (polls % 10 == 0) {
      now = host.now();
      if (behind) *behind = std::max(*behind, now - origin - m.elapsed());
    }
  }
  return polls;
}

void drawSomething(Machine& m) {
  m.color(14);
  m.locate(2, 8);
  m.print("Brindell");
  for (int i = 0; i < 16; ++i) m.fillBox(20 + i * 36, 100, 50 + i * 36, 200, i);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = bench::numberFlag(argc, argv, "--seconds", 10);
  bench::needDisplay(argc, argv);

  try {
    SdlHost host;
    Machine m(host);
    m.screenGraphics();
    // The machine's clock starts as the window opens, not with the host's.
    const std::int64_t origin = host.now() - m.elapsed();
    drawSomething(m);
    waitForKey(host, m, 1'000'000);  // settle: the window is up and shown

    const double cpu0 = bench::processCpuSeconds();
    const std::int64_t t0 = host.now(), e0 = m.elapsed();
    std::int64_t behind = 0;
    const long polls = waitForKey(host, m, static_cast<std::int64_t>(seconds * 1e6), &behind, origin);
    const double wall = static_cast<double>(host.now() - t0) / 1e6;
    const double emulated = static_cast<double>(m.elapsed() - e0) / 1e6;
    const double cpuPercent = (bench::processCpuSeconds() - cpu0) / wall * 100.0;
    const double rss = bench::peakRssMegabytes();

    // Polls are made up after each rest, so they are counted per emulated
    // second; that emulated time keeps up with real time shows in how far
    // the machine's clock falls behind, never more than a rest and a lag.
    const double perSecond = static_cast<double>(polls) / emulated;
    const double off = (perSecond - kDesignPolls) / kDesignPolls * 100.0;
    const double behindMs = static_cast<double>(behind) / 1000.0;
    const double behindAim = static_cast<double>(Machine::kMaxRestMicros + 50'000) / 1000.0;
    std::printf("window host waiting for a key (%.0f s):\n", wall);
    std::printf("  CPU of the process        %6.2f %% of one core   (aim <= 0.3 %%)\n", cpuPercent);
    std::printf("  polls per emulated second %8.1f   (%+.2f %% of 10,000; aim within 2 %%)\n", perSecond, off);
    std::printf("  emulated clock behind     %6.0f ms at most   (aim <= %.0f ms: one rest)\n", behindMs, behindAim);
    std::printf("  emulated / real time      %8.3f   over the %.0f s\n", emulated / wall, wall);
    std::printf("  peak RSS                  %6.1f MB   (aim < 40 MB)\n", rss);
    // The show's key loop: the carols play in the background, refilled each
    // time the queue runs low, while the program only polls. The show begins
    // on a key, as a stage does.
    m.keyPressed("f");
    m.inkey();
    std::size_t segment = 0;
    m.onPlay(3, [&] {
      m.play(kCarolSegments[segment++ % kCarolSegments.size()]);
      m.setPlayTrap(Trap::On);
    });
    m.setPlayTrap(Trap::On);
    m.play(kCarolSegments[segment++]);
    waitForKey(host, m, 1'000'000);
    const double carolCpu0 = bench::processCpuSeconds();
    const std::int64_t carol0 = host.now();
    waitForKey(host, m, static_cast<std::int64_t>(seconds * 1e6));
    const double carolWall = static_cast<double>(host.now() - carol0) / 1e6;
    std::printf("  with carols playing       %6.2f %% of one core, %zu segments queued in %.0f s\n",
                (bench::processCpuSeconds() - carolCpu0) / carolWall * 100.0, segment, carolWall);
    m.setPlayTrap(Trap::Off);

    // An animation paced by counting polls, as the show's lights are: it is
    // never rested, and meets the host every idle batch instead.
    const double animCpu0 = bench::processCpuSeconds();
    const std::int64_t anim0 = host.now();
    for (int frame = 0; host.now() < anim0 + static_cast<std::int64_t>(seconds * 1e6); ++frame) {
      for (int i = 0; i < 3000; ++i) m.inkey();
      m.fillBox(20, 220, 50, 250, frame % 16);
    }
    const double animWall = static_cast<double>(host.now() - anim0) / 1e6;
    std::printf("  an animation by poll count %5.2f %% of one core\n",
                (bench::processCpuSeconds() - animCpu0) / animWall * 100.0);

    const bool met = cpuPercent <= 0.3 && std::abs(off) <= 2.0 && behindMs <= behindAim && rss < 40.0;
    if (!met) std::printf("  MISSED an aim\n");
    return met ? 0 : 1;
  } catch (const ProgramEnd& end) {
    std::printf("bench_window: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
