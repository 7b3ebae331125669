// The headless host's clock jumps instead of sleeping: 60 virtual seconds of
// keyboard polling should take at most half a second of real time.
#include <chrono>
#include <cstdio>

#include "host/headless/headless_host.h"
#include "machine/machine.h"

int main() {
  using namespace brindell;
  HeadlessHost host;
  host.stopAfter(std::nullopt);
  Machine m(host);
  m.screenGraphics();

  constexpr std::int64_t kVirtual = 60'000'000;
  long polls = 0;
  const auto start = std::chrono::steady_clock::now();
  while (m.elapsed() < kVirtual) {
    if (!m.inkey().empty()) return 2;
    ++polls;
  }
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("headless host: 60 virtual seconds of polling (%ld polls) in %.3f s real   (aim <= 0.5 s)\n", polls,
              real);
  return real <= 0.5 ? 0 : 1;
}
