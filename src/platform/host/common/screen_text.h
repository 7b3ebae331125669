#pragma once
// Reading the program's text back off its screen, cell by cell against the
// font: for what a host says about the screen (the menu line a key chose).
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace brindell {

// The text in `length` cells from (row, column); '?' for a cell that holds
// no character of the font.
std::string readScreenText(const Screen& screen, int row, int column, int length);

// The label of the menu line "(K) Label" that the left panel shows for key K
// (its text up to two blanks in a row), if it shows one.
std::optional<std::string> menuLabel(const Screen& screen, std::string_view key);

}  // namespace brindell
