#pragma once
// The tree's geometry, shared by every stage that draws on the tree: row r
// of the outline lies on y = r + kTreeTop, and a row of half-width w covers
// x = kTreeCentre - w ... kTreeCentre - 1 + w, so the centre line falls
// between x = 439 and 440.
#include <cstdint>

namespace brindell {

struct Rect {
  int x1, y1, x2, y2;
};
// The rectangle `by` pixels inside r on every side (outside, for a negative `by`).
constexpr Rect inset(const Rect& r, int by) { return {r.x1 + by, r.y1 + by, r.x2 - by, r.y2 - by}; }

inline constexpr int kTreeRows = 259;
inline constexpr int kLastTreeRow = kTreeRows - 1;
inline constexpr int kTreeTop = 42;
inline constexpr int kTreeCentre = 440;
inline constexpr int kFullHalfWidth = 189;  // fills the tree area exactly

inline constexpr Rect kTreeArea{kTreeCentre - kFullHalfWidth, kTreeTop, kTreeCentre - 1 + kFullHalfWidth,
                                kTreeTop + kLastTreeRow};
// One pixel round the tree area.
inline constexpr Rect kTreeBorder{kTreeArea.x1 - 1, kTreeArea.y1 - 1, kTreeArea.x2 + 1, kTreeArea.y2 + 1};

constexpr int rowY(int row) { return row + kTreeTop; }

// The pixels a row of half-width w covers, ends included.
struct Span {
  int x1, x2;
};
constexpr Span rowSpan(int halfWidth) { return {kTreeCentre - halfWidth, kTreeCentre - 1 + halfWidth}; }

static_assert(kTreeArea.x1 == 251 && kTreeArea.x2 == 628 && kTreeArea.y2 == 300);

}  // namespace brindell
