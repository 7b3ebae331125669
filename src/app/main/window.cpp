// Brindell in a window, with sound when the computer has it.
#include <filesystem>
#include <iostream>

#include "app/brindell.h"
#include "app/command_line.h"
#include "platform/host/common/places.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "brindell";
  if (auto answer = brindell::answerCommandLine(name, {argv + (argc > 0), argv + argc})) {
    (answer->status == 0 ? std::cout : std::cerr) << answer->text;
    return answer->status;
  }
  std::error_code ec;
  const brindell::Places places = brindell::findPlaces(std::filesystem::current_path(ec), brindell::executableFolder(),
                                                       BRINDELL_DATA_FROM_BIN, brindell::processEnvironment());
  brindell::SdlHost host;
  int status = 0;
  try {
    brindell::Machine machine(host, places.folder);
    status = brindell::brindellMain(machine, places.data.value_or(std::filesystem::path()));
  } catch (const brindell::ProgramEnd& end) {  // e.g. no display to open a window on
    status = end.status;
  }
  if (status != 0) host.showFailure();
  return status;
}
