#include "machine/speaker.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace brindell {

namespace {
// Drift is taken up a little at a time, unless it has grown past kFar.
constexpr std::int64_t kMostTakenUp = AudioPull::kRate / 200;  // 5 ms
constexpr std::int64_t kFar = AudioPull::kRate / 20;           // 50 ms
}  // namespace

bool Speaker::idle() const { return queue_.idle() && toPlay_.empty() && voice_.silent(); }

void Speaker::holdIfIdle() {
  if (queue_.idle()) queue_.hold(true);
}

void Speaker::advanceTo(std::int64_t tick) {
  queue_.advanceTo(tick, *this);
  clock_ = std::max(clock_, tick);
}

std::optional<std::int64_t> Speaker::nextChange() const {
  if (const auto& tone = queue_.current()) return tone->end;
  return std::nullopt;
}

Speaker::Advanced Speaker::advance(std::int64_t tick, std::span<ToneSpan> out) {
  advanceTo(tick);
  const bool low = std::exchange(lowDue_, false);
  return {low, takeStarts(out)};
}

std::size_t Speaker::takeStarts(std::span<ToneSpan> out) {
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
  if (!following_ || tone.hz == 0) return;
  if (toPlay_.size() == kStartLog) toPlay_.pop_front();
  toPlay_.push_back(tone);
}

void Speaker::follow() {
  following_ = true;
  made_ = std::max(made_, sampleAtTick(clock_));
  waiting_ = true;
}

void Speaker::queueLow() {
  // Read as it happens: an event that falls due while the trap is off is lost,
  // even if the trap is on again by the time the machine looks.
  if (queueLow_ && queueLow_->trap() != Trap::Off) lowDue_ = true;
}

std::int64_t Speaker::collectKnown() {
  while (!toPlay_.empty() && sampleAtTick(toPlay_.front().end) <= made_) toPlay_.pop_front();
  known_.assign(toPlay_.begin(), toPlay_.end());
  // What waits behind the sounding entry starts as it ends, one straight
  // after another, whatever the clock does; its silences are known too.
  const auto& current = queue_.current();
  std::int64_t end = std::max(clock_, known_.empty() ? 0 : known_.back().end);
  if (!current) return end;
  std::int64_t at = current->end;
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const music::Entry& entry = queue_.waiting(i);
    const ToneSpan tone{at, at + entry.units * music::kTicksPerUnit, entry.hz};
    at = tone.end;
    if (tone.hz > 0) known_.push_back(tone);
  }
  return std::max(end, at);
}

int Speaker::render(float* out, const Ask& ask) {
  const std::int64_t limit = std::min(sampleAtTick(collectKnown()), ask.until);
  const int ramp = SquareVoice::rampSamples(kRate);
  const std::int64_t takeUp = ask.takeUp;
  std::size_t next = 0;  // the first of known_ not yet over
  int done = 0;
  while (done < ask.most && made_ < limit) {
    while (next < known_.size() && sampleAtTick(known_[next].end) <= made_) ++next;
    const ToneSpan* tone = next < known_.size() ? &known_[next] : nullptr;
    const int room = ask.most - done;
    if (tone) {
      const std::int64_t from = sampleAtTick(tone->start);
      if (tone->start != entered_ && from < made_ && voice_.silent()) {
        // Begun late (the silence before it was made too soon): it starts
        // now and still lasts its whole length.
        made_ = from;
      }
      if (from <= made_) {
        entered_ = tone->start;
        waiting_ = false;
        const auto run =
            static_cast<int>(std::min<std::int64_t>({room, sampleAtTick(tone->end) - made_, limit - made_}));
        voice_.render(out + done, run, tone->hz, kRate);
        made_ += run;
        done += run;
        continue;
      }
    }
    // Silence, up to the next note or as far as it is known.
    const std::int64_t silenceEnd = tone ? sampleAtTick(tone->start) : limit;
    if (voice_.silent()) {
      if (!tone && !ask.silence) {
        waiting_ = true;  // nothing to play: the device plays its own silence
        break;
      }
      if (tone && waiting_ && !ask.silence) {
        made_ = silenceEnd;  // a note after a wait starts at once
        continue;
      }
      if (takeUp != 0 && tone && tone->start != tookUpBefore_) {
        // Once a silence, and so little that a phrase keeps its breaks and
        // its swing: at most half of it skipped, or its length again added,
        // and no more than kMostTakenUp unless the device is far out.
        tookUpBefore_ = tone->start;
        const std::int64_t length = silenceEnd - made_;
        const std::int64_t most = std::abs(takeUp) > kFar ? length : kMostTakenUp;
        if (takeUp > 0) {
          made_ += std::min({takeUp, length / 2, most});
          continue;
        }
        holding_ = std::min({-takeUp, length, most});
      }
      if (holding_ > 0) {
        const auto hold = static_cast<int>(std::min<std::int64_t>(holding_, room));
        std::fill(out + done, out + done + hold, 0.0f);
        done += hold;
        holding_ -= hold;
        continue;
      }
    }
    std::int64_t run = std::min<std::int64_t>(room, std::min(silenceEnd, limit) - made_);
    // A fade with nothing after it is made, and then no more silence.
    if (!tone && !ask.silence) run = std::min<std::int64_t>(run, ramp);
    voice_.render(out + done, static_cast<int>(run), 0, kRate);
    made_ += run;
    done += static_cast<int>(run);
  }
  return done;
}

}  // namespace brindell
