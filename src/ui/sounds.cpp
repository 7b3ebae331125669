#include "ui/sounds.h"

namespace brindell {

void clickSound(Program& p) {
  if (p.state.soundOff == 0) p.machine.play("mfl24o2 c o3c");
}

void buzzSound(Program& p) {
  if (p.state.soundOff == 0) p.machine.play("l4o0c");
}

}  // namespace brindell
