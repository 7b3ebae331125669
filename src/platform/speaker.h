#pragma once
// The speaker: the player's settings, its note queue and its voice. The
// program's thread queues notes; with a sound device the audio thread moves
// the queue on sample by sample, without one the machine moves it by its
// clock. The queue is shared under one mutex.
#include <array>
#include <cstddef>
#include <cstdint>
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
  bool idle() const override;
  void push(const music::Entry& entry);
  // Keeps an idle queue from starting while a string is being read.
  void holdIfIdle();
  void release();

  // Without a device: moves the timeline on to tick t.
  void advanceTo(std::int64_t tick);
  // Without a device: the tick at which the timeline next changes (the
  // sounding entry ends), nullopt when nothing sounds.
  std::optional<std::int64_t> nextChange() const;
  // Copies out the entries that started since the last call; returns how many.
  std::size_t takeStarts(std::span<ToneSpan> out);

  // With a device, on its thread.
  bool render(float* out, int frames, int sampleRate) override;

 private:
  void started(const ToneSpan& tone) override;
  void queueLow() override;

  music::PlayerSettings settings_;
  const Event* queueLow_ = nullptr;

  mutable std::mutex mutex_;
  NoteQueue queue_;
  SquareVoice voice_;
  int rate_ = 0;
  std::int64_t sample_ = 0;      // next sample to render
  std::int64_t sampleBase_ = 0;  // sample and tick at which rate_ took effect
  std::int64_t tickBase_ = 0;
  std::array<ToneSpan, kStartLog> log_{};
  std::size_t logHead_ = 0;
  std::size_t logSize_ = 0;
  bool lowDue_ = false;
};

}  // namespace brindell
