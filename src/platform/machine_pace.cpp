// How the machine keeps its clock in step with the host's. Emulated time
// moves only by what the program does (a slice a poll or clock read) and by
// the machine's own waits. While the program works, the machine runs at
// most a batch ahead of the host and sleeps the lead off. While it only
// waits, the machine rests first, until input or the next moment anything
// is due, with its clock standing still, and then lets the polls of the time
// rested run at full speed: a key reaches the buffer at the emulated moment
// it was pressed, and the meetings with the host, every batch of emulated
// time, are the same as if it had never rested.
#include <algorithm>

#include "platform/machine.h"
#include "platform/note_queue.h"
#include "platform/speaker.h"

namespace brindell {

namespace {
// Emulated time may fall behind the host's clock while the program computes;
// past this lag it jumps forward so the time of day stays true. Smaller lags
// (a sleep that overslept) are made up by the next batches.
constexpr std::int64_t kMaxLagMicros = 50'000;
}  // namespace

void Machine::spend(std::int64_t micros) {
  emu_ += micros;
  if (emu_ >= nextSync_) sync();
}

void Machine::sync(bool mayRest) {
  const std::int64_t real = host_.now();
  if (emu_ < behindUntil_) {
    // Making up a rest: no sleep, and no jump over the polls still owed.
  } else if (emu_ > real) {
    host_.waitUntil(emu_);
  } else if (real - emu_ > kMaxLagMicros) {
    emu_ = real;
  }
  host_.pollInput(emu_, *this);
  advanceMusic();
  host_.present(screen_);
  notice();
  const bool quiet = emu_ - quietSince_ >= kIdleAfterMicros;
  if (mayRest && quiet && emu_ >= behindUntil_ && emu_ >= selfPacedUntil_) rest();
  nextSync_ = emu_ + batch();
}

// What happened since the last meeting: a stimulus (a key, a handler, the
// end of a wait) gives the program a reason to act; output (drawing,
// a music call) that comes without one after a quiet spell means the program
// paces itself by its polls, and resting would make it late.
void Machine::notice() {
  const Seen now{presses_, stimuli_, screen_.generation(), musicCalls_};
  const bool stimulus = now.presses != seen_.presses || now.stimuli != seen_.stimuli;
  const bool output = now.generation != seen_.generation || now.musicCalls != seen_.musicCalls;
  seen_ = now;
  if (output && !stimulus && emu_ - quietSince_ >= kIdleAfterMicros) selfPacedUntil_ = emu_ + kSelfPacedMicros;
  if (stimulus || output) quietSince_ = emu_;
}

void Machine::rest() {
  const std::int64_t due = nextDue();
  host_.waitUntil(due);
  // A host that overslept its moment by much has lost that time; the lag
  // rule jumps over it once the rest is made up.
  behindUntil_ = std::min(host_.now(), due);
}

// The next moment the program or the music needs the machine, in emulated
// time. With a sound device the music needs nothing: the device's thread
// wakes the host when the queue runs low.
std::int64_t Machine::nextDue() const {
  std::int64_t due = emu_ + kMaxRestMicros;
  if (waitEnd_) due = std::min(due, *waitEnd_);
  if (audioRate_ == 0)
    if (const auto tick = speaker_->nextChange()) due = std::min(due, microsAtTick(*tick));
  return std::max(due, emu_);
}

std::int64_t Machine::batch() const {
  const bool quiet = emu_ - quietSince_ >= kIdleAfterMicros;
  if (quiet && emu_ < selfPacedUntil_) return std::max(kBatchMicros, host_.idleBatchMicros());
  return kBatchMicros;
}

// A music call's wait. Its end, like a timed wait's, is the program's
// reason for what it does next.
void Machine::waitFor(const std::function<bool()>& done) {
  while (!done()) {
    emu_ = nextSync_;
    sync(false);
  }
  ++stimuli_;
}

void Machine::sleep(int seconds) {
  boundary();
  const std::int64_t end = emu_ + static_cast<std::int64_t>(seconds) * 1'000'000;
  const std::uint64_t pressesBefore = presses_;
  waitEnd_ = end;
  while (emu_ < end && presses_ == pressesBefore && !f1_.due() && !queueLow_.due()) {
    emu_ = std::min(end, nextSync_);
    if (emu_ >= nextSync_) sync();
  }
  waitEnd_.reset();
  ++stimuli_;
}

}  // namespace brindell
