// The --help text's files, where the XDG folders are.
#include "app/command_line.h"

namespace brindell {

// The view points into a string literal, so it stays valid after the return. The text starts
// without a line break and ends with a blank line because answerCommandLine joins it directly
// between its own two parts.
std::string_view filesHelp() {
  return R"(Files:
  ~/Pictures/Brindell      pictures, animations, videos (the XDG pictures
                           folder, else ~/Pictures, else home, then Brindell)
  ~/Documents/Brindell     layout files, however Brindell is started (else
                           ~/Brindell); the dialogs' C changes folder
  ~/.local/state/brindell  each session's journal ($XDG_STATE_HOME)
  ~/.config/brindell       the window's size and place ($XDG_CONFIG_HOME)
  BRINDELL.DAT             the pictures: in the folder started in, beside the
                           program, or in the copy installed with it

)";
}

}  // namespace brindell
