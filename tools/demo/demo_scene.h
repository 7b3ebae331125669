#pragma once
// What the window host demo draws: every kind of screen operation, a log of
// the keys as the program sees them, and a live status line.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "machine/machine.h"

namespace brindell::demo {

// "'a' (97)", "Enter (13)", "NUL 59 (F1)", ...
std::string describeKey(std::string_view key);

class Scene {
 public:
  explicit Scene(Machine& machine) : m_(machine) {}

  void drawBackdrop();
  void logKey(std::string_view key);
  // Moves the exclusive-or block one step along its track.
  void step();
  void status(long pollsLastSecond, bool toneOn, int sampleRate);

 private:
  static constexpr std::size_t kLogLines = 10;
  Machine& m_;
  std::deque<std::string> log_;
  std::array<std::int16_t, recordWords(32, 20)> block_{};
  int blockX_ = 8;
  int blockStep_ = 4;
  bool blockShown_ = false;
};

}  // namespace brindell::demo
