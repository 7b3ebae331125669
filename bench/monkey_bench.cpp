// The long key monkey: a million keys or more over all stages, with fixed
// seeds, and what it saw. bench_monkey [KEYS] [SEEDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/monkey.h"

// Runs the random-key test once for each seed from 1 up, prints what each run saw, and folds the
// results into one exit status, 0 or 1. The seeds are fixed, so a failing seed can be run again by
// its number.
int main(int argc, char** argv) {
  using namespace brindell::testing;
  // The count is for each seed, not for the whole bench: 250,000 keys times 4 seeds gives the
  // default million.
  const std::int64_t keys = argc > 1 ? std::atoll(argv[1]) : 250'000;
  const int seeds = argc > 2 ? std::atoi(argv[2]) : 4;
  const auto start = std::chrono::steady_clock::now();
  std::int64_t total = 0;
  bool ok = true;
  for (int seed = 1; seed <= seeds; ++seed) {
    const MonkeyReport r = runMonkey(BRINDELL_DATA_FILE, static_cast<std::uint32_t>(seed), keys);
    total += r.keys;
    std::string seen;
    for (const auto& s : r.stagesSeen) seen += s + " ";
    const bool good = r.errors.empty() && r.otherEnds == 0 && r.lowestFlashCount >= 0 && r.highestFlashCount <= 256 &&
                      r.answeredAtEnd;
    // A bad seed does not stop the loop; the later ones still run and report, but ok stays false.
    ok = ok && good;
    std::printf(
        "seed %d: %lld keys, %d program runs (%d clean ends), flashCount %d..%d, answered at the end: %s%s\n"
        "  seen: %s\n",
        seed, static_cast<long long>(r.keys), r.programs, r.cleanEnds, r.lowestFlashCount, r.highestFlashCount,
        r.answeredAtEnd ? "yes" : "NO", r.errors.empty() ? "" : (", errors: " + r.errors).c_str(), seen.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("monkey: %lld keys in %.1f s: %s\n", static_cast<long long>(total), seconds, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
