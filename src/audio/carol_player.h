#pragma once
#include "program/program.h"

namespace brindell {

// Plays carol segment n (1..21) unless the sound is off; other numbers play nothing.
void playCarolSegment(Program& p, int n);
// The queue-low handler: queues the next segment, then traps the event again.
void carolRefill(Program& p);

}  // namespace brindell
