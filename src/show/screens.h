#pragma once
#include "program/program.h"

namespace brindell {

// Shown once after start-up; also measures the machine's speed for the show.
void TitleScreen(Program& p);
// Thanks the user and ends the program; never returns.
[[noreturn]] void ClosingScreen(Program& p);
// Counts clock reads in one whole second into loopsPerSecond.
void calibrateDelay(Program& p);

}  // namespace brindell
