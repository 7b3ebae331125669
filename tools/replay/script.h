#pragma once
// Key scripts for the replay tool: keys, waits and shots on a timeline.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindell {

struct ScriptEvent {
  enum class Kind { Key, Shot, End } kind;
  std::int64_t at;    // virtual microseconds from the start
  std::string value;  // the key text, or the shot's file name
};

struct ScriptError {
  int line;
  std::string message;
};

// Turns a script into its timeline. Each key press takes the current gap
// (100 ms unless set); the last event, of kind End, marks where the script's
// time runs out. Returns nullopt and fills `error` for a malformed script.
std::optional<std::vector<ScriptEvent>> parseScript(std::string_view text, ScriptError& error);

}  // namespace brindell
