#pragma once
// The host for tests and the replay tool: a virtual clock that jumps instead
// of sleeping, keys that arrive at given virtual times, a readable screen, a
// record of the music, and no I/O beyond the files the program asks for.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/host.h"

namespace brindell {

// Thrown when a scripted run has gone on as long as it was allowed to.
struct RunStopped {};

class HeadlessHost final : public Host, private MachineListener {
 public:
  struct Played {
    std::int64_t at;
    std::string music;
  };
  struct Tone {
    std::int64_t at;
    int hz;  // 0 for a silence
    std::int64_t duration;
  };

  explicit HeadlessHost(double startTimeOfDay = 12 * 3600.0) : startTimeOfDay_(startTimeOfDay) {}

  // Keys (and other scripted actions) happen in the order given, each no
  // earlier than its time.
  void pressAt(std::int64_t at, std::string key);
  void at(std::int64_t when, std::function<void()> action);
  // Presses keys one after another, gap microseconds apart, after the last one queued.
  void type(std::string_view keys, std::int64_t gap = 100'000);
  // Called when every scripted key has been handed over, to schedule more;
  // returns whether it did. So a long script need not be held all at once.
  void whenKeysRunOut(std::function<bool()> refill) { refill_ = std::move(refill); }
  // Ends the run (RunStopped) this long after the last scripted key;
  // nullopt lets it run for ever.
  void stopAfter(std::optional<std::int64_t> micros) { stopAfter_ = micros; }
  std::int64_t lastKeyTime() const { return lastAt_; }
  // Copies the program's terminal output to a stream as it comes.
  void echoTerminal(std::ostream* out) { echo_ = out; }

  std::int64_t now() override { return clock_; }
  void waitUntil(std::int64_t t) override;
  void pollInput(const Meeting& meeting, KeySink& sink) override;
  void present(const Screen&) override {}
  void setDisplay(Display display) override { displays_.push_back(display); }
  void terminal(std::string_view text) override {
    terminal_ += text;
    if (echo_) *echo_ << text << std::flush;
  }
  void errorLine(std::string_view text) override {
    errors_ += text;
    errors_ += '\n';
  }
  double startTimeOfDay() override { return startTimeOfDay_; }
  MachineListener* listener() override { return this; }
  // The record of the music is kept only when asked for (a test that looks
  // at it, a trace), so that a long run's memory stays flat.
  void recordMusic(bool on) { recording_ = on; }

  const std::vector<Display>& displays() const { return displays_; }
  const std::string& terminalText() const { return terminal_; }
  const std::string& errorText() const { return errors_; }
  bool soundOffShown() const { return soundOffShown_; }
  const std::vector<Played>& played() const { return played_; }
  const std::vector<Tone>& tones() const { return tones_; }

 private:
  struct Key {
    std::int64_t at;
    std::string text;
    std::function<void()> action;  // when set, runs instead of a key press
  };
  bool nextKeyDue(std::int64_t t);
  void soundOffShown(bool off) override { soundOffShown_ = off; }
  void musicPlayed(std::int64_t at, std::string_view music) override {
    if (recording_) played_.push_back({at, std::string(music)});
  }
  void toneStarted(std::int64_t at, int hz, std::int64_t duration) override {
    if (recording_) tones_.push_back({at, hz, duration});
  }

  std::vector<Key> keys_;
  std::size_t next_ = 0;
  std::int64_t lastAt_ = 0;
  std::function<bool()> refill_;
  std::int64_t clock_ = 0;
  std::optional<std::int64_t> stopAfter_ = 60'000'000;
  double startTimeOfDay_;
  std::ostream* echo_ = nullptr;
  std::vector<Display> displays_;
  std::string terminal_;
  std::string errors_;
  bool recording_ = false;
  bool soundOffShown_ = false;
  std::vector<Played> played_;
  std::vector<Tone> tones_;
};

}  // namespace brindell
