// The ornaments: a kind from the menu, for most kinds a colour or a
// direction, then a placing run with that picture, until F or Q in the menu.
#include <algorithm>
#include <array>

#include "decorate/decorate_stages.h"
#include "decorate/placing_run.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

namespace c = catalogue;

constexpr MenuLine kGreyLines[] = {{"1", ") Red"},   {"2", ") Purple"}, {"3", ") Blue"},
                                   {"4", ") Green"}, {"5", ") Grey"},   {"6", ") Cyan"}};
constexpr MenuLine kWhiteLines[] = {{"1", ") Red"},   {"2", ") Purple"}, {"3", ") Blue"},
                                    {"4", ") Green"}, {"5", ") White"},  {"6", ") Cyan"}};
constexpr MenuLine kPresentLines[] = {{"1", ") Purple"}, {"2", ") Blue"}, {"3", ") Cyan"}};
constexpr MenuLine kDirectionLines[] = {{"L", ") Left"}, {"R", ") Right"}};
constexpr Menu kGreyMenu = {"Please choose color:", 7, 9, 5, kGreyLines};
constexpr Menu kWhiteMenu = {"Please choose color:", 7, 9, 5, kWhiteLines};
constexpr Menu kPresentMenu = {"Please choose color:", 7, 9, 5, kPresentLines};
constexpr Menu kDirectionMenu = {"Please choose direction:", 7, 9, 5, kDirectionLines};

// The star has one picture; the candy canes, left and right, lie one stride
// apart like the colours of a kind.
constexpr c::Ornament kStar = {"star ornament", c::kStarOrnament, 0, 1, c::kStarOrnamentWidth, c::kStarOrnamentHeight};
constexpr c::Index kCaneStride = c::kCandyCaneRight - c::kCandyCaneLeft;
constexpr c::Ornament kCane = {"candy cane",       c::kCandyCaneLeft - kCaneStride, kCaneStride, 2, c::kCandyCaneWidth,
                               c::kCandyCaneHeight};
static_assert(kCane.image(1) == c::kCandyCaneLeft && kCane.image(2) == c::kCandyCaneRight);

// A kind's picture is look.image(n) for the n-th line of its follow-up menu
// (the star, without one, takes n = 0). In the colour menus n is the
// colour's number, the digit of its key.
struct Kind {
  const Menu* followUp;
  c::Ornament look;
};
constexpr std::array<Kind, 6> kKinds = {{
    {&kGreyMenu, c::kBall},
    {&kGreyMenu, c::kDrop},
    {nullptr, kStar},
    {&kDirectionMenu, kCane},
    {&kWhiteMenu, c::kCandle},
    {&kPresentMenu, c::kPresent},
}};
constexpr MenuLine kKindLines[] = {
    {"1", ") Style 1"}, {"2", ") Style 2"},  {"3", ") Star"}, {"4", ") Candycane"},
    {"5", ") Candle"},  {"6", ") Presents"}, kFinishLine,
};
constexpr Menu kKindMenu = {"Please choose:", 7, 9, 5, kKindLines};
static_assert(std::size(kKindLines) == kKinds.size() + 1);

// The block may reach the bottom of the tree area and the right border.
constexpr int kLowestEdge = kTreeArea.y2;
constexpr int kRightmostEdge = kTreeBorder.x2;

// Which line of the menu the key chose, counted from 1.
int lineNumber(const Menu& menu, std::string_view key) {
  const auto line = std::find_if(menu.lines.begin(), menu.lines.end(), [&](const MenuLine& l) { return l.key == key; });
  return static_cast<int>(line - menu.lines.begin()) + 1;
}

// The kind menu, with one click for the choice; nullptr after F or Q.
const Kind* chooseKind(Program& p) {
  State& s = p.state;
  s.StageResult = kStay;
  clearLeftPanel(p);
  printStageName(p, 5, "     Ornaments      ");
  printMenu(p, kKindMenu);
  const std::string key = readChoice(p, kKindMenu);
  const bool ends = endsStage(s, key);
  clickSound(p);
  return ends ? nullptr : &kKinds[static_cast<std::size_t>(lineNumber(kKindMenu, key) - 1)];
}

// The follow-up menu, with one click for the choice; returns its line number.
int chooseVariant(Program& p, const Menu& menu) {
  clearLeftPanel(p);
  printMenu(p, menu);
  const std::string key = readChoice(p, menu);
  clickSound(p);
  return lineNumber(menu, key);
}

}  // namespace

void OrnamentStage(Program& p) {
  Cursor cursor = startCursor(p.state);
  while (const Kind* kind = chooseKind(p)) {
    const int variant = kind->followUp ? chooseVariant(p, *kind->followUp) : 0;
    const c::Index ornamentImage = kind->look.image(variant);
    const int spanX = kind->look.width - 1, spanY = kind->look.height - 1;
    const Placement run = {spanX, spanY, ornamentImage, kLowestEdge - spanY, kRightmostEdge - spanX, placePlain};
    showInstructions(p, cursor);
    placingRun(p, run, cursor);
  }
}

}  // namespace brindell
