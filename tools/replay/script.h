#pragma once
// Key scripts for the replay tool: keys, waits and shots on a timeline.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
// The longest word or key name; a shot's file name is a word.
inline constexpr std::size_t kLongestToken = 4096;

// A script's text a piece at a time: fills `buffer` with at most `size`
// bytes and returns how many, 0 at the end.
using ScriptSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// Reads a script one event at a time, so that a long script needs no more
// memory than its text, and one read from a source no more than a piece of
// it and a token. Each key press takes the current gap (100 ms unless set);
// the last event, of kind End, marks where the script's time runs out.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text) : text_(text) {}
  explicit ScriptReader(ScriptSource source) : source_(std::move(source)) {}
  // The next event; false after the End event or at a fault (see error()).
  bool next(ScriptEvent& event);
  const std::optional<ScriptError>& error() const { return error_; }

 private:
  bool peek(char& c);  // the next character, left in place; false at the end
  void take() { text_.remove_prefix(1); }
  bool skipSpace();
  void skipBlanks();
  bool fail(std::string message);
  bool advance(std::int64_t micros);
  bool quoted(ScriptEvent& event, bool& produced);
  bool named(ScriptEvent& event);
  bool word(ScriptEvent& event, bool& produced);
  bool number(std::string_view what, std::int64_t& ms);
  bool nextWord();  // into word_
  void press(ScriptEvent& event, std::string key);

  std::string_view text_;  // what is left of the text, or of the piece read
  ScriptSource source_;
  std::string piece_;
  std::string word_;
  int line_ = 1;
  int quotedLine_ = 0;  // inside a quoted text: the line it opened on
  std::int64_t now_ = 0;
  std::int64_t gap_ = 100'000;
  bool ended_ = false;
  std::optional<ScriptError> error_;
};

}  // namespace brindell
