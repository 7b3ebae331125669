#pragma once
// What the machine benchmarks measure of their own process, and the display
// the window benchmarks need.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace brindell::bench {

// CPU seconds used by every thread of this process so far.
inline double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The most memory this process has held at once, in megabytes.
inline double peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The number after a flag such as "--seconds", or the fallback.
inline double numberFlag(int argc, char** argv, const char* flag, double fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == flag) return std::atof(argv[i + 1]);
  return fallback;
}

// Without a display, starts this benchmark again inside a virtual X server.
inline void needDisplay(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if ((display && *display) || std::getenv("BRINDELL_BENCH_IN_XVFB") || std::getenv("SDL_VIDEODRIVER")) return;
  setenv("BRINDELL_BENCH_IN_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1920x1080x24")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::printf("%s: skipped: no display and no xvfb-run\n", argv[0]);
  std::exit(0);
}

}  // namespace brindell::bench
