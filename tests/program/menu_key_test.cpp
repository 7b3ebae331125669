// A click or a tap on the picture presses the key of the menu line under it:
// the key read off the screen, on lines printed as the menus print them and
// on the real stages' screens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decorate/decorate_stages.h"
#include "host/live/screen_text.h"
#include "layout/layout_files.h"
#include "layout/layout_stage.h"
#include "support/rig.h"
#include "ui/frame.h"
#include "ui/menu.h"

namespace brindell::testing {
namespace {

// The key under the middle of a text cell.
std::optional<std::string> keyAt(const Rig& r, int row, int column) {
  return menuKeyAt(r.machine.screen(), (column - 1) * kCellWidth + 4, (row - 1) * kCellHeight + 7);
}

TEST(MenuKeyAt, ReadsEachChoiceOfALineAndNothingElse) {
  Rig r;
  Program& p = r.program;
  Machine& m = r.machine;
  printMenuLine(p, 9, 5, {"1", ") Style 1"});
  printMenuLine(p, 10, 5, {"A/B", ") Dark/light cyan"});
  printMenuLine(p, 14, 5, kFinishLine);
  printMenuLine(p, 20, 1, {"C", ") Change directory,  (", "S", ") Save tree layout,  (", "X", ") Exit?"});
  m.color(colour::kLightGrey);
  m.locate(13, 5);
  m.print("1    2    3    (down)");
  m.locate(15, 3);
  m.print("(Make sure NUM LOCK is on)");
  m.locate(16, 5);
  m.print("(Z) not a key in white");
  m.color(colour::kWhite);
  m.locate(17, 5);
  m.print("(Y) all in white");

  struct Case {
    int row, column;
    std::optional<std::string> key;
  } cases[] = {
      {9, 5, "1"},   {9, 6, "1"},   {9, 1, "1"},                   // from the screen's left edge
      {9, 15, "1"},  {9, 29, "1"},                                 // to the end of the panel
      {9, 30, {}},   {8, 6, {}},    {14, 6, "F"},  {14, 16, "F"},  // the blanks between two choices are the first's
      {14, 19, "Q"}, {14, 22, "Q"}, {14, 29, "Q"}, {10, 6, "A"},  {10, 8, "B"},  // the key's own parts
      {10, 12, "A"}, {10, 18, "B"}, {10, 28, "B"},                               // "Dark" / "light cyan"
      {10, 2, "A"},  {20, 10, "C"}, {20, 24, "S"}, {20, 45, "S"}, {20, 47, "X"}, {20, 55, "X"}, {20, 57, {}},
      {13, 5, {}},   {13, 21, {}},  {15, 10, {}},  {16, 6, {}},   {17, 6, {}},   {1, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keyAt(r, c.row, c.column), c.key) << c.row << ":" << c.column;
  for (const auto& [x, y] : {std::pair{-1, 130}, {640, 130}, {36, -1}, {36, 350}})
    EXPECT_EQ(menuKeyAt(m.screen(), x, y), std::nullopt) << x << "," << y;
}

// The same lines as a list of choices, for buttons: each key with its label.
TEST(MenuChoices, ListsEveryChoiceWithItsLabel) {
  Rig r;
  Program& p = r.program;
  printMenuLine(p, 9, 5, {"1", ") Style 1"});
  printMenuLine(p, 10, 5, {"A/B", ") Dark/light cyan"});
  printMenuLine(p, 14, 5, kFinishLine);
  printMenuLine(p, 20, 1, {"C", ") Change directory,  (", "S", ") Save tree layout,  (", "X", ") Exit?"});
  printMenuLine(p, 18, 5, {"D", ")  Draw mode off"});
  r.machine.color(colour::kWhite);
  r.machine.locate(17, 5);
  r.machine.print("(Y) all in white");
  const std::vector<MenuChoice> want = {
      {"1", "Style 1"},       {"A", "Dark cyan"},        {"B", "Light cyan"},       {"F", "Finished"}, {"Q", "Quit"},
      {"D", "Draw mode off"}, {"C", "Change directory"}, {"S", "Save tree layout"}, {"X", "Exit"},
  };
  EXPECT_EQ(menuChoices(r.machine.screen()), want);
}

// The screens the stages draw, left waiting for a key.
TEST(MenuKeyAt, ReadsTheStagesOwnMenus) {
  struct Case {
    void (*stage)(Program&);
    const char* keys;  // before the screen looked at
    int row, column;
    const char* key;
  } cases[] = {
      {LayoutStage, "", 18, 8, "D"},        // "(D)  Draw mode on"
      {LayoutStage, "", 21, 20, "Q"},       // "(F)  Finished  (Q) Quit"
      {LayoutStage, "s", 0, 50, "X"},       // the save dialog's line, under its listing
      {StandStage, "", 10, 9, "2"},         // "(2) Style 2"
      {SteadyLightStage, "", 11, 20, "H"},  // "(G/H) Dark/light green"
      {SteadyLightStage, "i", 18, 6, "S"},  // the placing run's "(S) Speed Factor:"
  };
  for (const Case& c : cases) {
    Rig r;
    r.type(c.keys);
    EXPECT_FALSE(r.run(c.stage)) << c.key;  // still waiting
    // The dialog's line is printed where its listing ends.
    const int row = c.row ? c.row : r.machine.screen().row() - 1;
    EXPECT_EQ(keyAt(r, row, c.column), std::optional<std::string>(c.key))
        << c.key << " at " << row << ":" << c.column << " in \"" << r.text(row, 1, 60) << "\"";
  }
}

// The keypad's diagram marks the screens that take the keypad's keys: the
// outline editor and every placing run, and no menu or dialog.
TEST(KeypadShown, OnlyWhereAStageTakesTheKeypad) {
  struct Case {
    void (*stage)(Program&);
    const char* keys;
    bool keypad;
  } cases[] = {
      {LayoutStage, "", true},          {LayoutStage, "1212f", false},  // the outline editor; its foliage menu
      {LayoutStage, "s", false},        {StandStage, "", false},        // the save dialog; the stand menu
      {SteadyLightStage, "", false},    {SteadyLightStage, "i", true},  // the colour menu; a placing run
      {FlashingLightStage, "y", true},  {OrnamentStage, "3", true},     //
      {SteadyLightStage, "ipf", false},                                 // back at the colour menu
  };
  for (const Case& c : cases) {
    Rig r;
    r.type(c.keys);
    EXPECT_FALSE(r.run(c.stage)) << c.keys;
    EXPECT_EQ(keypadShown(r.machine.screen()), c.keypad) << c.keys << " in \"" << r.text(9, 1, 29) << "\"";
  }
}

}  // namespace
}  // namespace brindell::testing
