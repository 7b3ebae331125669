#include "platform/speaker.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace brindell {

void Speaker::setThreshold(int notes) {
  std::lock_guard lock(mutex_);
  queue_.setThreshold(notes);
}

std::size_t Speaker::room() const {
  std::lock_guard lock(mutex_);
  return queue_.room();
}

bool Speaker::queueIdle() const {
  std::lock_guard lock(mutex_);
  return queue_.idle();
}

bool Speaker::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.idle() && toPlay_.empty() && voice_.silent();
}

void Speaker::push(const music::Entry& entry) {
  std::lock_guard lock(mutex_);
  queue_.push(entry);
}

void Speaker::holdIfIdle() {
  std::lock_guard lock(mutex_);
  if (queue_.idle()) queue_.hold(true);
}

void Speaker::release() {
  std::lock_guard lock(mutex_);
  queue_.hold(false);
}

void Speaker::advanceTo(std::int64_t tick) {
  std::lock_guard lock(mutex_);
  queue_.advanceTo(tick, *this);
  known_ = std::max(known_, tick);
}

std::optional<std::int64_t> Speaker::nextChange() const {
  std::lock_guard lock(mutex_);
  if (const auto& tone = queue_.current()) return tone->end;
  return std::nullopt;
}

Speaker::Advanced Speaker::advance(std::int64_t tick, std::span<ToneSpan> out) {
  std::lock_guard lock(mutex_);
  queue_.advanceTo(tick, *this);
  known_ = std::max(known_, tick);
  const bool low = std::exchange(lowDue_, false);
  return {low, takeStartsLocked(out)};
}

std::size_t Speaker::takeStarts(std::span<ToneSpan> out) {
  std::lock_guard lock(mutex_);
  return takeStartsLocked(out);
}

std::size_t Speaker::takeStartsLocked(std::span<ToneSpan> out) {
  const std::size_t n = std::min(out.size(), logSize_);
  for (std::size_t i = 0; i < n; ++i) out[i] = log_[(logHead_ + i) % kStartLog];
  logHead_ = (logHead_ + n) % kStartLog;
  logSize_ -= n;
  return n;
}

void Speaker::started(const ToneSpan& tone) {
  if (logSize_ == kStartLog) {
    logHead_ = (logHead_ + 1) % kStartLog;
    --logSize_;
  }
  log_[(logHead_ + logSize_) % kStartLog] = tone;
  ++logSize_;
  if (following_ && tone.hz > 0) toPlay_.push_back(tone);
}

void Speaker::queueLow() {
  // Read as it happens: an event that falls due while the trap is off is lost,
  // even if the trap is on again by the time the program's thread looks.
  if (queueLow_ && queueLow_->trap() != Trap::Off) lowDue_ = true;
}

bool Speaker::takeQueueLow() {
  std::lock_guard lock(mutex_);
  return std::exchange(lowDue_, false);
}

void Speaker::startFollowing(std::int64_t base) {
  std::lock_guard lock(mutex_);
  following_ = true;
  hostBase_ = base;
}

void Speaker::setHostBase(std::int64_t base) {
  std::lock_guard lock(mutex_);
  hostBase_ = base;
}

// Sample n plays tick tickBase_ + (n - sampleBase_) * ticks / rate, worked
// out afresh for each sample, so durations never drift.
std::int64_t Speaker::tickAt(std::int64_t sample) const {
  return tickBase_ + (sample - sampleBase_) * music::kTicksPerSecond / rate_;
}

// The first sample that plays tick t or later.
std::int64_t Speaker::sampleAt(std::int64_t tick) const {
  return sampleBase_ + ((tick - tickBase_) * rate_ + music::kTicksPerSecond - 1) / music::kTicksPerSecond;
}

// Where the device should be is the clock's time at `hostAt`, less the
// follow time. Small drift waits for a silence; a device that has fallen
// far behind (it was stopped, or the host stood still) is put right at once.
void Speaker::follow(std::int64_t hostAt) {
  // Never past what the clock has played: notes may still start there.
  const std::int64_t target = std::min(known_, ticksAtMicros(hostAt - hostBase_ - kFollowMicros));
  const std::int64_t here = tickAt(sample_);
  const std::int64_t drift = target - here;
  const bool silent = voice_.silent() && (toPlay_.empty() || toPlay_.front().start > here);
  std::int64_t to = here;
  if (std::abs(drift) > ticksAtMicros(kFarMicros)) {
    to = target;
  } else if (silent && std::abs(drift) > ticksAtMicros(kDriftMicros)) {
    // Only silence is skipped: a note waiting ahead still plays whole.
    to = toPlay_.empty() ? target : std::min(target, toPlay_.front().start);
  }
  if (to == here) return;
  tickBase_ = to;
  sampleBase_ = sample_;
}

void Speaker::render(float* out, int frames, int sampleRate, std::int64_t hostAt) {
  std::lock_guard lock(mutex_);
  if (sampleRate <= 0 || frames <= 0) {
    std::fill(out, out + std::max(frames, 0), 0.0f);
    return;
  }
  if (sampleRate != rate_) {
    if (rate_ != 0) tickBase_ = tickAt(sample_);
    sampleBase_ = sample_;
    rate_ = sampleRate;
  }
  follow(hostAt);
  int done = 0;
  while (done < frames) {
    const std::int64_t tick = tickAt(sample_);
    while (!toPlay_.empty() && toPlay_.front().end <= tick) toPlay_.pop_front();
    int run = frames - done;
    int hz = 0;
    if (!toPlay_.empty()) {
      const ToneSpan& tone = toPlay_.front();
      const bool sounding = tone.start <= tick;
      if (sounding) hz = tone.hz;
      run = static_cast<int>(std::min<std::int64_t>(run, sampleAt(sounding ? tone.end : tone.start) - sample_));
    } else if (tick < known_) {
      run = static_cast<int>(std::min<std::int64_t>(run, sampleAt(known_) - sample_));
    } else {
      // The clock has not got this far: the device waits here in silence,
      // and what it lost is taken up later.
      voice_.render(out + done, frames - done, 0, rate_);
      sample_ += frames - done;
      sampleBase_ += frames - done;
      return;
    }
    voice_.render(out + done, run, hz, rate_);
    done += run;
    sample_ += run;
  }
}

}  // namespace brindell
