#pragma once
// Where and in what colours the stages print their menus and the keypad
// diagram, as constants alone: the program draws by them, and a host that
// reads a menu back off the screen (a click on a menu line) reads by them.
#include <array>
#include <string_view>

namespace brindell {

namespace colour {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7,
                     kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                     kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

namespace menu_geometry {

// The left panel's whole text cells (rows and columns from 1), where the
// stages print their menus.
inline constexpr int kPanelFirstRow = 6, kPanelLastRow = 22, kPanelColumns = 29;

// A menu line: "(" and each label in light grey, each key in white.
inline constexpr int kBracketColour = colour::kLightGrey, kKeyColour = colour::kWhite;

// The keypad diagram: its rows of digits, 7 8 9 / 4 _ 6 / 1 2 3, from
// kKeypadColumn every kKeypadStep columns, joined by dark grey lines; the
// reminder under it.
inline constexpr std::array<int, 3> kKeypadRows = {9, 11, 13};
inline constexpr int kKeypadColumn = 5, kKeypadStep = 5;
inline constexpr int kKeypadLineColour = colour::kDarkGrey;
inline constexpr std::array<std::string_view, 3> kKeypadDigits = {"789", "4 6", "123"};
inline constexpr int kKeypadReminderRow = 15, kKeypadReminderColumn = 3;
inline constexpr std::string_view kKeypadReminder = "(Make sure NUM LOCK is on)";

}  // namespace menu_geometry

}  // namespace brindell
