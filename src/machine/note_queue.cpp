#include "machine/note_queue.h"

#include <stdexcept>

namespace brindell {

void NoteQueue::push(const music::Entry& entry) {
  // The player waits for room before it pushes; a push on a full queue
  // would lose a note, so it is a fault in the player, not a case to handle.
  if (size_ == kCapacity) throw std::logic_error("note queue pushed while full");
  ring_[(head_ + size_) % kCapacity] = entry;
  ++size_;
  if (entry.counted) ++notes_;
}

void NoteQueue::advanceTo(std::int64_t t, Listener& listener) {
  for (;;) {
    std::int64_t start = t;
    if (current_) {
      if (current_->end > t) return;
      start = current_->end;  // no gap between queued entries
      current_.reset();
    } else if (held_) {
      return;
    }
    if (size_ == 0) return;
    const music::Entry entry = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    if (entry.counted) {
      if (notes_ == threshold_) listener.queueLow();
      --notes_;
    }
    current_ = ToneSpan{start, start + entry.units * music::kTicksPerUnit, entry.hz};
    listener.started(*current_);
  }
}

}  // namespace brindell
