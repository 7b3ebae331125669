#pragma once
// The key monkey: random keys, every kind the program reads, driven through
// the whole program on the headless host from a fixed seed, so a failure can
// be replayed. Quitting is made rare so that the later stages are reached;
// when the program ends it is started again on the same machine. At the end a
// fixed way out (Enter, X, 1, R, F, Q, a key, a few times over) must end the
// program with status 0: the program still answers keys.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "machine/keys.h"
#include "machine/program_end.h"

namespace brindell::testing {

struct MonkeyReport {
  std::int64_t keys = 0;
  int programs = 0;          // program runs started
  int cleanEnds = 0;         // runs that ended with status 0
  int otherEnds = 0;         // runs that ended with another status
  int lowestFlashCount = 0;  // over every check
  int highestFlashCount = 0;
  std::string errors;  // what the error trap wrote: empty unless something failed
  bool answeredAtEnd = false;
  std::set<std::string, std::less<>> stagesSeen;  // where the checks found the program
};

inline std::vector<std::string> monkeyKeys() {
  std::vector<std::string> keys;
  // No "/": with it a typed folder could be the root, and a save put a file
  // there; without it a folder change goes one level at a time (see below).
  for (char c = 32; c < 127; ++c)
    if (c != 'q' && c != 'Q' && c != '/') keys.emplace_back(1, c);
  for (int k = static_cast<int>(NamedKey::Enter); k <= static_cast<int>(NamedKey::KeypadEnter); ++k)
    for (bool numLock : {true, false}) keys.push_back(keyText(static_cast<NamedKey>(k), numLock));
  // The letters the stages act on, and the keypad, come up more often.
  for (const char* c : {"f", "F", "p", "P", "s", "1", "2", "3", "4", "6", "7", "8", "9", "x", "X", "\r"})
    for (int i = 0; i < 3; ++i) keys.emplace_back(c);
  return keys;
}

inline MonkeyReport runMonkey(const std::filesystem::path& dataFile, std::uint32_t seed, std::int64_t keyCount) {
  namespace fs = std::filesystem;
  // The program works deep inside a folder of its own, so that the layout
  // dialogs, going up a level at a time, only ever write inside it.
  const fs::path root =
      fs::temp_directory_path() / ("brindell-monkey-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
  const fs::path dir = root / "a/b/c/d/e/f/g/h/trees";
  fs::remove_all(root);
  fs::create_directories(dir);
  fs::copy_file(dataFile, dir / "BRINDELL.DAT");

  MonkeyReport report;
  HeadlessHost host;
  host.stopAfter(120'000'000);
  Machine machine(host, dir);
  Program* running = nullptr;
  auto check = [&] {
    if (!running) return;
    report.stagesSeen.emplace(running->where);
    report.lowestFlashCount = std::min<int>(report.lowestFlashCount, running->state.flashCount);
    report.highestFlashCount = std::max<int>(report.highestFlashCount, running->state.flashCount);
  };

  std::mt19937 random(seed);
  const std::vector<std::string> pool = monkeyKeys();
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<std::int64_t> gap(5'000, 150'000);
  std::uniform_int_distribution<int> rare(0, 199);
  std::int64_t at = 0, pressed = 0;
  std::optional<std::int64_t> wayOutFrom;
  host.whenKeysRunOut([&] {
    if (pressed < keyCount) {
      for (int i = 0; i < 64 && pressed < keyCount; ++i, ++pressed) {
        at += gap(random);
        host.pressAt(at, rare(random) == 0 ? "q" : pool[pick(random)]);
      }
      host.at(at, check);
      return true;
    }
    if (wayOutFrom) return false;
    wayOutFrom = at;
    for (int round = 0; round < 4; ++round)
      for (const char* k : {"\r", "x", "1", "r", "f", "q", "k"}) host.pressAt(at += 400'000, k);
    return true;
  });

  for (;;) {
    Program p(machine);
    running = &p;
    ++report.programs;
    try {
      runBrindell(p);
    } catch (const ProgramEnd& end) {
      (end.status == 0 ? report.cleanEnds : report.otherEnds) += 1;
      check();
      if (wayOutFrom && machine.elapsed() > *wayOutFrom) {
        report.answeredAtEnd = end.status == 0;
        break;
      }
      continue;
    } catch (const RunStopped&) {
      break;  // the way out did not end the program
    }
  }
  running = nullptr;
  report.keys = pressed;
  report.errors = host.errorText();
  fs::remove_all(root);
  return report;
}

}  // namespace brindell::testing
