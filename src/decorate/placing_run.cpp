// The placing run: restore what lay under the cursor, save the block at its
// new place, draw the picture there, and act on one key.
#include "decorate/placing_run.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "program/rounding.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

constexpr MenuLine kPlaceLine = {"P", ") Place light"};
constexpr MenuLine kSpeedLine = {"S", ") Speed Factor:"};
constexpr MenuLine kEndRunLine = {"F", ") Finished"};
constexpr MenuLine kRunLines[] = {kPlaceLine, kSpeedLine, kEndRunLine};
constexpr Menu kRunMenu = {{}, 0, 17, 5, kRunLines};

// The speed factor follows its label, its digit in column 23.
constexpr int kSpeedRow = kRunMenu.firstRow + 1;
constexpr int kSpeedColumn = kRunMenu.column + 2 + static_cast<int>(kSpeedLine.label.size());
static_assert(kSpeedColumn == 22);

constexpr int kStartX = 434;
constexpr int kTopSpeed = 4;
// The cursor may not rise above the row right over the tree's first row,
// nor go left of the tree area's border.
constexpr int kAboveTreeTop = kTreeTop - 1;
constexpr int kLeftLimit = kTreeBorder.x1;

bool among(int code, std::initializer_list<int> keys) {
  return std::find(keys.begin(), keys.end(), code) != keys.end();
}

// Each direction is tested on its own, from where the tests before it left
// the cursor, so a diagonal key at one limit still moves along the other axis.
void moveCursor(const State& s, const Placement& run, Cursor& c, int code) {
  const int step = c.speedFactor;
  int x = c.cursorX, y = c.cursorY;
  if (among(code, {7, 8, 9}) && y > s.topRow + kAboveTreeTop - step) y -= step;
  if (among(code, {1, 2, 3}) && y < run.limitDown + step) y += step;
  if (among(code, {1, 4, 7}) && x > kLeftLimit - step) x -= step;
  if (among(code, {3, 6, 9}) && x < run.limitRight + step) x += step;
  c.cursorX = static_cast<std::int16_t>(x);
  c.cursorY = static_cast<std::int16_t>(y);
}

// A cursor kept from a narrower or shorter picture may stand where this
// block would leave the screen; it comes back just far enough.
void bringOnScreen(const Placement& run, Cursor& c) {
  c.cursorX = static_cast<std::int16_t>(std::min<int>(c.cursorX, kScreenWidth - 1 - run.spanX));
  c.cursorY = static_cast<std::int16_t>(std::min<int>(c.cursorY, kScreenHeight - 1 - run.spanY));
}

void saveBlock(Program& p, const Placement& run, int x, int y) {
  p.machine.get(x, y, x + run.spanX, y + run.spanY, p.state.SaveUnder);
}

void putSaved(Program& p, int x, int y) { p.machine.put(x, y, p.state.SaveUnder, 0, PutMode::Replace); }

void printSpeed(Program& p, const Cursor& c) {
  p.machine.color(colour::kLightGrey);
  p.machine.locate(kSpeedRow, kSpeedColumn);
  p.machine.printInt(c.speedFactor, false);
}

}  // namespace

std::int16_t startHeight(std::int16_t topRow) { return static_cast<std::int16_t>(roundHalfEven(topRow + 340, 2)); }

Cursor startCursor(const State& s) { return {kStartX, startHeight(s.topRow), 1}; }

void showInstructions(Program& p, const Cursor& c) {
  clearLeftPanel(p);
  drawKeypadDiagram(p, KeypadDiagram::Placing);
  printMenu(p, kRunMenu);
  printSpeed(p, c);
}

void keepPicture(Program& p, const Placement& run, const Cursor& c) { saveBlock(p, run, c.cursorX, c.cursorY); }

void placePlain(Program& p, const Placement& run, const Cursor& c) {
  keepPicture(p, run, c);
  clickSound(p);
}

void placingRun(Program& p, const Placement& run, Cursor& c) {
  State& s = p.state;
  bringOnScreen(run, c);
  int shownX = c.cursorX, shownY = c.cursorY;
  saveBlock(p, run, shownX, shownY);
  for (;;) {
    putSaved(p, shownX, shownY);
    saveBlock(p, run, c.cursorX, c.cursorY);
    p.machine.put(c.cursorX, c.cursorY, s.ImageBank, static_cast<std::size_t>(run.picture), PutMode::Replace);
    shownX = c.cursorX;
    shownY = c.cursorY;

    const std::string key = readKey(p);
    moveCursor(s, run, c, keypadValue(key));
    if (key == kSpeedLine.key) {
      clickSound(p);
      c.speedFactor = static_cast<std::int16_t>(c.speedFactor % kTopSpeed + 1);
      printSpeed(p, c);
    } else if (key == kPlaceLine.key) {
      run.place(p, run, c);
    } else if (key == kEndRunLine.key) {
      s.StageResult = kFinished;
      putSaved(p, shownX, shownY);
      return;
    }
  }
}

}  // namespace brindell
