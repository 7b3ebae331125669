// The machine's music calls: reading music strings into the speaker's queue,
// the waits of the two modes, and moving the queue on by the clock, which a
// sound device follows.
#include <array>

#include "machine/machine.h"
#include "machine/music/music_reader.h"
#include "machine/speaker.h"

namespace brindell {

namespace {
constexpr int kMaxThreshold = 32;
}  // namespace

void Machine::startSound() {
  speaker_->connect(queueLow_);
  if (host_.startAudio(*speaker_)) speaker_->follow();
}

void Machine::advanceMusic() {
  std::array<ToneSpan, 16> batch;
  const Speaker::Advanced moved = speaker_->advance(ticksAtMicros(emu_), batch);
  if (moved.queueLow) queueLow_.signal();
  for (std::size_t n = moved.started; n > 0; n = n == batch.size() ? speaker_->takeStarts(batch) : 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const ToneSpan& tone = batch[i];
      const std::int64_t at = microsAtTick(tone.start);
      const std::int64_t duration = microsAtTick(tone.end) - at;
      tell([&](MachineListener& l) { l.toneStarted(at, tone.hz, duration); });
    }
  }
}

void Machine::startMusic() {
  speaker_->release();
  advanceMusic();  // the first entry starts now
}

void Machine::playOut() {
  startMusic();
  waitFor([this] { return speaker_->queueIdle(); });
}

void Machine::play(std::string_view musicText) {
  using music::Mode;
  using Step = music::MusicReader::Step;
  advanceMusic();
  boundary();
  ++musicCalls_;
  tell([&](MachineListener& l) { l.musicPlayed(emu_, musicText); });

  music::PlayerSettings& settings = speaker_->settings();
  music::MusicReader reader(musicText, settings);
  // Sound starts once the string has been read or the queue has filled.
  speaker_->holdIfIdle();
  bool foregroundNotes = false;
  for (;;) {
    const Mode before = settings.mode;
    switch (reader.next()) {
      case Step::Note:
        for (const music::Entry& entry : reader.entries()) {
          if (speaker_->room() == 0) {
            startMusic();
            waitFor([this] { return speaker_->room() > 0; });
          }
          speaker_->push(entry);
          if (speaker_->room() == 0) startMusic();
        }
        if (settings.mode == Mode::Foreground) foregroundNotes = true;
        break;
      case Step::Mode:
        // Notes read in the foreground sound before the string goes on in the background.
        if (before == Mode::Foreground && settings.mode == Mode::Background && foregroundNotes) {
          playOut();
          foregroundNotes = false;
        }
        break;
      case Step::End:
        if (settings.mode == Mode::Foreground) playOut();
        else startMusic();
        return;
      case Step::Fault:
        startMusic();
        fail(err::kIllegalCall);
        return;
    }
  }
}

void Machine::onPlay(int threshold, std::function<void()> handler) {
  boundary();
  if (threshold < 1 || threshold > kMaxThreshold) {
    fail(err::kIllegalCall);
    return;
  }
  speaker_->setThreshold(threshold);
  queueLow_.install(std::move(handler));
}

void Machine::setPlayTrap(Trap trap) {
  advanceMusic();
  boundary();
  queueLow_.setTrap(trap);
}

}  // namespace brindell
