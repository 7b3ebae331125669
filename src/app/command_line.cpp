#include "app/command_line.h"

#include "version.h"

namespace brindell {

namespace {

// The manual page brindell(6) says all of this at length; keep the two alike.
constexpr std::string_view kHelp =
    "Design a holiday tree and decorate it stage by stage on a 640 x 350, 16-colour\n"
    "screen; each stage lists its keys, and a click on one presses it. The keypad\n"
    "moves things with NUM LOCK on; the number row's 1-9 work the same. In the\n"
    "window: F12 or PrintScreen saves a picture, Alt+Enter switches full screen,\n"
    "F1 switches all sound off and on, Ctrl+Z takes back the last thing done (a\n"
    "light, a fill, a stroke of the outline), Ctrl+Y puts it back. Pictures go to ~/Pictures/Brindell (else the\n"
    "folder Brindell started in); layout files (.TRE) to the folder it started in,\n"
    "or, started in your home folder as menus start it, to ~/Documents/Brindell.\n"
    "Each session is kept in ~/.local/state/brindell: --continue goes on from the\n"
    "newest, --continue FILE from that one. brindell-replay turns a key script or\n"
    "a journal into pictures; see brindell(6) and brindell-replay(6).\n";

}  // namespace

std::string usageLine(const std::string& program) {
  return "usage: " + program + " [--continue [FILE] | --help | --version]\n";
}

std::optional<std::string> continueFrom(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "--continue" || args.size() > 2) return std::nullopt;
  return args.size() == 2 ? args[1] : std::string();
}

std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  if (continueFrom(args) && (args.size() == 1 || !args[1].starts_with("-"))) return std::nullopt;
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
