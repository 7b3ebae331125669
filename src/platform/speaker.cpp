#include "platform/speaker.h"

#include <algorithm>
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

bool Speaker::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.idle();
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
}

std::optional<std::int64_t> Speaker::nextChange() const {
  std::lock_guard lock(mutex_);
  if (const auto& tone = queue_.current()) return tone->end;
  return std::nullopt;
}

std::size_t Speaker::takeStarts(std::span<ToneSpan> out) {
  std::lock_guard lock(mutex_);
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

bool Speaker::render(float* out, int frames, int sampleRate) {
  using music::kTicksPerSecond;
  std::lock_guard lock(mutex_);
  if (sampleRate <= 0) {
    std::fill(out, out + std::max(frames, 0), 0.0f);
    return false;
  }
  const bool lowBefore = lowDue_;
  if (sampleRate != rate_) {
    // Sample n sounds at tick tickBase_ + (n - sampleBase_) * ticks / rate,
    // worked out afresh for each sample, so durations never drift.
    if (rate_ != 0) tickBase_ += (sample_ - sampleBase_) * kTicksPerSecond / rate_;
    sampleBase_ = sample_;
    rate_ = sampleRate;
  }
  int done = 0;
  while (done < frames) {
    const std::int64_t tick = tickBase_ + (sample_ - sampleBase_) * kTicksPerSecond / rate_;
    queue_.advanceTo(tick, *this);
    int run = frames - done;
    int hz = 0;
    if (const auto& tone = queue_.current()) {
      // The first sample whose tick reaches the end of the entry.
      const std::int64_t end = sampleBase_ + ((tone->end - tickBase_) * rate_ + kTicksPerSecond - 1) / kTicksPerSecond;
      run = static_cast<int>(std::min<std::int64_t>(run, end - sample_));
      hz = tone->hz;
    }
    voice_.render(out + done, run, hz, rate_);
    done += run;
    sample_ += run;
  }
  return lowDue_ && !lowBefore;
}

}  // namespace brindell
