/*
 * Plays its notes only while soundOff is 0; setSoundOff changes that flag and the window's display
 * together.
 */
#include "ui/sounds.h"

namespace brindell {

void clickSound(Program& p) {
  if (p.state.soundOff == 0) p.machine.play("mfl24o2 c o3c");
}

void buzzSound(Program& p) {
  if (p.state.soundOff == 0) p.machine.play("l4o0c");
}

void setSoundOff(Program& p, int off) {
  p.state.soundOff = static_cast<std::int16_t>(off);
  p.machine.showSoundOff(off == 1);
}

}  // namespace brindell
