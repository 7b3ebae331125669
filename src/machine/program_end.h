#pragma once

namespace brindell {

// Thrown to end the program; main catches it and exits with the status.
struct ProgramEnd {
  int status = 0;
};

}  // namespace brindell
