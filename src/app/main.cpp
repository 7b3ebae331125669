// Brindell in a window, with sound when the computer has it.
#include "app/brindell.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/program_end.h"

int main() {
  brindell::SdlHost host;
  int status = 0;
  try {
    brindell::Machine machine(host);
    status = brindell::brindellMain(machine);
  } catch (const brindell::ProgramEnd& end) {  // e.g. no display to open a window on
    status = end.status;
  }
  if (status != 0) host.showFailure();
  return status;
}
