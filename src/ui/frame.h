#pragma once
// The screen conventions every stage shares: the stage frame, the regions,
// menu lines, the keypad diagram and the stage name.
#include <initializer_list>
#include <string_view>

#include "app/program.h"

namespace brindell {

namespace colour {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
                     kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
                     kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

struct Rect {
  int x1, y1, x2, y2;
};

namespace region {
inline constexpr Rect kLeftPanel{0, 60, 232, 310};
inline constexpr Rect kTreeArea{251, 42, 628, 300};
inline constexpr Rect kTreeBorder{250, 41, 629, 301};
}  // namespace region

inline constexpr std::string_view kProductName = "Brindell";

// Clears the screen's left panel before a new menu or instruction text.
void clearLeftPanel(Program& p);

// Draws the heading, the stage-name box, the right area, the tree-area
// border and the two placeholder texts.
void drawStageFrame(Program& p);

// Prints texts from (row, column) in alternating colours, light grey first
// and white for every second one, with a line end after the last:
// {"(", "1", ") Style 1"} is a menu line, and the finish line has five parts.
void printMenuLine(Program& p, int row, int column, std::initializer_list<std::string_view> parts);
// The decorating stages' "(F) Finished  (Q) Quit".
void printFinishLine(Program& p, int row, int column);

// The keypad compass in the left panel: the layout editor's middle line
// says "wide/thin" and its digits are white; the others say "left/right".
enum class KeypadDiagram { Layout, Placing };
void drawKeypadDiagram(Program& p, KeypadDiagram kind);

// Prints a stage name into the stage-name box in green.
void printStageName(Program& p, int column, std::string_view name);

}  // namespace brindell
