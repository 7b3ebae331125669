// The foliage step: the outline drops to the bottom of the tree area and is
// filled in dark green, light green or the needle texture.
#include "assets/catalogue.h"
#include "layout/layout_stage.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

namespace c = catalogue;
// The markers lie in a band as wide as the widest marker around this box,
// which holds the tree area's border.
constexpr Rect kInsideMarkers = {c::kRowMarkerLeftX + c::kMarkerMaxAcross, c::kWidthMarkerAboveY + c::kMarkerMaxAcross,
                                 c::kRowMarkerRightX - 1, c::kWidthMarkerBelowY - 1};
static_assert(kInsideMarkers.x1 <= kTreeBorder.x1 && kInsideMarkers.y1 < kTreeBorder.y1 &&
              kInsideMarkers.x2 >= kTreeBorder.x2 && kInsideMarkers.y2 > kTreeBorder.y2);

// Blackens the band, one outline at a time, leaving the border alone.
void removeMarkers(Program& p) {
  const Rect& r = kInsideMarkers;
  for (int i = 1; i <= c::kMarkerMaxAcross; ++i) p.machine.box(r.x1 - i, r.y1 - i, r.x2 + i, r.y2 + i, colour::kBlack);
}

constexpr MenuLine kFillLines[] = {{"R", ") Random"}, {"D", ") Dark green"}, {"L", ") Light green"}, kFinishLine};
constexpr Menu kFillMenu = {"Enter tree color/texture:", 8, 10, 5, kFillLines};

// Moves the outline down so that its lowest non-empty row is the last one.
// Row 0 is never tested: an outline with rows 1..258 empty counts as ending
// on row 0. The highest row is copied first, so the copy is safe in place.
void moveDown(std::array<std::int16_t, kTreeRows>& rows) {
  int b = 0;
  for (int r = kLastTreeRow; r >= 1; --r) {
    if (rows[static_cast<std::size_t>(r)] != 0) {
      b = r;
      break;
    }
  }
  const int shift = kLastTreeRow - b;
  for (int j = b; j >= 0; --j) rows[static_cast<std::size_t>(j + shift)] = rows[static_cast<std::size_t>(j)];
  for (int j = shift - 1; j >= 0; --j) rows[static_cast<std::size_t>(j)] = 0;
}

// Black from the tree area's edges up to and including the row's end points.
void blackenOutside(Machine& m, int row, int w) {
  const Span s = rowSpan(w);
  const int y = rowY(row);
  m.line(kTreeArea.x1, y, s.x1, y, colour::kBlack);
  m.line(s.x2, y, kTreeArea.x2, y, colour::kBlack);
}

void solidFill(Program& p, int colour) {
  Machine& m = p.machine;
  for (int r = 0; r < kTreeRows; ++r) {
    const int w = p.state.TreeLayout[static_cast<std::size_t>(r)];
    if (w == 0) continue;
    blackenOutside(m, r, w);
    drawTreeRow(p, r, w, colour);
  }
}

// The black lines include the row's end points, so a textured row keeps two
// pixels fewer than a solid one; full-width rows keep the whole texture row.
void textureFill(Program& p) {
  Machine& m = p.machine;
  m.put(c::kTextureCorner.x, c::kTextureCorner.y, p.state.ImageBank, c::kTexture, PutMode::Replace);
  for (int r = 0; r < kTreeRows; ++r) {
    const int w = p.state.TreeLayout[static_cast<std::size_t>(r)];
    if (w < kFullHalfWidth) blackenOutside(m, r, w);
  }
}

}  // namespace

void foliageStep(Program& p) {
  State& s = p.state;
  removeMarkers(p);
  clearLeftPanel(p);
  printMenu(p, kFillMenu);
  moveDown(s.TreeLayout);
  clearTreeArea(p);
  drawOutline(p, colour::kGreen);

  while (s.StageResult == kStay) {
    const std::string key = readChoice(p, kFillMenu);
    clickSound(p);
    if (endsStage(s, key)) continue;
    if (key == "R") textureFill(p);
    else solidFill(p, key == "D" ? colour::kGreen : colour::kLightGreen);
  }
}

}  // namespace brindell
