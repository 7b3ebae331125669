#pragma once
#include "program/program.h"

namespace brindell {

// Two short notes in the foreground; returns once they (and any music
// queued before them) have sounded.
void clickSound(Program& p);
// A low quarter note, after a failure message.
void buzzSound(Program& p);
// Sets soundOff (0 or 1) and lets the window show it.
void setSoundOff(Program& p, int off);

}  // namespace brindell
