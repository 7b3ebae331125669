#pragma once
// Key scripts: keys, waits and shots on a timeline, for the replay tool. A
// session journal is a key script too: it gives the time of day the session
// started at, each key at its moment ("at MS", with "gap 0"), what each
// file and folder operation found, so that it replays without the disk, and
// a check of the screen after each key that acted, so that a replay that
// goes another way is caught where it does. This is the one grammar of both.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "machine/inputs.h"

namespace brindell {

// What a key that acted was, for undo: a thing done on its own, a step of
// a cursor (which goes with the next thing done), or a piece of an outline
// stroke (drawing keys typed in a row make one stroke).
enum class KeyRole { Done, Move, Stroke };

// A file line's word for each operation, in FileResult::Op's order: what the
// journal writes and the reader reads.
inline constexpr std::array<std::string_view, 5> kFileOpWords = {"load", "save", "list", "folder", "free"};
inline std::string_view fileOpWord(FileResult::Op op) { return kFileOpWords[static_cast<std::size_t>(op)]; }

struct ScriptEvent {
  // End: where the script's time runs out. Check: the key before acted, and
  // the screen then had this check. Ended: the program ended, with `status`.
  enum class Kind { Key, Shot, End, Start, File, Check, Ended } kind;
  std::int64_t at;       // virtual microseconds from the start
  std::string value;     // the key text, the shot's file name, a Check's menu label
  double timeOfDay = 0;  // Start: seconds since midnight at time 0
  FileResult file{};     // File: what an operation found
  std::uint32_t check = 0;
  KeyRole role = KeyRole::Done;
  int status = 0;  // Ended
  int line = 0;    // where the script holds it, from 1
};

struct ScriptError {
  int line;
  std::string message;
};

// A wait or a gap is at most a virtual day; a script, and a session's
// journal, at most a virtual year: a window may be left open for weeks, and
// its journal must still read.
inline constexpr std::int64_t kLongestWaitMs = 24LL * 3600 * 1000;
inline constexpr std::int64_t kLongestScriptMs = 366 * kLongestWaitMs;
// The longest word, key name or quoted text; a shot's file name is a word.
inline constexpr std::size_t kLongestToken = 4096;
// A load's bytes in hex: as many as a layout file's length word can give.
inline constexpr std::size_t kLongestLoadHex = 2 * 65535;

// Text to show in a message: a control byte (an escape sequence that would
// clear a terminal or retitle it, a line end) as \xHH, the rest as it is.
std::string printable(std::string_view text);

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
  bool fail(std::string_view message);
  bool advance(std::int64_t micros);
  bool quoted(ScriptEvent& event, bool& produced);
  bool named(ScriptEvent& event);
  bool word(ScriptEvent& event, bool& produced);
  bool number(std::string_view what, std::int64_t& ms);
  bool moment();
  bool start(ScriptEvent& event);
  bool fileResult(ScriptEvent& event, FileResult::Op op);
  bool loadedBytes(std::vector<unsigned char>& bytes);
  bool listed(FileResult& r);
  bool checkLine(ScriptEvent& event);
  bool ended(ScriptEvent& event);
  bool integer(std::string_view what, std::uintmax_t& value);
  bool text(std::string& out);                         // a quoted text on the line, escapes and all
  bool anotherText();                                  // whether a quoted text follows on the line
  bool nextWord(std::size_t longest = kLongestToken);  // into word_
  bool escape(char& c);                                // what a backslash stands for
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
