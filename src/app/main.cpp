// Brindell in a window, with sound when the computer has it.
#include <filesystem>
#include <iostream>

#include "app/brindell.h"
#include "app/command_line.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "brindell";
  if (auto answer = brindell::answerCommandLine(name, {argv + (argc > 0), argv + argc})) {
    (answer->status == 0 ? std::cout : std::cerr) << answer->text;
    return answer->status;
  }
  try {
    brindell::SdlHost host;
    brindell::Machine machine(host);
    return brindell::brindellMain(machine);
  } catch (const brindell::ProgramEnd& end) {  // e.g. no display to open a window on
    return end.status;
  }
}
