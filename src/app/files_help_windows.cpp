// The --help text's files, where Windows' known folders are.
#include "app/command_line.h"

namespace brindell {

// A raw string, so each backslash in the paths is written once and printed as it stands. The
// closing blank line separates it from the help's last part.
std::string_view filesHelp() {
  return R"(Files:
  Documents\Brindell        layout files, however Brindell is started; the
                           dialogs' C changes folder (drive letters, \ or /)
  Pictures\Brindell         pictures and animations
  %LOCALAPPDATA%\Brindell   each session's journal, and the window's size
                           and place
  BRINDELL.DAT             the pictures: in the folder started in, or beside
                           the program

)";
}

}  // namespace brindell
