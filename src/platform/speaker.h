#pragma once
// The speaker: the player's settings, its note queue and its voice. The
// program's thread queues notes and the machine's clock moves the queue on,
// with a sound device or without, so the music keeps the same time in a
// window as in a replay. A device follows: it plays the notes as they
// started, a short fixed time behind the clock, and takes up the drift
// between its own clock and the host's in the silences. What the two
// threads share is under one mutex.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "platform/event.h"
#include "platform/host.h"
#include "platform/music/music_reader.h"
#include "platform/note_queue.h"
#include "platform/square_voice.h"

namespace brindell {

class Speaker final : public AudioPull, private NoteQueue::Listener {
 public:
  // Entries started and not yet collected; the oldest go when it overflows.
  static constexpr std::size_t kStartLog = 128;
  // How far behind the machine's clock a device plays: more than a device
  // buffer, so every note has started on the clock before it is heard.
  static constexpr std::int64_t kFollowMicros = 60'000;
  // The drift a device may gather before it is taken up in a silence, and
  // the distance it is put right at once, a note cut or not.
  static constexpr std::int64_t kDriftMicros = 15'000;
  static constexpr std::int64_t kFarMicros = 500'000;

  // The queue-low event whose trap decides, when the queue runs low, whether
  // that is remembered at all (set before sound starts).
  void connect(const Event& queueLow) { queueLow_ = &queueLow; }
  void setThreshold(int notes);
  // Whether the queue ran low, with the event not off, since the last call.
  // The program's thread signals the event itself; the audio thread only
  // reads its trap.
  bool takeQueueLow();

  // The player's settings, read and changed on the program's thread only.
  music::PlayerSettings& settings() { return settings_; }

  std::size_t room() const;
  // Nothing queued and nothing sounding, on the clock.
  bool queueIdle() const;
  // Nothing left for a device to play either: it may rest.
  bool idle() const override;
  void push(const music::Entry& entry);
  // Keeps an idle queue from starting while a string is being read.
  void holdIfIdle();
  void release();

  // Moves the timeline on to tick t of the machine's clock.
  void advanceTo(std::int64_t tick);
  // The tick at which the timeline next changes (the sounding entry ends),
  // nullopt when nothing sounds.
  std::optional<std::int64_t> nextChange() const;
  // Copies out the entries that started since the last call; returns how many.
  std::size_t takeStarts(std::span<ToneSpan> out);
  // advanceTo, takeQueueLow and a first takeStarts in one look at the queue,
  // as the machine does them at each meeting.
  struct Advanced {
    bool queueLow = false;
    std::size_t started = 0;
  };
  Advanced advance(std::int64_t tick, std::span<ToneSpan> out);

  // A device plays from now on; host time `base` is the clock's time 0.
  void startFollowing(std::int64_t base);
  void setHostBase(std::int64_t base);

  // With a device, on its thread.
  void render(float* out, int frames, int sampleRate, std::int64_t hostAt) override;

 private:
  void started(const ToneSpan& tone) override;
  std::size_t takeStartsLocked(std::span<ToneSpan> out);
  void queueLow() override;
  // On the device's thread, with the mutex held.
  std::int64_t tickAt(std::int64_t sample) const;
  std::int64_t sampleAt(std::int64_t tick) const;
  void follow(std::int64_t hostAt);

  music::PlayerSettings settings_;
  const Event* queueLow_ = nullptr;

  mutable std::mutex mutex_;
  NoteQueue queue_;
  std::int64_t known_ = 0;  // the tick the clock has moved the queue to
  // What a device has still to play, oldest first.
  bool following_ = false;
  std::int64_t hostBase_ = 0;
  std::deque<ToneSpan> toPlay_;
  SquareVoice voice_;
  int rate_ = 0;
  std::int64_t sample_ = 0;      // next sample to render
  std::int64_t sampleBase_ = 0;  // sample and tick it plays: the device's place
  std::int64_t tickBase_ = 0;
  std::array<ToneSpan, kStartLog> log_{};
  std::size_t logHead_ = 0;
  std::size_t logSize_ = 0;
  bool lowDue_ = false;
};

}  // namespace brindell
