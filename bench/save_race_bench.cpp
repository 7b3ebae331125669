// Layout saves under the two things that have lost people's work: a kill in
// the middle of a save, and two programs saving one name at once. Each run
// saves through the machine's own bsave in child processes; the file must
// always be there and whole, whatever moment the kill lands on, and a reader
// looking at it while two savers race must never see it missing, empty or
// half written.
//   bench_save_race [--runs N] [--dir FOLDER]
// Prints how many runs ended with the file damaged or missing (aim 0) and
// exits 1 if any run did, or a reader saw a bad file, or a save that did go
// in was reported as failed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;
using namespace brindell;

constexpr std::size_t kWords = 259;  // a layout file's outline
constexpr std::size_t kFileBytes = 7 + kWords * 2;
constexpr const char* kName = "FIR.TRE";

// A layout that tells which saver wrote it and which of its saves it was,
// and whose every word follows from those two, so a file mixed from two
// saves, or cut short, is seen.
std::array<std::int16_t, kWords> layout(int saver, int serial) {
  std::array<std::int16_t, kWords> words{};
  words[0] = static_cast<std::int16_t>(saver);
  words[1] = static_cast<std::int16_t>(serial & 0x7fff);
  for (std::size_t i = 2; i < kWords; ++i)
    words[i] = static_cast<std::int16_t>((saver * 7919 + (serial & 0x7fff) * 31 + static_cast<int>(i) * 17) & 0x7fff);
  return words;
}

enum class Seen { Whole, Missing, Empty, Damaged };

Seen look(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Seen::Missing;
  std::array<unsigned char, kFileBytes + 1> bytes{};
  std::size_t got = 0;
  for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(fd);
  if (got == 0) return Seen::Empty;
  if (got != kFileBytes || bytes[0] != 0xFD || bytes[5] != 0x06 || bytes[6] != 0x02) return Seen::Damaged;
  auto word = [&](std::size_t i) { return static_cast<std::int16_t>(bytes[7 + 2 * i] | bytes[8 + 2 * i] << 8); };
  const auto expected = layout(word(0), word(1));
  for (std::size_t i = 0; i < kWords; ++i)
    if (word(i) != expected[i]) return Seen::Damaged;
  return Seen::Whole;
}

// A saver in a child process: `saves` saves (for ever when 0) of its own
// layouts, then its count of saves reported failed on `report`.
pid_t startSaver(const fs::path& dir, int saver, int saves, int report) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int failed = 0;
  {
    HeadlessHost host;
    Machine machine(host, dir);
    machine.onError([](int) {});
    for (int serial = 1; saves == 0 || serial <= saves; ++serial)
      if (!machine.bsave(kName, layout(saver, serial), 0, kWords * 2)) ++failed;
  }
  if (report >= 0 && ::write(report, &failed, sizeof failed) != sizeof failed) ::_exit(3);
  ::_exit(0);
}

void plantFirstFile(const fs::path& dir) {
  HeadlessHost host;
  Machine machine(host, dir);
  machine.bsave(kName, layout(0, 0), 0, kWords * 2);
}

// Entries a folder listing shows (hidden ones begin with a dot), and hidden ones.
std::pair<int, int> entries(const fs::path& dir) {
  int shown = 0, hidden = 0;
  for (const auto& e : fs::directory_iterator(dir)) ++(e.path().filename().string().front() == '.' ? hidden : shown);
  return {shown, hidden};
}

struct Totals {
  int runs = 0, badEnd = 0, strays = 0, scratch = 0, mostScratch = 0;
  long reads = 0, missing = 0, empty = 0, damaged = 0;
  long saves = 0, failed = 0;
};

// One or two savers, killed at a random moment.
void killRun(const fs::path& dir, std::mt19937& random, int savers, Totals& t) {
  plantFirstFile(dir);
  std::vector<pid_t> pids;
  for (int s = 1; s <= savers; ++s) pids.push_back(startSaver(dir, s, 0, -1));
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30'000)(random)));
  for (pid_t pid : pids) ::kill(pid, SIGKILL);
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  ++t.runs;
  if (look(dir / kName) != Seen::Whole) ++t.badEnd;
  const auto [shown, hidden] = entries(dir);
  t.strays += shown - 1;
  t.scratch += hidden;
  t.mostScratch = std::max(t.mostScratch, hidden);
}

// Two savers of `saves` saves each while this process reads the file.
void raceRun(const fs::path& dir, int saves, Totals& t) {
  plantFirstFile(dir);
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  std::vector<pid_t> pids = {startSaver(dir, 1, saves, fds[1]), startSaver(dir, 2, saves, fds[1])};
  ::close(fds[1]);
  int running = 2;
  while (running > 0) {
    switch (look(dir / kName)) {
      case Seen::Whole: break;
      case Seen::Missing: ++t.missing; break;
      case Seen::Empty: ++t.empty; break;
      case Seen::Damaged: ++t.damaged; break;
    }
    ++t.reads;
    for (pid_t& pid : pids)
      if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        --running;
      }
  }
  for (int failed; ::read(fds[0], &failed, sizeof failed) == sizeof failed;) t.failed += failed;
  ::close(fds[0]);
  t.saves += 2L * saves;
  ++t.runs;
  if (look(dir / kName) != Seen::Whole) ++t.badEnd;
  const auto [shown, hidden] = entries(dir);
  t.strays += shown - 1;
  t.scratch += hidden;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = static_cast<int>(brindell::bench::numberFlag(argc, argv, "--runs", 400));
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--dir") base = argv[i + 1];
  const fs::path root = base / ("bench-save-race-" + std::to_string(::getpid()));
  std::mt19937 random(std::random_device{}());

  Totals kills, races;
  for (int r = 0; r < runs; ++r) {
    const fs::path dir = root / ("kill-" + std::to_string(r));
    fs::create_directories(dir);
    killRun(dir, random, 1 + r % 2, kills);
  }
  for (int r = 0; r < runs; ++r) {
    const fs::path dir = root / ("race-" + std::to_string(r));
    fs::create_directories(dir);
    raceRun(dir, 30, races);
  }
  fs::remove_all(root);

  std::printf("saves killed at a random moment (one or two savers): %d runs\n", kills.runs);
  std::printf("  ended with the file damaged or missing   %d   (aim 0)\n", kills.badEnd);
  std::printf("  left an entry a listing shows            %d   (aim 0)\n", kills.strays);
  std::printf("  hidden scratch files left                %d, at most %d by one run (one a saver)\n", kills.scratch,
              kills.mostScratch);
  std::printf("two savers on one name, %ld saves, a reader looking: %d runs\n", races.saves, races.runs);
  std::printf("  ended with the file damaged or missing   %d   (aim 0)\n", races.badEnd);
  std::printf("  reads                                    %ld\n", races.reads);
  std::printf("    saw the file missing                   %ld   (aim 0)\n", races.missing);
  std::printf("    saw it at 0 bytes                      %ld   (aim 0)\n", races.empty);
  std::printf("    saw it damaged                         %ld   (aim 0)\n", races.damaged);
  std::printf("  saves reported failed                    %ld   (aim 0)\n", races.failed);
  std::printf("  scratch files left                       %d   (aim 0)\n", races.scratch + races.strays);
  const bool ok = kills.badEnd == 0 && kills.strays == 0 && races.badEnd == 0 && races.missing == 0 &&
                  races.empty == 0 && races.damaged == 0 && races.failed == 0 && races.scratch + races.strays == 0;
  return ok ? 0 : 1;
}
