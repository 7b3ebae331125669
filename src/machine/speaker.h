#pragma once
// The speaker: the player's settings, its note queue and its voice. The
// program's thread queues notes and the machine's clock moves the queue on,
// with a sound device or without, so the music keeps the same time in a
// window as in a replay. A device plays the notes as a stream of samples,
// made on the same thread as far as they are known: each note from the
// sample its first tick maps to, for exactly the samples its ticks give, so
// that the stream is the replay's own. The drift between a device and the
// clock is taken up only in silences.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "machine/event.h"
#include "machine/host.h"
#include "machine/music/music_reader.h"
#include "machine/note_queue.h"
#include "machine/square_voice.h"

namespace brindell {

// The first sample of the stream at or after tick t, and the tick of sample n.
inline constexpr std::int64_t sampleAtTick(std::int64_t tick) {
  return (tick * AudioPull::kRate + music::kTicksPerSecond - 1) / music::kTicksPerSecond;
}
inline constexpr std::int64_t tickAtSample(std::int64_t sample) {
  return sample * music::kTicksPerSecond / AudioPull::kRate;
}

class Speaker final : public AudioPull, private NoteQueue::Listener {
 public:
  // Entries started and not yet collected, and notes started that no device
  // has played yet; the oldest go when either overflows.
  static constexpr std::size_t kStartLog = 128;

  // The queue-low event whose trap decides, when the queue runs low, whether
  // that is remembered at all (set before sound starts).
  void connect(const Event& queueLow) { queueLow_ = &queueLow; }
  void setThreshold(int notes) { queue_.setThreshold(notes); }

  // The player's settings.
  music::PlayerSettings& settings() { return settings_; }

  std::size_t room() const { return queue_.room(); }
  // Nothing queued and nothing sounding, on the clock.
  bool queueIdle() const { return queue_.idle(); }
  // Nothing left for a device to play either: it may rest.
  bool idle() const override;
  void push(const music::Entry& entry) { queue_.push(entry); }
  // Keeps an idle queue from starting while a string is being read.
  void holdIfIdle();
  void release() { queue_.hold(false); }

  // Moves the timeline on to tick t of the machine's clock.
  void advanceTo(std::int64_t tick);
  // The tick at which the timeline next changes (the sounding entry ends),
  // nullopt when nothing sounds.
  std::optional<std::int64_t> nextChange() const;
  // Copies out the entries that started since the last call; returns how many.
  std::size_t takeStarts(std::span<ToneSpan> out);
  // advanceTo, the queue-low event (when it ran low with the event not off)
  // and a first takeStarts, as the machine does them at each meeting.
  struct Advanced {
    bool queueLow = false;
    std::size_t started = 0;
  };
  Advanced advance(std::int64_t tick, std::span<ToneSpan> out);

  void follow() override;
  int render(float* out, const Ask& ask) override;
  Place place() const override { return {made_, sampleAtTick(clock_), waiting_}; }

 private:
  void started(const ToneSpan& tone) override;
  void queueLow() override;
  // The notes known to sound from the stream's place on, into known_: those
  // started, then those queued straight after the one sounding. Returns the
  // tick up to which the stream is known: the clock's, or the end of what
  // is queued.
  std::int64_t collectKnown();

  music::PlayerSettings settings_;
  const Event* queueLow_ = nullptr;
  NoteQueue queue_;
  std::int64_t clock_ = 0;  // the tick the clock has moved the queue to
  bool following_ = false;
  std::deque<ToneSpan> toPlay_;  // notes started that the stream has not played out
  std::vector<ToneSpan> known_;
  SquareVoice voice_;
  std::int64_t made_ = 0;           // the stream's next sample
  std::int64_t entered_ = -1;       // the first tick of the last note the stream began
  bool waiting_ = false;            // stopped in silence for want of a note: the next starts at once
  std::int64_t tookUpBefore_ = -1;  // the first tick of the note after the last silence drift was taken up in
  std::int64_t holding_ = 0;        // silent samples still to add there
  std::array<ToneSpan, kStartLog> log_{};
  std::size_t logHead_ = 0;
  std::size_t logSize_ = 0;
  bool lowDue_ = false;
};

}  // namespace brindell
