#pragma once
#include "program/program.h"

namespace brindell {

// The finished tree: the flashing lights go off and on while the carols
// play, until S (StageResult 1, start over) or Q (2, quit).
void ShowStage(Program& p);

}  // namespace brindell
