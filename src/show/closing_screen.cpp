/*
 * Prints a fixed farewell page at set rows and columns, waits for a key and leaves by throwing
 * ProgramEnd, so control never comes back to the caller.
 */
#include "machine/program_end.h"
#include "show/screens.h"
#include "ui/frame.h"

namespace brindell {

void ClosingScreen(Program& p) {
  Machine& m = p.machine;
  m.cls();
  m.color(colour::kLightGrey);
  m.locate(1, 1);
  m.print("Thank you for using Brindell");
  m.locate(4, 1);
  m.print("Any and all donations would be greatly appreciated.  Please send to:");
  static constexpr std::string_view kAddress[] = {"Halvane", "c/o Merrin", "27 Spruce Hollow Road",
                                                  "Pinecrest, VT 05999"};
  // The four lines take rows 9 to 12, above the text on row 17.
  int row = 9;
  for (std::string_view line : kAddress) {
    m.locate(row++, 20);
    m.print(line);
  }
  m.sleep(4);
  m.locate(17, 1);
  m.print("Thank you.");
  while (m.inkey().empty()) {}
  throw ProgramEnd{0};
}

}  // namespace brindell
