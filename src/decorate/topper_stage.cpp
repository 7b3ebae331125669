// The topper stage: finds the tree's first row, then one menu whose choices
// are drawn at once into the box above that row, until F or Q.
#include <algorithm>

#include "assets/catalogue.h"
#include "decorate/decorate_stages.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

constexpr MenuLine kTopperLines[] = {
    {"1", ") Star 1"}, {"2", ") Star 2"}, {"3", ") Star 3"}, {"A", ") Angel"}, {"N", ") None"}, kFinishLine,
};
constexpr Menu kTopperMenu = {"Choose tree star/angel:", 7, 9, 5, kTopperLines};

constexpr Rect kAboveTree = {245, 3, 635, kTreeBorder.y1};

// The first row of the outline with a width, or kTreeRows when there is none.
std::int16_t firstTreeRow(const State& s) {
  const auto& rows = s.TreeLayout;
  const auto first = std::find_if(rows.begin(), rows.end(), [](std::int16_t w) { return w != 0; });
  return static_cast<std::int16_t>(first - rows.begin());
}

// Cleared before every topper, so star 1, put in exclusive-or mode, always
// shows in its own colours and no earlier topper is left beside it.
void clearTopperBox(Program& p) {
  namespace c = catalogue;
  const int top = p.state.topRow;
  p.machine.fillBox(c::kTopperBoxLeft, top + c::kTopperBoxTop, c::kTopperBoxRight, top + c::kTopperBoxBottom,
                    colour::kBlack);
}

}  // namespace

void TopperStage(Program& p) {
  Machine& m = p.machine;
  State& s = p.state;
  s.StageResult = kStay;
  s.topRow = firstTreeRow(s);
  m.fillBox(kAboveTree.x1, kAboveTree.y1, kAboveTree.x2, kAboveTree.y2, colour::kBlack);
  clearLeftPanel(p);
  printMenu(p, kTopperMenu);

  while (s.StageResult == kStay) {
    const std::string key = readChoice(p, kTopperMenu);
    if (!endsStage(s, key)) {
      clearTopperBox(p);
      const auto topper = std::find_if(catalogue::kToppers.begin(), catalogue::kToppers.end(),
                                       [&](const catalogue::Topper& t) { return t.key == key; });
      if (topper != catalogue::kToppers.end())  // else "None": the box stays empty
        m.put(topper->x, s.topRow + topper->below, s.ImageBank, static_cast<std::size_t>(topper->image), topper->mode);
    }
    clickSound(p);
  }
}

}  // namespace brindell
