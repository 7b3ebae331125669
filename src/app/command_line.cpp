#include "app/command_line.h"

#include "version.h"

namespace brindell {

namespace {

// The manual page brindell(6) says all of this at length; keep the two alike.
constexpr std::string_view kHelp =
    "Design a holiday tree and decorate it stage by stage on a 640 x 350, 16-colour\n"
    "screen; each stage lists its keys. The keypad moves things with NUM LOCK on;\n"
    "the number row's 1-9 work the same. In the window: F12 or PrintScreen saves a\n"
    "picture, Alt+Enter switches full screen, F1 switches all sound off and on.\n"
    "Pictures go to Brindell in your pictures folder (~/Pictures/Brindell), or to\n"
    "the folder Brindell started in when you have none. Layout files (.TRE) go to\n"
    "the folder it started in; started in your home folder, as menus start it, the\n"
    "installed Brindell keeps them in ~/Documents/Brindell. --help prints this,\n"
    "--version the version. brindell-replay turns a key script into pictures; see\n"
    "brindell(6) and brindell-replay(6).\n";

}  // namespace

std::string usageLine(const std::string& program) { return "usage: " + program + " [--help | --version]\n"; }

std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args[0];
  if (args.size() == 1 && first == "--help") return CommandLineAnswer{usageLine(program) + std::string(kHelp), 0};
  if (args.size() == 1 && first == "--version") return CommandLineAnswer{"brindell " + std::string(kVersion) + "\n", 0};
  // The first argument that is neither --help nor --version is named; those
  // two come alone.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "--version") continue;
    const bool option = arg.size() > 1 && arg[0] == '-';
    std::string text = program + (option ? ": unknown option '" : ": unexpected argument '");
    text.append(arg).append("'\n").append(usageLine(program));
    return CommandLineAnswer{text, 2};
  }
  return CommandLineAnswer{program + ": one option at a time\n" + usageLine(program), 2};
}

}  // namespace brindell
