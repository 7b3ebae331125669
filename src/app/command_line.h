#pragma once
// Brindell takes no arguments for what it does, but --continue, which goes
// on from a session's journal, and --list, which lists the trees kept;
// --help (-h) and --version answer and end without opening a window, and
// anything else is refused, named.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindell {

struct CommandLineAnswer {
  std::string text;  // for standard output (status 0) or standard error
  int status;
};

// nullopt: the program runs (no arguments, or --continue [FILE]), or lists
// the trees (--list).
std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args);

// What --continue asks to go on from: the newest journal (an empty path),
// or the one named; nullopt without --continue.
std::optional<std::string> continueFrom(const std::vector<std::string>& args);

// Whether --list asks for the trees kept.
bool listTrees(const std::vector<std::string>& args);

// "usage: brindell [--continue [FILE] | --list | --help | --version]" and a line end.
std::string usageLine(const std::string& program);

// Where the program keeps its files, as --help tells it: each system's own
// (files_help_posix.cpp, files_help_windows.cpp).
std::string_view filesHelp();

}  // namespace brindell
