#pragma once
// The speaker's background queue and its timeline, kept in ticks of the
// 1,193,180 Hz clock. Entries play one straight after another; a queue that
// has run dry starts its next entry at the moment it is moved on. Pure code:
// whoever owns it supplies the time and the locking.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "machine/music/music_reader.h"

namespace brindell {

inline constexpr std::int64_t ticksAtMicros(std::int64_t micros) { return micros * music::kTicksPerSecond / 1'000'000; }
// The first microsecond at which the clock has reached the tick.
inline constexpr std::int64_t microsAtTick(std::int64_t tick) {
  return (tick * 1'000'000 + music::kTicksPerSecond - 1) / music::kTicksPerSecond;
}

// An entry as it sounds: [start, end) in ticks, hz 0 for a silence.
struct ToneSpan {
  std::int64_t start;
  std::int64_t end;
  int hz;
};

class NoteQueue {
 public:
  static constexpr std::size_t kCapacity = 38;

  class Listener {
   public:
    virtual void started(const ToneSpan& tone) = 0;
    virtual void queueLow() = 0;

   protected:
    ~Listener() = default;
  };

  std::size_t size() const { return size_; }
  std::size_t room() const { return kCapacity - size_; }
  // Sounding parts and rests waiting (silent parts are not counted).
  int notes() const { return notes_; }
  // Nothing sounding and nothing waiting.
  bool idle() const { return !current_ && size_ == 0; }
  const std::optional<ToneSpan>& current() const { return current_; }
  // The i-th entry waiting, i < size().
  const music::Entry& waiting(std::size_t i) const { return ring_[(head_ + i) % kCapacity]; }

  // Needs room(): pushing a full queue throws std::logic_error.
  void push(const music::Entry& entry);
  // While held, an idle queue keeps its entries waiting.
  void hold(bool held) { held_ = held; }
  // The queue-low event fires when a note is taken while exactly this many
  // were waiting, the one taken included; 0 switches it off.
  void setThreshold(int notes) { threshold_ = notes; }

  // Moves the timeline on to tick t, starting every entry due by then.
  void advanceTo(std::int64_t t, Listener& listener);

 private:
  std::array<music::Entry, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  int notes_ = 0;
  int threshold_ = 0;
  bool held_ = false;
  std::optional<ToneSpan> current_;
};

}  // namespace brindell
