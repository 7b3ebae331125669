/*
 * Passes pictures from the calling thread to an encoding thread as rectangles of changed pixels,
 * through a queue guarded by lock_. frame() finds each rectangle by comparing with handed_, and
 * run() lays them in order over a screen of its own to get whole pictures back for its Animation.
 * finish() sets end_, on which run() empties the queue, encodes the rest and calls save(), whose
 * result wakes wait(). Without threads, here_ does the encoding inside frame() and finish().
 */
#include "output/animation_saver.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "output/animation.h"

namespace brindell {

namespace {

// A browser page without shared memory has no threads to start.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Also covers unchanged pixels between the two: 2 x 2 at (0, 0) and 1 x 1 at (5, 5) join into 6 x
// 6.
FrameRect joined(const FrameRect& a, const FrameRect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

}  // namespace

AnimationSaver::AnimationSaver(std::filesystem::path file, FrameSize source, FrameSize out, std::int64_t start,
                               std::function<void()> saved)
    : file_(std::move(file)), source_(source), saved_(std::move(saved)), lastAt_(start) {
  // Started in the constructor's body, when the lock, queue and condition that run() uses at once
  // are all constructed.
  if (kThreads) worker_ = std::thread([this, start, out] { run(start, out); });
  else here_ = std::make_unique<Animation>(source, out, start);
}

// finish() does nothing if it was called before. The join has to come before the members go, as
// the worker uses them to its end.
AnimationSaver::~AnimationSaver() {
  finish(lastAt_);
  if (worker_.joinable()) worker_.join();
}

// Reads from handed_, so the new picture must be copied there first.
AnimationSaver::Change AnimationSaver::changeOf(FrameRect rect, std::int64_t at) const {
  Change change{rect, {}, at};
  change.pixels.reserve(static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h));
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const auto* row = handed_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source_.w) + rect.x;
    change.pixels.insert(change.pixels.end(), row, row + rect.w);
  }
  return change;
}

void AnimationSaver::frame(std::span<const std::uint8_t> pixels, std::int64_t at) {
  if (finished_ || pixels.size() != static_cast<std::size_t>(source_.w) * static_cast<std::size_t>(source_.h)) return;
  // Moved on even when the picture turns out unchanged, so the last picture lasts until the latest
  // moment reported.
  lastAt_ = std::max(lastAt_, at);
  FrameRect rect{0, 0, source_.w, source_.h};
  // The first picture goes over whole, because run() starts from a screen of zeros.
  if (handed_.empty()) {
    handed_.assign(pixels.begin(), pixels.end());
  } else {
    rect = changedRect(handed_, pixels, source_);
    if (rect.w == 0) return;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(source_.w) + rect.x;
      std::memcpy(handed_.data() + row, pixels.data() + row, static_cast<std::size_t>(rect.w));
    }
  }
  if (here_) {
    here_->frame(handed_, at);
    return;
  }
  Change change = changeOf(rect, at);
  std::lock_guard hold(lock_);
  // With nothing waiting, a change is queued whatever its size, so the limit cannot block a large
  // picture.
  if (!waiting_.empty() && waitingBytes_ + change.pixels.size() > kMostWaitingBytes) {
    // Behind: the last change waiting takes this one in, at its own moment.
    Change& last = waiting_.back();
    waitingBytes_ -= last.pixels.size();
    // handed_ already holds the newest picture, so the joined rectangle is simply read afresh. The
    // worker needs no waking, the queue not having been empty.
    last = changeOf(joined(last.rect, rect), last.at);
    waitingBytes_ += last.pixels.size();
    return;
  }
  waitingBytes_ += change.pixels.size();
  waiting_.push_back(std::move(change));
  changed_.notify_all();
}

void AnimationSaver::finish(std::int64_t end) {
  if (std::exchange(finished_, true)) return;
  if (here_) {
    save(here_->finish(std::max(end, lastAt_)));
    here_.reset();
    return;
  }
  std::lock_guard hold(lock_);
  end_ = std::max(end, lastAt_);
  changed_.notify_all();
}

std::optional<std::string> AnimationSaver::result() const {
  std::lock_guard hold(lock_);
  return result_;
}

// Needs finish() to have been called, since only then does a result come.
std::string AnimationSaver::wait() {
  std::unique_lock hold(lock_);
  changed_.wait(hold, [this] { return result_.has_value(); });
  return *result_;
}

void AnimationSaver::run(std::int64_t start, FrameSize out) {
  Animation animation(source_, out, start);
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(source_.w) * static_cast<std::size_t>(source_.h));
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return !waiting_.empty() || end_; });
    // The queue is looked at before end_, so changes handed over before finish() are still
    // encoded.
    if (waiting_.empty()) break;  // and so finished
    const Change change = std::move(waiting_.front());
    waiting_.pop_front();
    waitingBytes_ -= change.pixels.size();
    // Encoding runs unlocked, so frame() never waits for it.
    hold.unlock();
    for (int y = 0; y < change.rect.h; ++y)
      std::memcpy(screen.data() + static_cast<std::size_t>(change.rect.y + y) * static_cast<std::size_t>(source_.w) +
                      change.rect.x,
                  change.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(change.rect.w),
                  static_cast<std::size_t>(change.rect.w));
    animation.frame(screen, change.at);
    hold.lock();
  }
  const std::int64_t end = *end_;
  // save() takes lock_ itself, and a std::mutex cannot be locked twice by one thread.
  hold.unlock();

  save(animation.finish(end));
}

void AnimationSaver::save(const std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (bytes.empty()) error = "the animation could not be made";
  else saveBytes(file_, bytes, error);
  {
    std::lock_guard hold(lock_);
    result_ = error;
    changed_.notify_all();
  }
  // Called after the result is set and the lock released, so the callback can call result().
  if (saved_) saved_();
}

}  // namespace brindell
