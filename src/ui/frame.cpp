/*
 * Draws the fixed parts of a stage's screen through the program's machine: frame, cleared areas,
 * keypad diagram and stage name. Text is placed by row and column, lines and boxes by pixel. The
 * text functions set the machine's colour and leave it changed, so a caller that prints afterwards
 * should set its own.
 */
#include "ui/frame.h"

namespace brindell {

void clearLeftPanel(Program& p) {
  const Rect r = region::kLeftPanel;
  p.machine.fillBox(r.x1, r.y1, r.x2, r.y2, colour::kBlack);
}

void clearTreeArea(Program& p) {
  p.machine.fillBox(kTreeArea.x1, kTreeArea.y1, kTreeArea.x2, kTreeArea.y2, colour::kBlack);
}

void drawTreeRow(Program& p, int row, int halfWidth, int colour) {
  // The ends depend on the half-width alone and the height on the row alone.
  const Span s = rowSpan(halfWidth);
  p.machine.line(s.x1, rowY(row), s.x2, rowY(row), colour);
}

void drawThickBorder(Program& p, const Rect& r, int outer, int inner) {
  for (int i = 0; i < 3; ++i) {
    const Rect line = inset(r, i);
    // Steps 0 and 1 use the outer colour, step 2 the inner one.
    p.machine.box(line.x1, line.y1, line.x2, line.y2, i < 2 ? outer : inner);
  }
}

void drawStageFrame(Program& p) {
  Machine& m = p.machine;
  m.color(colour::kYellow);
  m.locate(2, 40);
  m.print("(star/angel will go here later)");
  m.color(colour::kBrown);
  m.locate(24, 40);
  m.print("(tree stand will go here later)", false);
  m.color(colour::kGreen);
  m.locate(2, 8);
  m.print(kProductName);

  struct Border {
    Rect r;
    int outer, inner;
  };
  static constexpr Border kBorders[] = {
      {region::kHeadingBox, colour::kDarkGrey, colour::kLightGrey},
      {region::kStageNameBox, colour::kRed, colour::kLightRed},
      {region::kRightArea, colour::kDarkGrey, colour::kLightGrey},
  };
  for (const Border& b : kBorders) drawThickBorder(p, b.r, b.outer, b.inner);
  // Drawn after the thick borders, so its red wins wherever they share pixels.
  m.box(kTreeBorder.x1, kTreeBorder.y1, kTreeBorder.x2, kTreeBorder.y2, colour::kRed);
}

namespace {

// The diagram's rows as printed, the middle one as each kind says it.
constexpr std::string_view kKeypadTop = "7    8    9     (up)", kKeypadBottom = "1    2    3    (down)";
// Indexed by kind: 0 for Layout, 1 for Placing.
constexpr std::string_view kKeypadMiddle[] = {"4         6  (wide/thin)", "4         6  (left/right)"};

// A row holds its digits where the diagram's geometry, which a host reads
// the screen by, says they are.
constexpr bool digitsWhereSaid(std::string_view row, std::string_view digits) {
  // With a step of 5, "789" is looked for at positions 0, 5 and 10. A row too short for its digits
  // stops the build as well.
  for (std::size_t i = 0; i < digits.size(); ++i)
    if (row[i * static_cast<std::size_t>(menu_geometry::kKeypadStep)] != digits[i]) return false;
  return true;
}
// Moving a digit in the printed text without changing the geometry fails here at compile time.
static_assert(digitsWhereSaid(kKeypadTop, menu_geometry::kKeypadDigits[0]) &&
              digitsWhereSaid(kKeypadMiddle[0], menu_geometry::kKeypadDigits[1]) &&
              digitsWhereSaid(kKeypadMiddle[1], menu_geometry::kKeypadDigits[1]) &&
              digitsWhereSaid(kKeypadBottom, menu_geometry::kKeypadDigits[2]));

}  // namespace

void drawKeypadDiagram(Program& p, KeypadDiagram kind) {
  namespace g = menu_geometry;
  Machine& m = p.machine;
  m.color(colour::kLightGrey);
  m.locate(7, 1);
  m.print("Instructions:");
  m.color(kind == KeypadDiagram::Layout ? colour::kWhite : colour::kLightGrey);
  const std::string_view rows[] = {kKeypadTop, kKeypadMiddle[kind == KeypadDiagram::Layout ? 0 : 1], kKeypadBottom};
  for (std::size_t i = 0; i < g::kKeypadRows.size(); ++i) {
    m.locate(g::kKeypadRows[i], g::kKeypadColumn);
    m.print(rows[i]);
  }
  // Each Rect holds the two ends of a line, not a box, which is why the last one has y1 greater
  // than y2. The four lines cross near x 75, y 146.
  static constexpr Rect kCompass[] = {
      {75, 125, 75, 168}, {42, 146, 109, 146}, {42, 125, 109, 168}, {42, 168, 109, 125}};
  for (const auto& l : kCompass) m.line(l.x1, l.y1, l.x2, l.y2, g::kKeypadLineColour);
  // The Layout kind left white set, and the reminder is light grey for both kinds.
  m.color(colour::kLightGrey);
  m.locate(g::kKeypadReminderRow, g::kKeypadReminderColumn);
  m.print(g::kKeypadReminder);
}

void printStageName(Program& p, int column, std::string_view name) {
  p.machine.color(colour::kGreen);
  p.machine.locate(24, column);
  p.machine.print(name, false);
}

}  // namespace brindell
