#pragma once
// Start-up, the stage sequence and the end.
#include <filesystem>

#include "platform/machine.h"
#include "program/program.h"

namespace brindell {

// The error trap, the F1 toggle and the carol refill, as start-up installs them.
void installHandlers(Program& p);

// Start-up and the stage sequence. Returns only by ProgramEnd.
void runBrindell(Program& p);

// Runs the whole program on a machine; returns the exit status. dataFolder:
// see Program.
int brindellMain(Machine& machine, const std::filesystem::path& dataFolder = {});

}  // namespace brindell
