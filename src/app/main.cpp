// Brindell in a window, with sound when the computer has it.
#include "app/brindell.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/program_end.h"

int main() {
  try {
    brindell::SdlHost host;
    brindell::Machine machine(host);
    return brindell::brindellMain(machine);
  } catch (const brindell::ProgramEnd& end) {  // e.g. no display to open a window on
    return end.status;
  }
}
