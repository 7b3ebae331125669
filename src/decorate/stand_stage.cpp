// The stand stage: one menu, each choice drawn at once, until F or Q.
#include "assets/catalogue.h"
#include "decorate/decorate_stages.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

constexpr MenuLine kStandLines[] = {
    {"1", ") Style 1"}, {"2", ") Style 2"}, {"3", ") Style 3"}, {"4", ") Style 4"}, {"N", ") None"}, kFinishLine,
};
constexpr Menu kStandMenu = {"Please choose a stand/trunk:", 7, 9, 5, kStandLines};

// The strip under the tree area, and one row more for "None": a stand is
// put from the area's border row down.
constexpr Rect kBelowTree = {kTreeBorder.x1, kTreeBorder.y2 + 1, kTreeBorder.x2, 340};
constexpr Rect kStandRoom = {kTreeBorder.x1, catalogue::kStandCorner.y, kTreeBorder.x2, kBelowTree.y2};
static_assert(kStandRoom.y1 == kTreeBorder.y2);

void fill(Machine& m, const Rect& r) { m.fillBox(r.x1, r.y1, r.x2, r.y2, colour::kBlack); }

}  // namespace

void StandStage(Program& p) {
  Machine& m = p.machine;
  State& s = p.state;
  s.StageResult = kStay;
  // The layout editor's red frame goes; the foliage inside stays.
  m.box(kTreeBorder.x1, kTreeBorder.y1, kTreeBorder.x2, kTreeBorder.y2, colour::kBlack);
  fill(m, kBelowTree);
  clearLeftPanel(p);
  printMenu(p, kStandMenu);

  while (s.StageResult == kStay) {
    const std::string key = readChoice(p, kStandMenu);
    if (key == "N") {
      fill(m, kStandRoom);
    } else if (!endsStage(s, key)) {
      // Over whatever is there: a smaller stand leaves the edges of a larger one.
      const auto style = static_cast<std::size_t>(key[0] - '1');
      const catalogue::Point at = catalogue::kStandCorner;
      m.put(at.x, at.y, s.ImageBank, static_cast<std::size_t>(catalogue::kStands[style]), PutMode::Replace);
    }
    clickSound(p);
  }
}

}  // namespace brindell
