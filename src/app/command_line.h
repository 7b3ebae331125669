#pragma once
// Brindell takes no arguments for what it does; --help and --version answer
// and end without opening a window, and anything else is refused, named.
#include <optional>
#include <string>
#include <vector>

namespace brindell {

struct CommandLineAnswer {
  std::string text;  // for standard output (status 0) or standard error
  int status;
};

// nullopt: no arguments, so the program runs.
std::optional<CommandLineAnswer> answerCommandLine(const std::string& program, const std::vector<std::string>& args);

// "usage: brindell [--help | --version]" and a line end.
std::string usageLine(const std::string& program);

}  // namespace brindell
