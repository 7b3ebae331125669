/*
 * Sorts the command line into what needs an answer at once and what lets the program start.
 * answerCommandLine asks continueFrom and listTrees first and gives nullopt when either takes the
 * arguments, so a caller can then ask the same two which it was. Otherwise it returns the text to
 * print with its status, 0 for help and version and 2 for a refusal. Nothing here prints or keeps
 * state; each result follows from the arguments alone.
 */
#include "app/command_line.h"

#include "version.h"

namespace brindell {

namespace {

// The manual page brindell(6) says all of this at length, and the install
// test holds the two to the same keys and options.
constexpr std::string_view kHelp = R"(
Design a holiday tree on a 640 x 350, 16-colour screen and decorate it stage
by stage. Every stage lists its keys; letters work in either case, and a
click on a menu line presses its key.

Options:
  --continue [FILE]   go on from the newest journal, or from FILE
  --list              list the trees kept, worked on last first, each with
                      where it was left and the --continue that opens it
  -h, --help          print this help and end
  --version           print the version and end

The digits move things: the keypad's with NUM LOCK on, or the number row's
1-9, which work the same.
  7 8 9 / 1 2 3       up / down
  1 4 7 / 3 6 9       the outline's row wider / thinner
  4 / 6               left / right, while a light or an ornament is placed
With NUM LOCK off the keypad moves nothing, nor do the arrow keys ever; the
title then says "NUM LOCK is off: press it, or use the number keys 1-9" or
"Use the keypad with NUM LOCK on, or the number keys 1-9".

  Outline             C clears, D draws or only moves, S / L save / load a
                      layout file (.TRE), F finishes: then R the needle
                      texture, D dark green, L light green, F again goes on
  Stand, topper       1-4 a stand, 1-3 a star, A the angel, N none, F goes on
  Lights, ornaments   a letter (colour) or a digit (kind) starts placing: the
                      digits move, P places one, S changes the speed, F ends
  Show                < or , faster, > or . slower, M music off and on,
                      S starts over
  Q quits in every stage.

The window's own keys, which the program never sees:
  F12, PrintScreen    save a picture of the window (PNG)
  Shift+F12           save the next ten seconds as an animated GIF
  Ctrl+F12            save the next thirty seconds as a video with its sound
                      (WebM), made from the session's journal
  Alt+Enter           full screen on and off
  Ctrl+Z              take back the last thing done (a light, a fill, a stroke)
  Ctrl+Y, Ctrl+Shift+Z  put it back
  F1                  all sound off and on

)";

// Kept apart from kHelp because the system's own filesHelp text goes between the two.
constexpr std::string_view kHelpEnd = R"(brindell-replay turns a key script or a journal into pictures and sound.
See brindell(6) and brindell-replay(6).
)";

}  // namespace

std::string usageLine(const std::string& program) {
  return "usage: " + program + " [--continue [FILE] | --list | --help | --version]\n";
}

// The option counts only when alone; with a second argument this is false and answerCommandLine
// refuses the line.
bool listTrees(const std::vector<std::string>& args) { return args.size() == 1 && args[0] == "--list"; }

// An empty string and nullopt differ: "--continue" alone gives the empty string, while "--continue
// a b" gives nullopt. A second argument is returned unjudged, even one that starts with a dash.
std::optional<std::string> continueFrom(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "--continue" || args.size() > 2) return std::nullopt;
  return args.size() == 2 ? args[1] : std::string();
}

std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  // The size test comes first, so args[1] is read only when it exists. A file name that starts
  // with a dash is not accepted here and falls through to the refusals below.
  if (continueFrom(args) && (args.size() == 1 || !args[1].starts_with("-"))) return std::nullopt;
  if (listTrees(args)) return std::nullopt;
  const std::string& first = args[0];
  if (args.size() == 1 && (first == "--help" || first == "-h"))
    return CommandLineAnswer{usageLine(program) + std::string(kHelp) + std::string(filesHelp()) + std::string(kHelpEnd),
                             0};
  if (args.size() == 1 && first == "--version") return CommandLineAnswer{"brindell " + std::string(kVersion) + "\n", 0};
  // The first argument that is none of --help, -h and --version is named;
  // those come alone.
  for (const std::string& arg : args) {
    // Known options are passed over so that the stranger is the one named: "--help foo" complains
    // of 'foo'.
    if (arg == "--help" || arg == "-h" || arg == "--version" || arg == "--list") continue;
    // A lone "-" has size 1, so it is called an unexpected argument, as an empty one is.
    const bool option = arg.size() > 1 && arg[0] == '-';
    std::string text = program + (option ? ": unknown option '" : ": unexpected argument '");
    text.append(arg).append("'\n").append(usageLine(program));
    return CommandLineAnswer{text, 2};
  }
  // Reached only when two or more arguments are all known ones, such as "--help --version".
  return CommandLineAnswer{program + ": one option at a time\n" + usageLine(program), 2};
}

}  // namespace brindell
