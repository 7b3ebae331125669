// The machine's music calls. (Being written.)
#include "platform/machine.h"
#include "platform/speaker.h"

namespace brindell {

// The rate is kept because nextDue takes 0 to mean no sound device and then wakes the machine for
// the speaker's note changes itself.
void Machine::startSound() { audioRate_ = host_.startAudio(*speaker_); }

void Machine::advanceMusic() {}

void Machine::play(std::string_view music) {
  boundary();
  host_.musicPlayed(emu_, music);
}

void Machine::onPlay(int, std::function<void()> handler) { queueLow_.install(std::move(handler)); }

void Machine::setPlayTrap(Trap trap) {
  boundary();
  queueLow_.setTrap(trap);
}

}  // namespace brindell
