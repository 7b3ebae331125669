#pragma once
// The layout-file dialogs, opened by S and L in the outline editor: list the
// layout files of the current folder, change folder, save or load a `.TRE`
// file. Each runs until X.
#include <string_view>

#include "program/program.h"

namespace brindell {

void saveLayoutDialog(Program& p);
void loadLayoutDialog(Program& p);

// The name rule for saving: digits, A to Z and dots only (an empty name
// passes). Whether the upper-cased name keeps it.
bool checkLayoutName(std::string_view name);

}  // namespace brindell
