#pragma once
// Menus as tables. One table gives both what a menu prints and which keys it
// answers to, so the two cannot drift apart.
//
// A line prints "(" in light grey, then its key in white and its label in
// light grey; a line with more keys (the finish line, the file dialogs' line)
// goes on with each further key in white and its label in light grey. A printed key such as "A/B"
// stands for the keys "A" and "B".
#include <span>
#include <string>
#include <string_view>

#include "program/program.h"

namespace brindell {

struct MenuLine {
  std::string_view key;
  std::string_view label;
  std::string_view key2 = {};
  std::string_view label2 = {};
  std::string_view key3 = {};
  std::string_view label3 = {};
};

struct Menu {
  std::string_view heading;  // light grey at column 1 of headingRow; empty for none
  int headingRow;
  int firstRow;  // the first line's row; each further line one row lower
  int column;
  std::span<const MenuLine> lines;
};

// The decorating stages' "(F) Finished  (Q) Quit".
inline constexpr MenuLine kFinishLine = {"F", ") Finished  (", "Q", ") Quit"};

// The finish line's keys end the stage: F sets StageResult to finished, Q
// to quit. Returns whether the key was one of them.
bool endsStage(State& s, std::string_view key);

// Prints the heading and every line; the text colour is light grey after it.
void printMenu(Program& p, const Menu& menu);
void printMenuLine(Program& p, int row, int column, const MenuLine& line);

// Whether the key, upper-cased, is one the menu offers.
bool offers(const Menu& menu, std::string_view key);

// Waits for a key the menu offers and returns it; other keys are passed over
// in silence.
std::string readChoice(Program& p, const Menu& menu);

}  // namespace brindell
