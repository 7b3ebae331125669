// The soak: Start over again and again through all seven stages on the
// headless host, each cycle drawing, filling and decorating a tree and
// watching its show. The process's peak memory after the last cycle must be
// what it was after the tenth. bench_soak [CYCLES]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "machine/program_end.h"

namespace {

// Peak resident memory of this process, in kB.
long peakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// One cycle from the outline editor to the show's Start over: an outline,
// the texture, stand 1, star 1, a steady light, a flashing light, a star
// ornament, then two seconds of the show.
constexpr const char* kCycle[] = {"4", "4", "4", "2", "2", "2", "1", "1", "f", "r", "f", "1", "f", "1", "f", "a", "p",
                                  "6", "6", "p", "f", "f", "y", "p", "4", "p", "f", "f", "3", "p", "8", "p", "f", "f"};

}  // namespace

int main(int argc, char** argv) {
  using namespace brindell;
  namespace fs = std::filesystem;
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  const fs::path dir = fs::temp_directory_path() / ("brindell-soak-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(BRINDELL_DATA_FILE, dir / "BRINDELL.DAT", fs::copy_options::overwrite_existing);

  HeadlessHost host;
  host.stopAfter(30'000'000);
  Machine machine(host, dir);
  const auto start = std::chrono::steady_clock::now();
  std::int64_t at = 10'000'000;  // after the title
  int scheduled = 0, done = 0;
  long peakAt10 = 0, peakAtEnd = 0, lastPeak = 0;
  Program* running = nullptr;
  int layoutStarts = 0;
  host.whenKeysRunOut([&] {
    if (scheduled == cycles) return false;
    for (const char* k : kCycle) host.pressAt(at += 300'000, k);
    host.pressAt(at += 2'000'000, "s");  // Start over, after two seconds of the show
    // The carol phrase that is playing ends first: the next click waits for it.
    at += 12'000'000;
    ++scheduled;
    host.at(at, [&] {
      ++done;
      if (const long now = peakKb(); now != lastPeak) {
        if (std::getenv("SOAK_VERBOSE")) std::printf("soak: peak %ld kB after cycle %d\n", now, done);
        lastPeak = now;
      }
      if (done == 10) peakAt10 = peakKb();
      if (done == cycles) peakAtEnd = peakKb();
      if (running && running->where == std::string_view("LayoutStage")) ++layoutStarts;
    });
    if (scheduled == cycles) host.pressAt(at += 300'000, "q"), host.pressAt(at += 300'000, "x");
    return true;
  });
  int status = -1;
  try {
    Program p(machine);
    running = &p;
    runBrindell(p);
  } catch (const ProgramEnd& end) { status = end.status; } catch (const RunStopped&) {
  }
  fs::remove_all(dir);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool ok =
      status == 0 && done == cycles && layoutStarts == cycles && host.errorText().empty() && peakAtEnd == peakAt10;
  std::printf("soak: %d cycles (%d back in the first stage) in %.1f s real, %.0f s virtual; exit status %d\n", done,
              layoutStarts, seconds, static_cast<double>(machine.elapsed()) / 1e6, status);
  std::printf("soak: peak memory %ld kB after cycle 10, %ld kB after cycle %d: %s\n", peakAt10, peakAtEnd, cycles,
              ok ? "ok" : "FAILED");
  if (!host.errorText().empty()) std::printf("soak: errors: %s\n", host.errorText().c_str());
  return ok ? 0 : 1;
}
