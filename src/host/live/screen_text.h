#pragma once
// Reading the program's text back off its screen, cell by cell against the
// font: for what a host says about the screen (the menu line a key chose)
// and for what it does with a click or a tap on it (the key of the menu
// line under it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/screen.h"

namespace brindell {

// The text in `length` cells from (row, column); '?' for a cell that holds
// no character of the font.
std::string readScreenText(const Screen& screen, int row, int column, int length);

// The label of the menu line "(K) Label" that the left panel shows for key K
// (its text up to two blanks in a row), if it shows one.
std::optional<std::string> menuLabel(const Screen& screen, std::string_view key);

// The key of the menu choice shown at screen pixel (x, y), as pressing it
// would send it; none when no choice is there. A choice is printed as the
// menus print one: "(" in light grey, its key in white, then ")" and its
// label in light grey, and it takes its text-row from the left edge of the
// screen (or the end of the choice before it on the same row) to the end of
// its label, and at least to the left panel's edge. A key printed as "A/B"
// stands for two keys: the part of the key or of a label such as
// "Dark/light cyan" under the point says which.
std::optional<std::string> menuKeyAt(const Screen& screen, int x, int y);

// Every menu choice the screen shows, row by row, as menuKeyAt finds them:
// the key pressing it sends and its label. A choice "(A/B) Dark/light
// cyan" is two, "A" "Dark cyan" and "B" "Light cyan".
struct MenuChoice {
  std::string key, label;
  bool operator==(const MenuChoice&) const = default;
};
std::vector<MenuChoice> menuChoices(const Screen& screen);

// Whether the screen shows the keypad diagram that every stage moving
// something with the keypad prints (its three rows of digits in the left
// panel): the stage then takes the keypad's keys.
bool keypadShown(const Screen& screen);

}  // namespace brindell
