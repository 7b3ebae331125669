#include "host/headless/headless_host.h"

#include <algorithm>

namespace brindell {

void HeadlessHost::pressAt(std::int64_t at, std::string key) {
  lastAt_ = std::max(at, lastAt_);
  keys_.push_back({lastAt_, std::move(key), {}});
}

void HeadlessHost::at(std::int64_t t, std::function<void()> action) {
  lastAt_ = std::max(t, lastAt_);
  keys_.push_back({lastAt_, {}, std::move(action)});
}

void HeadlessHost::type(std::string_view keys, std::int64_t gap) {
  std::int64_t at = std::max(lastKeyTime(), clock_);
  for (char c : keys) {
    at += gap;
    pressAt(at, std::string(1, c));
  }
}

// As a window host's sleep ends when input comes, this one ends at the
// next scripted key.
void HeadlessHost::waitUntil(std::int64_t t) {
  if (next_ < keys_.size()) t = std::min(t, keys_[next_].at);
  clock_ = std::max(clock_, t);
}

// Whether the next scripted key is due by the machine's time t (which trails
// the clock while the machine makes up a rest), refilling the script once it
// has all been handed over.
bool HeadlessHost::nextKeyDue(std::int64_t t) {
  if (next_ == keys_.size() && refill_) {
    keys_.clear();
    next_ = 0;
    if (!refill_()) refill_ = nullptr;
  }
  return next_ < keys_.size() && keys_[next_].at <= t;
}

void HeadlessHost::pollInput(const Meeting& meeting, KeySink& sink) {
  const std::int64_t t = meeting.at;
  clock_ = std::max(clock_, t);
  while (nextKeyDue(t)) {
    const Key k = keys_[next_++];  // a copy: an action may schedule more
    if (k.action) k.action();
    else sink.keyPressed(k.text);
  }
  if (stopAfter_ && next_ == keys_.size() && !refill_ && t > lastKeyTime() + *stopAfter_) throw RunStopped{};
}

}  // namespace brindell
