// The outline editor: the keypad moves a cursor row and widens or narrows
// it, and every pass writes the cursor's width into its row.
#include "assets/catalogue.h"
#include "layout/layout_files.h"
#include "layout/layout_stage.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

struct Editor {
  int cursorRow = 0;
  int cursorWidth = 1;
  int moveOnly = 0;
};

constexpr MenuLine kEditorLines[] = {
    {"C", ")  Clear layout"},
    {"D", ")  Draw mode "},
    {"S", ")  Save tree layout"},
    {"L", ")  Load tree layout"},
    {"F", ")  Finished  (", "Q", ") Quit"},
};
constexpr Menu kEditorMenu = {{}, 0, 17, 1, kEditorLines};

// The draw-mode word names the move-only state "on ", the writing state "off".
void printDrawMode(Program& p, std::string_view word) {
  p.machine.locate(18, 16);
  p.machine.color(colour::kLightGrey);
  p.machine.print(word, false);
}

void drawEditorScreen(Program& p, const Editor& e) {
  Machine& m = p.machine;
  m.cls();
  drawStageFrame(p);
  drawKeypadDiagram(p, KeypadDiagram::Layout);
  printMenu(p, kEditorMenu);
  printDrawMode(p, e.moveOnly ? "on " : "off");
  printStageName(p, 6, "Tree Layout Design");
  drawOutline(p, colour::kGreen);
}

void writeCursorRow(Program& p, const Editor& e) {
  Machine& m = p.machine;
  p.state.TreeLayout[static_cast<std::size_t>(e.cursorRow)] = static_cast<std::int16_t>(e.cursorWidth);
  const int y = rowY(e.cursorRow);
  m.line(kTreeArea.x1, y, kTreeArea.x2, y, colour::kBlack);
  if (e.cursorWidth > 0) drawTreeRow(p, e.cursorRow, e.cursorWidth, colour::kGreen);
}

// Each move puts the markers one pixel on without erasing the old copies;
// their black edges wipe the trail.
void putMarkers(Program& p, const Editor& e) {
  namespace c = catalogue;
  Machine& m = p.machine;
  const auto& bank = p.state.ImageBank;
  const int rowY = e.cursorRow + c::kRowMarkerOffset;
  const int right = c::kWidthMarkerOffset + e.cursorWidth, left = c::kWidthMarkerOffset - e.cursorWidth;
  m.put(c::kRowMarkerLeftX, rowY, bank, c::kRowMarkerLeft, PutMode::Replace);
  m.put(c::kRowMarkerRightX, rowY, bank, c::kRowMarkerRight, PutMode::Replace);
  m.put(right, c::kWidthMarkerAboveY, bank, c::kWidthMarkerAbove, PutMode::Replace);
  m.put(left, c::kWidthMarkerAboveY, bank, c::kWidthMarkerAbove, PutMode::Replace);
  m.put(right, c::kWidthMarkerBelowY, bank, c::kWidthMarkerBelow, PutMode::Replace);
  m.put(left, c::kWidthMarkerBelowY, bank, c::kWidthMarkerBelow, PutMode::Replace);
}

// The keypad: every test sees the same key, so a diagonal both moves and widens.
void applyKeypad(Editor& e, int d) {
  if ((d == 7 || d == 8 || d == 9) && e.cursorRow > 0) --e.cursorRow;
  if ((d == 1 || d == 2 || d == 3) && e.cursorRow < kLastTreeRow) ++e.cursorRow;
  if ((d == 1 || d == 4 || d == 7) && e.cursorWidth < kFullHalfWidth) ++e.cursorWidth;
  if ((d == 3 || d == 6 || d == 9) && e.cursorWidth > 0) --e.cursorWidth;
}

}  // namespace

void drawOutline(Program& p, int colour) {
  for (int r = 0; r < kTreeRows; ++r) {
    const int w = p.state.TreeLayout[static_cast<std::size_t>(r)];
    if (w != 0) drawTreeRow(p, r, w, colour);
  }
}

void LayoutStage(Program& p) {
  State& s = p.state;
  s.StageResult = kStay;
  Editor e;
  s.TreeLayout.fill(0);
  drawEditorScreen(p, e);
  for (;;) {
    if (e.moveOnly == 0) writeCursorRow(p, e);
    putMarkers(p, e);
    const std::string key = readKey(p);
    applyKeypad(e, keypadValue(key));
    if (key == "C") {
      clearTreeArea(p);
      s.TreeLayout.fill(0);
      clickSound(p);
    } else if (key == "D") {
      e.moveOnly = 1 - e.moveOnly;
      printDrawMode(p, e.moveOnly ? "on  " : "off");  // two blanks cover "off"
      clickSound(p);
    } else if (key == "Q") {
      s.StageResult = kQuit;
      clickSound(p);
      return;
    } else if (key == "S" || key == "L") {
      // The dialogs may draw anywhere; the screen is drawn afresh from the
      // outline, and a loaded outline is kept from the cursor until D.
      clickSound(p);
      if (key == "S") {
        saveLayoutDialog(p);
      } else {
        loadLayoutDialog(p);
        e.moveOnly = 1;
      }
      drawEditorScreen(p, e);
    } else if (key == "F") {
      clickSound(p);
      foliageStep(p);
      return;
    }
  }
}

}  // namespace brindell
