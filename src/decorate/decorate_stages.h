#pragma once
// The decorating stages, in the order the sequence runs them.
#include "program/program.h"

namespace brindell {

// A stand or trunk under the tree, or none.
void StandStage(Program& p);
// Finds the tree's first row (topRow), then a star or angel on top, or none.
void TopperStage(Program& p);
// Lights of twelve colours, placed with the cursor; kept only on the screen.
void SteadyLightStage(Program& p);
// Lights of six colours, placed with the cursor and recorded in FlashTable.
void FlashingLightStage(Program& p);
// Ornaments of six kinds, placed with the cursor.
void OrnamentStage(Program& p);

}  // namespace brindell
