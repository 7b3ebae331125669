#pragma once
#include "app/program.h"

namespace brindell {

// The tree's geometry: row r lies on y = r + kTreeTop, and a row of
// half-width w covers x = kTreeCentre - w ... kTreeCentre - 1 + w, so the
// centre line falls between x = 439 and 440.
inline constexpr int kLastTreeRow = kTreeRows - 1;
inline constexpr int kTreeTop = 42;
inline constexpr int kTreeCentre = 440;
inline constexpr int kFullHalfWidth = 189;  // fills the tree area exactly

// The first stage: the outline editor, then the foliage colouring.
void LayoutStage(Program& p);

// The second half of the layout stage, after F in the editor.
void foliageStep(Program& p);

// Draws every non-empty row of the outline in one colour.
void drawOutline(Program& p, int colour);

}  // namespace brindell
