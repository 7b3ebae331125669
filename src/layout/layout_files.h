#pragma once
// The layout-file dialogs, opened by S and L in the outline editor: list the
// layout files of the current folder, change folder, save or load a `.TRE`
// file. Each runs until X.
#include <cstddef>
#include <string_view>

#include "program/program.h"
#include "program/tree.h"

namespace brindell {

// A layout file's payload: the whole outline, two bytes a row.
inline constexpr std::size_t kLayoutBytes = kTreeRows * 2;
// What the save prompt puts at the end of a name that lacks it.
inline constexpr std::string_view kLayoutSuffix = ".TRE";

void saveLayoutDialog(Program& p);
void loadLayoutDialog(Program& p);

// The name rule for saving: digits, A to Z and dots only (an empty name
// passes). Whether the upper-cased name keeps it.
bool checkLayoutName(std::string_view name);

}  // namespace brindell
