#include "platform/host/common/key_queue.h"

namespace brindell {

void KeyQueue::deliver(std::int64_t t, KeySink& sink) {
  while (!keys_.empty() && keys_.front().at <= t) {
    const Stamped key = std::move(keys_.front());
    keys_.pop_front();
    if (key.repeat) sink.keyRepeated(key.key);
    else sink.keyPressed(key.key);
  }
}

}  // namespace brindell
