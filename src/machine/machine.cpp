#include "machine/machine.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "machine/keys.h"
#include "machine/speaker.h"

namespace brindell {

Machine::Machine(Host& host, const std::filesystem::path& folder)
    : host_(host), speaker_(std::make_unique<Speaker>()), folder_(folderPath(folder)) {
  // Emulated time counts from 0 on every host, so that a session's moments
  // are the same in a replay.
  hostBase_ = readClock();
  quietSince_ = emu_;
  nextSync_ = emu_ + kBatchMicros;
  startTimeOfDay_ = host_.startTimeOfDay();
  if (MachineListener* heard = host_.listener()) listen(*heard);
  startSound();
  host_.attach(*this);
}

Machine::~Machine() {
  host_.stopAudio();
  host_.detach(*this);
}

bool Machine::fail(int code) {
  if (!errorHandler_) throw std::runtime_error("machine error " + std::to_string(code) + " with no handler");
  errorHandler_(code);
  return false;
}

void Machine::boundary() {
  // A handler's own machine calls pass boundaries too; its event stays held
  // until it switches the trap on again, so it is never re-entered.
  while (f1_.service() || queueLow_.service()) ++stimuli_;
}

void Machine::keyPressed(std::string_view key) {
  ++presses_;
  if (inputs_ && clockStarted_) inputs_->key(emu_, key);
  if (isF1(key) && f1_.trap() != Trap::Off) {
    f1_.signal();
    return;
  }
  if (keys_.size() < kKeyBufferSize) keys_.emplace_back(key);
}

void Machine::keyRepeated(std::string_view key) {
  if (isF1(key) && f1_.trap() != Trap::Off) return;  // a held F1 switches the sound once
  if (keys_.empty()) keyPressed(key);
}

// --- display ---------------------------------------------------------------

void Machine::screenGraphics() {
  boundary();
  display_ = Display::Graphics;
  screen_.clear();
  host_.setDisplay(display_);
  // The clock starts once the window is open: the time the host took to
  // start up and open it is not a lag to make up.
  if (!clockStarted_) {
    clockStarted_ = true;
    rebase(std::max<std::int64_t>(hostBase_, readClock() - emu_));
  }
  present();
}

void Machine::present() {
  screenShown_ = true;
  host_.present(screen_);
}

void Machine::screenText() {
  boundary();
  display_ = Display::Text;
  host_.setDisplay(display_);
}

void Machine::showSoundOff(bool off) {
  boundary();
  tell([off](MachineListener& l) { l.soundOffShown(off); });
}

void Machine::cls() {
  boundary();
  screen_.clear();
}

void Machine::color(int colour) {
  boundary();
  screen_.setColour(colour);
}

void Machine::locate(int row, int column) {
  boundary();
  screen_.locate(row, column);
}

void Machine::print(std::string_view text, bool lineEnd) {
  boundary();
  if (display_ == Display::Graphics) {
    screen_.print(text, lineEnd);
  } else {
    host_.terminal(text);
    if (lineEnd) host_.terminal("\n");
  }
}

void Machine::printInt(int value, bool lineEnd) {
  boundary();
  if (display_ == Display::Graphics) {
    screen_.printInt(value, lineEnd);
  } else {
    host_.terminal(integerText(value));
    if (lineEnd) host_.terminal("\n");
  }
}

void Machine::line(int x1, int y1, int x2, int y2, int colour) {
  boundary();
  screen_.line(x1, y1, x2, y2, colour);
}

void Machine::box(int x1, int y1, int x2, int y2, int colour) {
  boundary();
  screen_.box(x1, y1, x2, y2, colour);
}

void Machine::fillBox(int x1, int y1, int x2, int y2, int colour) {
  boundary();
  screen_.fillBox(x1, y1, x2, y2, colour);
}

void Machine::put(int x, int y, std::span<const std::int16_t> words, std::size_t index, PutMode mode) {
  boundary();
  if (!screen_.put(x, y, words, index, mode)) fail(err::kIllegalCall);
}

void Machine::get(int x1, int y1, int x2, int y2, std::span<std::int16_t> dest) {
  boundary();
  if (!screen_.copy(x1, y1, x2, y2, dest)) fail(err::kIllegalCall);
}

// --- keyboard ----------------------------------------------------------------

std::string Machine::inkey() {
  boundary();
  spend(kSliceMicros);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string Machine::waitForKey() {
  for (;;) {
    boundary();
    {
      // Only a key, an event or the music can end this wait, and a rest ends
      // at each of them: the machine may rest at once, with no quiet spell
      // first. Not in the handlers run above, which may pace themselves.
      const KeyWait wait(keyWait_);
      spend(kSliceMicros);
    }
    if (keys_.empty()) continue;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    if (!key.empty()) return key;  // an empty one is passed over, as inkey's loop would
  }
}

void Machine::setF1Trap(Trap trap) {
  boundary();
  f1_.setTrap(trap);
}

// --- clock and random numbers ------------------------------------------------

double Machine::timer() {
  boundary();
  spend(kSliceMicros);
  return std::fmod(startTimeOfDay_ + static_cast<double>(emu_) / 1e6, 86400.0);
}

std::string Machine::timeText() {
  const auto seconds = static_cast<long>(std::floor(timer()));
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

void Machine::randomize(double seed) {
  boundary();
  std::int64_t bits = std::llround(seed * 1000.0);
  std::seed_seq seq{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  random_.seed(seq);
}

double Machine::rnd() {
  boundary();
  // 53 random bits, so every value is below 1.
  const std::uint64_t a = random_() >> 5, b = random_() >> 6;
  return static_cast<double>(a * 67108864ULL + b) / 9007199254740992.0;
}

}  // namespace brindell
