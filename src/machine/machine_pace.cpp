// How the machine keeps its clock in step with the host's. Emulated time
// moves only by what the program does (a slice a poll or clock read) and by
// the machine's own waits, never by the host's: the same keys at the same
// emulated moments give the same run everywhere. The machine meets its host
// every batch of emulated time, to take its keys and move the music on.
// While the program works, the machine runs up to a frame of the host's
// display ahead of the host's clock and sleeps the lead off, so a host that
// sleeps for real wakes once a frame. While it only waits, the machine rests
// first, until input or the next moment anything is due, with its clock
// standing still, and then lets the polls of the time rested run at full
// speed: a key reaches the buffer at the emulated moment it was pressed,
// and the meetings are the same as if it had never rested.
#include <algorithm>

#include "machine/machine.h"
#include "machine/note_queue.h"
#include "machine/speaker.h"

namespace brindell {

namespace {
// Emulated time may fall behind the host's clock while the program computes
// or the host stalls; up to this lag it is made up by the next batches, so
// the emulated PC keeps its one speed. A longer stall (the computer slept)
// is let go: the host's clock is taken from there on as it is.
constexpr std::int64_t kMaxLagMicros = 1'000'000;
}  // namespace

void Machine::spend(std::int64_t micros) {
  emu_ += micros;
  if (emu_ >= nextSync_) sync();
}

std::int64_t Machine::hostTime() { return readClock() - hostBase_; }

void Machine::rebase(std::int64_t base) { hostBase_ = base; }

void Machine::sync(bool mayRest) {
  if (emu_ < behindUntil_) {
    // Making up a rest: no sleep, and no need to look at the host's clock.
  } else if (const std::int64_t real = hostTime(); emu_ > real) {
    if (emu_ - real >= std::max(kBatchMicros, host_.frameMicros())) host_.waitUntil(emu_ + hostBase_);
  } else if (real - emu_ > kMaxLagMicros) {
    rebase(hostBase_ + real - emu_);
  }
  advanceMusic();
  host_.pollInput({emu_ + hostBase_, clock_}, *this);
  present();
  notice();
  // A key wait rests at once, unless what ends it is already here: nothing
  // the program does can come before the key, the event or the note that
  // ends the rest.
  const bool keyWaits = keyWait_ && keys_.empty() && !f1_.due() && !queueLow_.due();
  const bool waits = keyWaits || (emu_ - quietSince_ >= kIdleAfterMicros && emu_ >= selfPacedUntil_);
  if (mayRest && waits && emu_ >= behindUntil_) rest();
  nextSync_ = emu_ + kBatchMicros;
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
  host_.waitUntil(due + hostBase_);
  // A host that overslept its moment by much has lost that time; the lag
  // rule lets it go once the rest is made up.
  behindUntil_ = std::min(hostTime(), due);
}

// The next moment the program or the music needs the machine, in emulated
// time.
std::int64_t Machine::nextDue() const {
  std::int64_t due = emu_ + kMaxRestMicros;
  if (waitEnd_) due = std::min(due, *waitEnd_);
  if (const auto tick = speaker_->nextChange()) due = std::min(due, microsAtTick(*tick));
  return std::max(due, emu_);
}

// A music call's wait. The program does nothing meanwhile, so the machine
// rests through it as through any wait. Its end, like a timed wait's, is the
// program's reason for what it does next.
void Machine::waitFor(const std::function<bool()>& done) {
  while (!done()) {
    emu_ = nextSync_;
    sync(false);
    if (!done() && emu_ >= behindUntil_) rest();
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
