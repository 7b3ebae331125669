#pragma once
#include "program/program.h"

namespace brindell {

// Every failure of a machine operation comes here. An expected failure only
// clears errorExpected; a failed data-file load ends the program with its
// message in text mode; anything else stops the program with its number.
void errorTrap(Program& p, int code);

// F1: all sound off or on again.
void soundToggle(Program& p);

}  // namespace brindell
