#include "app/command_line.h"

#include "version.h"

namespace brindell {

namespace {

constexpr std::string_view kHelp =
    "Brindell designs a holiday tree and decorates it stage by stage on a 640 x 350,\n"
    "16-colour screen: draw the outline with the numeric keypad (NUM LOCK on), fill\n"
    "it, add a stand, a star or angel, lights and ornaments, then watch the show\n"
    "while carols play. Each stage lists its keys on the screen. In the window,\n"
    "Alt+Enter switches full screen, PrintScreen saves a picture of the screen and\n"
    "F1 switches all sound off and on. Pictures and layout files (.TRE) go to the\n"
    "current folder. brindell-replay turns a key script into PNG pictures; see\n"
    "brindell(6).\n";

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  if (args.size() == 1 && args[0] == "--help") return CommandLineAnswer{std::string(kHelp), 0};
  if (args.size() == 1 && args[0] == "--version")
    return CommandLineAnswer{"brindell " + std::string(kVersion) + "\n", 0};
  return CommandLineAnswer{"usage: " + program + " [--help | --version]\n", 2};
}

}  // namespace brindell
