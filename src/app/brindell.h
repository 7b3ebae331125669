#pragma once
// Start-up, the stage sequence and the end.
#include <filesystem>
#include <functional>
#include <string_view>

#include "machine/machine.h"
#include "program/program.h"

namespace brindell {

// The error trap, the F1 toggle and the carol refill, as start-up installs them.
void installHandlers(Program& p);

// Start-up and the stage sequence. Returns only by ProgramEnd.
void runBrindell(Program& p);

// Runs the whole program on a machine; returns the exit status. dataFolder:
// see Program. `started`, when given, is shown the program as it begins,
// for a host that looks at where it is (a list of trees).
int brindellMain(Machine& machine, const std::filesystem::path& dataFolder = {},
                 const std::function<void(const Program&)>& started = {});

// Where the program is, as a person would say it ("the steady lights"), by
// Program::where; empty before the title.
std::string_view whereInWords(std::string_view where);

}  // namespace brindell
