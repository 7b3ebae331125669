#pragma once
#include "program/program.h"

namespace brindell {

// The first stage: the outline editor, then the foliage colouring.
void LayoutStage(Program& p);

// The second half of the layout stage, after F in the editor.
void foliageStep(Program& p);

// Draws every non-empty row of the outline in one colour.
void drawOutline(Program& p, int colour);

}  // namespace brindell
