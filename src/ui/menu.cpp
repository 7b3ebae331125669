/*
 * Prints menus and turns key presses into choices. The same MenuLine entries drive both the
 * printing and the test of what is offered, so the two cannot drift apart. Keys arrive upper-cased
 * from readKey, so a menu must name its letters in capitals to be matched.
 */
#include "ui/menu.h"

#include "ui/frame.h"
#include "ui/keys.h"

namespace brindell {

namespace {

// "A/B" names the keys "A" and "B"; a plain key names itself.
bool names(std::string_view printed, std::string_view key) {
  // An unused key2 or key3 is empty and must match nothing.
  if (printed.empty() || key.empty()) return false;
  for (;;) {
    const std::size_t slash = printed.find('/');
    // For "A/B" and the key "B", "A" is compared first, then cut off with its slash, and "B"
    // matches.
    if (printed.substr(0, slash) == key) return true;
    if (slash == std::string_view::npos) return false;
    printed.remove_prefix(slash + 1);
  }
}

}  // namespace

void printMenuLine(Program& p, int row, int column, const MenuLine& line) {
  Machine& m = p.machine;
  m.locate(row, column);
  const std::string_view parts[] = {"(", line.key, line.label, line.key2, line.label2, line.key3, line.label3};
  // One, two or three key and label pairs after the bracket make 3, 5 or 7 parts; the odd
  // positions are the keys.
  const std::size_t count = line.key3.empty() ? (line.key2.empty() ? 3 : 5) : 7;
  for (std::size_t i = 0; i < count; ++i) {
    m.color(i % 2 ? menu_geometry::kKeyColour : menu_geometry::kBracketColour);
    m.print(parts[i], i + 1 == count);
  }
  m.color(menu_geometry::kBracketColour);
}

void printMenu(Program& p, const Menu& menu) {
  Machine& m = p.machine;
  if (!menu.heading.empty()) {
    m.color(colour::kLightGrey);
    m.locate(menu.headingRow, 1);
    m.print(menu.heading);
  }
  int row = menu.firstRow;
  for (const MenuLine& line : menu.lines) printMenuLine(p, row++, menu.column, line);
}

bool offers(const Menu& menu, std::string_view key) {
  for (const MenuLine& line : menu.lines)
    if (names(line.key, key) || names(line.key2, key) || names(line.key3, key)) return true;
  return false;
}

bool endsStage(State& s, std::string_view key) {
  // Any other key leaves StageResult untouched and returns false.
  if (key == kFinishLine.key) s.StageResult = kFinished;
  else if (key == kFinishLine.key2) s.StageResult = kQuit;
  else return false;
  return true;
}

std::string readChoice(Program& p, const Menu& menu) {
  for (;;) {
    std::string key = readKey(p);
    // A key not on offer is dropped and the wait begins again.
    if (offers(menu, key)) return key;
  }
}

}  // namespace brindell
