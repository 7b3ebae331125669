/*
 * Queues keys in stamp order and hands on those that are due.
 */
#include "platform/host/common/key_queue.h"

#include <algorithm>

namespace brindell {

// With spacing 50, two keys at now_ 100 are stamped 100 and 150.
std::int64_t KeyQueue::stamp() {
  const std::int64_t at = last_ ? std::max(now_, *last_ + spacing_) : now_;
  last_ = at;
  return at;
}

void KeyQueue::deliver(std::int64_t t, KeySink& sink) {
  while (!keys_.empty() && keys_.front().at <= t) {
    const Stamped key = std::move(keys_.front());
    keys_.pop_front();
    if (key.repeat) sink.keyRepeated(key.key);
    else sink.keyPressed(key.key);
  }
}

}  // namespace brindell
