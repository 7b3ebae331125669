// The window host while the program waits for a key: CPU of the whole
// process over 10 seconds, keyboard polls per real second (twice), and the
// peak memory. Needs a display; without one it runs itself under xvfb-run.
//
//   bench_window [--seconds N]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace {

using namespace brindell;

constexpr double kDesignPolls = 1e6 / Machine::kSliceMicros;  // 10,000

// Without a display, starts this benchmark again inside a virtual X server.
[[noreturn]] void rerunUnderXvfb(int argc, char** argv) {
  setenv("BRINDELL_BENCH_IN_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1920x1080x24")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::printf("bench_window: skipped: no display and no xvfb-run\n");
  std::exit(0);
}

// The program's key wait, for `micros` of real time; returns the polls made.
long waitForKey(SdlHost& host, Machine& m, std::int64_t micros) {
  const std::int64_t end = host.now() + micros;
  long polls = 0;
  // The program's loop polls only; the host clock is read now and then so
  // that measuring does not add to what is measured.
  while (polls % 10 != 0 || host.now() < end) {
    if (!m.inkey().empty()) std::printf("  (a key was pressed)\n");
    ++polls;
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
  double seconds = 10;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  const char* display = std::getenv("DISPLAY");
  if ((!display || !*display) && !std::getenv("BRINDELL_BENCH_IN_XVFB") && !std::getenv("SDL_VIDEODRIVER"))
    rerunUnderXvfb(argc, argv);

  try {
    SdlHost host;
    Machine m(host);
    m.screenGraphics();
    drawSomething(m);
    waitForKey(host, m, 1'000'000);  // settle: the window is up and shown

    const long first = waitForKey(host, m, 1'000'000);
    const long second = waitForKey(host, m, 1'000'000);

    const double cpu0 = bench::processCpuSeconds();
    const std::int64_t t0 = host.now();
    const long polls = waitForKey(host, m, static_cast<std::int64_t>(seconds * 1e6));
    const double wall = static_cast<double>(host.now() - t0) / 1e6;
    const double cpuPercent = (bench::processCpuSeconds() - cpu0) / wall * 100.0;
    const double rss = bench::peakRssMegabytes();

    auto off = [](double n) { return (n - kDesignPolls) / kDesignPolls * 100.0; };
    std::printf("window host waiting for a key (%.0f s):\n", wall);
    std::printf("  CPU of the process        %6.2f %% of one core   (aim <= 0.3 %%)\n", cpuPercent);
    std::printf("  polls in one real second  %6ld and %ld   (%+.2f %%, %+.2f %% of 10,000; aim within 2 %%)\n", first,
                second, off(static_cast<double>(first)), off(static_cast<double>(second)));
    std::printf("  polls per second, average %8.1f   over the %.0f s\n", static_cast<double>(polls) / wall, wall);
    std::printf("  peak RSS                  %6.1f MB   (aim < 40 MB)\n", rss);
    const bool met = cpuPercent <= 0.3 && std::abs(off(static_cast<double>(first))) <= 2.0 &&
                     std::abs(off(static_cast<double>(second))) <= 2.0 && rss < 40.0;
    if (!met) std::printf("  MISSED an aim\n");
    return met ? 0 : 1;
  } catch (const ProgramEnd& end) {
    std::printf("bench_window: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
