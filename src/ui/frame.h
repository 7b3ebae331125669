#pragma once
// The screen conventions every stage shares: the stage frame, the regions,
// menu lines, the keypad diagram and the stage name.
#include <string_view>

#include "program/program.h"
#include "program/tree.h"
#include "ui/menu_geometry.h"

namespace brindell {

namespace region {
inline constexpr Rect kHeadingBox{0, 0, 233, 58};
inline constexpr Rect kLeftPanel{0, 60, 232, 310};
inline constexpr Rect kStageNameBox{0, 312, 233, 345};
inline constexpr Rect kRightArea{240, 0, 639, 349};
}  // namespace region

// The menus' text cells are the left panel's whole cells.
static_assert(menu_geometry::kPanelFirstRow == (region::kLeftPanel.y1 + kCellHeight - 1) / kCellHeight + 1 &&
              menu_geometry::kPanelLastRow == (region::kLeftPanel.y2 + 1) / kCellHeight &&
              menu_geometry::kPanelColumns == (region::kLeftPanel.x2 + 1) / kCellWidth);

inline constexpr std::string_view kProductName = "Brindell";

// Clears the screen's left panel before a new menu or instruction text.
void clearLeftPanel(Program& p);

// Fills the tree area with black: the outline's pixels and everything on them.
void clearTreeArea(Program& p);

// Draws one row of the outline, of half-width w, in a colour.
void drawTreeRow(Program& p, int row, int halfWidth, int colour);

// A border three pixels thick inside r: two outer lines, then an inner one.
void drawThickBorder(Program& p, const Rect& r, int outer, int inner);

// Draws the heading, the stage-name box, the right area, the tree-area
// border and the two placeholder texts.
void drawStageFrame(Program& p);

// The keypad compass in the left panel: the layout editor's middle line
// says "wide/thin" and its digits are white; the others say "left/right".
enum class KeypadDiagram { Layout, Placing };
void drawKeypadDiagram(Program& p, KeypadDiagram kind);

// Prints a stage name into the stage-name box in green.
void printStageName(Program& p, int column, std::string_view name);

}  // namespace brindell
