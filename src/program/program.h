#pragma once
// The program: its State and the machine it runs on. Stages are plain
// functions of a Program.
#include <filesystem>
#include <string_view>

#include "machine/machine.h"
#include "program/state.h"

namespace brindell {

struct Program {
  explicit Program(Machine& m) : machine(m) {}

  Machine& machine;
  State state;
  // Where the program is, for the error report.
  std::string_view where = "start-up";
  // The installed data file's folder, for a program whose current folder
  // holds none; empty: the data file is opened in the current folder.
  std::filesystem::path dataFolder;
};

}  // namespace brindell
