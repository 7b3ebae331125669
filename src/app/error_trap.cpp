/*
 * Turns a machine error code into one of three outcomes, chosen by flags in the program's state,
 * and flips the sound for F1.
 */
#include "app/error_trap.h"

#include <string>

#include "machine/program_end.h"
#include "ui/sounds.h"

namespace brindell {

void errorTrap(Program& p, int code) {
  State& s = p.state;
  Machine& m = p.machine;
  if (s.errorExpected == 1) {
    // Cleared on use, so one setting excuses one error.
    s.errorExpected = 0;
    return;
  }
  if (s.loadingImageBank == 1) {
    m.screenText();
    m.color(7);
    m.print("File BRINDELL.DAT required for execution.");
    m.print("It is not in the current directory.");
    // ProgramEnd unwinds to brindellMain, which returns its status.
    throw ProgramEnd{1};
  }
  m.print("UNERROR ", false);
  m.printInt(code);
  m.errorLine("UNERROR  " + std::to_string(code) + " ");
  const std::string stop = "STOP in Brindell, " + std::string(p.where);
  m.print(stop);
  m.errorLine(stop);
  m.print("Hit any key to return to system");
  while (m.inkey().empty()) {}
  throw ProgramEnd{1};
}

void soundToggle(Program& p) {
  // Swaps 0 and 1; soundOff must hold no other value.
  setSoundOff(p, 1 - p.state.soundOff);
  p.machine.setF1Trap(Trap::On);
}

}  // namespace brindell
