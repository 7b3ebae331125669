// The layout-file dialogs. A layout file is a memory-image file whose
// payload is the whole outline: 259 rows of two bytes, 525 bytes in all.
#include "layout/layout_files.h"

#include <algorithm>
#include <string>
#include <utility>

#include "machine/keys.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

// The dialog blanks the right area, and the left panel widened to meet it.
constexpr Rect kDialogAreas[] = {
    region::kRightArea, {region::kLeftPanel.x1, region::kLeftPanel.y1, region::kRightArea.x1, region::kLeftPanel.y2}};
constexpr int kListingRow = 7;
// The listing leaves the rows below it to the menu line, a prompt and a message.
constexpr int kListingRows = kTextRows - kListingRow + 1 - 3;

struct Dialog {
  MenuLine menu;
  void (*action)(Program&);
};

// Runs one machine operation whose failure the dialog reports itself, and
// gives its outcome. The trap expects the failure only while it runs, so
// that no later, unrelated failure is passed over in silence.
template <typename Operation>
bool attempt(Program& p, Operation operation) {
  p.state.errorExpected = 1;
  const bool ok = operation();
  p.state.errorExpected = 0;
  return ok;
}

// A message under the prompt. Success goes straight back to the dialog
// screen; a failure buzzes and waits for a key first.
void report(Program& p, bool ok, std::string_view success, std::string_view failure) {
  p.machine.print(ok ? success : failure, false);
  if (ok) return;
  buzzSound(p);
  readKey(p);
}

void changeFolder(Program& p) {
  Machine& m = p.machine;
  const std::string path = m.lineInput("Enter new directory: ");
  report(p, attempt(p, [&] { return m.chdir(path); }), "< Path changed> ", "< Path not found >");
}

void saveLayout(Program& p) {
  Machine& m = p.machine;
  std::string name = upperCase(m.lineInput("Enter tree layout filename: "));
  // A rejected name and a failed write get the same message.
  const bool ok = checkLayoutName(name) && attempt(p, [&] {
                    if (!name.ends_with(kLayoutSuffix)) name += kLayoutSuffix;
                    return m.bsave(name, p.state.TreeLayout, 0, kLayoutBytes);
                  });
  report(p, ok, "< Successful >", "< Unable to create file >");
}

// The name is used as typed, with a folder part if it has one. The suffix
// test is exact: the load dialog does not upper-case, so TREE1.TRE is
// looked for as TREE1.TRE.tre.
void loadLayout(Program& p) {
  Machine& m = p.machine;
  std::string name = m.lineInput("Enter tree layout filename: ");
  if (!name.ends_with(".tre")) name += ".tre";
  const bool ok = attempt(p, [&] { return m.bload(name, p.state.TreeLayout, 0, Machine::Overlong::ReadWhatFits); });
  report(p, ok, "< Successful >", "< File not found >");
}

constexpr Dialog kSaveDialog = {{"C", ") Change directory,  (", "S", ") Save tree layout,  (", "X", ") Exit?"},
                                saveLayout};
constexpr Dialog kLoadDialog = {{"C", ") Change directory,  (", "L", ") Load tree layout,  (", "X", ") Exit?"},
                                loadLayout};

void drawDialogScreen(Program& p, const Dialog& d) {
  Machine& m = p.machine;
  for (const Rect& r : kDialogAreas) m.fillBox(r.x1, r.y1, r.x2, r.y2, colour::kBlack);
  m.locate(6, 1);
  m.color(colour::kLightGrey);
  m.print("Tree layouts (*.TRE) in current directory:");
  m.locate(kListingRow, 1);
  m.color(colour::kDarkGrey);
  if (!attempt(p, [&] { return m.files("*.tre", kListingRows); })) m.print("<No tree layouts in current directory>");
  printMenuLine(p, m.screen().row(), 1, d.menu);
}

void runDialog(Program& p, const Dialog& d, std::string_view where) {
  const std::string_view before = std::exchange(p.where, where);
  for (;;) {
    drawDialogScreen(p, d);
    const std::string key = readKey(p);
    if (key == d.menu.key3) {
      clickSound(p);
      break;
    }
    if (key == d.menu.key2) {
      clickSound(p);
      d.action(p);
    } else if (key == d.menu.key) {
      clickSound(p);
      changeFolder(p);
    }
  }
  p.where = before;
}

}  // namespace

bool checkLayoutName(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.'; });
}

void saveLayoutDialog(Program& p) { runDialog(p, kSaveDialog, "saveLayoutDialog"); }
void loadLayoutDialog(Program& p) { runDialog(p, kLoadDialog, "loadLayoutDialog"); }

}  // namespace brindell
