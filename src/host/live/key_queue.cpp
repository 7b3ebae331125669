#include "host/live/key_queue.h"

#include <algorithm>

namespace brindell {

// In the order they came: a key never goes before one taken earlier.
std::int64_t KeyQueue::stamp() { return keys_.empty() ? now_ : std::max(now_, keys_.back().at); }

void KeyQueue::deliver(std::int64_t t, KeySink& sink) {
  while (!keys_.empty() && keys_.front().at <= t) {
    const Stamped key = std::move(keys_.front());
    keys_.pop_front();
    if (key.repeat) sink.keyRepeated(key.key);
    else sink.keyPressed(key.key);
    if (oneAMeeting_) break;
  }
}

}  // namespace brindell
