#pragma once
// The program: its State and the machine it runs on. Stages are plain
// functions of a Program.
#include <memory>
#include <string_view>

#include "app/state.h"
#include "platform/machine.h"

namespace brindell {

struct Program {
  explicit Program(Machine& m) : machine(m), statePtr(std::make_unique<State>()), state(*statePtr) {}

  Machine& machine;
  std::unique_ptr<State> statePtr;  // the image bank makes it too big for the stack
  State& state;
  // Where the program is, for the error report.
  std::string_view where = "start-up";
};

// Start-up and the stage sequence. Returns only by ProgramEnd.
void runBrindell(Program& p);

// Runs the whole program on a machine; returns the exit status.
int brindellMain(Machine& machine);

}  // namespace brindell
