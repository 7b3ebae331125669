#pragma once
// Key scripts for the replay tool: keys, waits and shots on a timeline.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A script covers at most one virtual day; so does each wait and gap.
inline constexpr std::int64_t kLongestScriptMs = 24LL * 3600 * 1000;

// Reads a script one event at a time, so that a long script needs no more
// memory than its text. Each key press takes the current gap (100 ms unless
// set); the last event, of kind End, marks where the script's time runs out.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text) : text_(text) {}
  // The next event; false after the End event or at a fault (see error()).
  bool next(ScriptEvent& event);
  const std::optional<ScriptError>& error() const { return error_; }

 private:
  bool skipSpace();
  bool fail(std::string message);
  bool advance(std::int64_t micros);
  bool quoted(ScriptEvent& event);
  bool named(ScriptEvent& event);
  bool word(ScriptEvent& event, bool& produced);
  bool number(std::string_view what, std::int64_t& ms);
  void skipBlanks();
  std::string_view nextWord();
  void press(ScriptEvent& event, std::string key);

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int quotedLine_ = 0;  // inside a quoted text: the line it opened on
  std::int64_t now_ = 0;
  std::int64_t gap_ = 100'000;
  bool ended_ = false;
  std::optional<ScriptError> error_;
};

}  // namespace brindell
