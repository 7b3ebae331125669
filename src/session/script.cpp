/*
 * Turns script text, read piece by piece, into a stream of timed events. Each call of next() reads
 * tokens until one makes an event, choosing the reader by the first character: a quote, a '<' or a
 * bare word. The clock now_ stamps the events; waits, moments and the gap after each key move it
 * forward. The readers share word_, which each new word overwrites. A reader that cannot go on
 * records an error with its line and returns false, and from then on next() gives nothing more.
 */
#include "session/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "machine/keys.h"

namespace brindell {

namespace {

// The clock counts microseconds while scripts are written in milliseconds, hence the factor of
// 1000 here and wherever a number is read.
constexpr std::int64_t kLongestMicros = kLongestScriptMs * 1000;
constexpr std::size_t kPieceBytes = 64 * 1024;

std::string tooLong() { return "a word or key name is longer than " + std::to_string(kLongestToken) + " characters"; }

// A line end is not a blank here, so a word's operands must stand on its own line. The cast is
// needed because isspace is undefined for negative char values.
bool isBlank(char c) { return c != '\n' && std::isspace(static_cast<unsigned char>(c)); }

// A relative name that stays where it is put: no root, no "..".
bool withinItsFolder(std::string_view name) {
  if (name.starts_with('/')) return false;
  // Compares whole parts between slashes: "a/../b" gives "a", then "..", and is refused, while
  // "a..b" is a single part and passes. Without a further slash the part runs to the end, and from
  // then lands past the size and ends the loop.
  for (std::size_t from = 0; from <= name.size();) {
    const std::size_t slash = std::min(name.find('/', from), name.size());
    if (name.substr(from, slash - from) == "..") return false;
    from = slash + 1;
  }
  return true;
}

}  // namespace

bool ScriptReader::next(ScriptEvent& event) {
  if (ended_ || error_) return false;
  // Token after token until one makes an event: a wait, a gap or a quoted
  // text's closing quote makes none. A loop, never a call per token, so a
  // script of any number of them needs no more stack than one.
  for (;;) {
    bool produced = false;
    char c = 0;
    // quotedLine_ is both the flag for being inside a quoted text (0 means outside) and the line
    // on which that text opened.
    if (quotedLine_) {
      // Inside a quoted text every character is a key of its own.
      if (!quoted(event, produced)) return false;
    } else if (!skipSpace()) {
      ended_ = true;
      // The end carries the clock as it stands, so a last "wait 500" puts it 500000 microseconds
      // later, and the gap after the last key counts too.
      event = {ScriptEvent::Kind::End, now_, {}};
      return true;
    } else if (peek(c) && c == '"') {
      take();
      quotedLine_ = line_;
    } else if (c == '<') {
      if (!named(event)) return false;
      produced = true;
    } else if (!word(event, produced)) {
      return false;
    }
    if (produced) {
      if (event.line == 0) event.line = line_;
      return true;
    }
  }
}

// Shows the next character without taking it, fetching another piece only once text_ is used up. A
// token may straddle two pieces, since the readers go on character by character.
bool ScriptReader::peek(char& c) {
  if (text_.empty()) {
    if (!source_) return false;
    piece_.resize(kPieceBytes);
    // The buffer is opened to its full size for the source to fill, then cut to the count it
    // returned. A count of zero is the end of the text, and the source is dropped so that it is
    // not asked again.
    piece_.resize(source_(piece_.data(), piece_.size()));
    text_ = piece_;
    if (text_.empty()) {
      source_ = nullptr;
      return false;
    }
  }
  c = text_.front();
  return true;
}

// Skips blanks, line ends and comments; false at the end of the text.
bool ScriptReader::skipSpace() {
  for (char c = 0; peek(c);) {
    // The line end after a comment is left in place, so that the next turn counts it in line_.
    if (c == '#') {
      while (peek(c) && c != '\n') take();
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (c == '\n') ++line_;
      take();
    } else {
      return true;
    }
  }
  return false;
}

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and 0x7F are written out, a tab as \x09; bytes from 0x80 up pass unchanged,
    // which keeps UTF-8 text readable. Compared as plain char they could be negative and would be
    // taken for control bytes.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// A message may quote the script's own bytes, which are anyone's.
bool ScriptReader::fail(std::string_view message) {
  // The error names line_ as it is now, so a caller that wants another line blamed must set it
  // first. The result is false so that callers can report and give up in one statement.
  error_ = ScriptError{line_, printable(message)};
  return false;
}

// Time only moves forward, and never past the script's last moment.
bool ScriptReader::advance(std::int64_t micros) {
  // Compared by subtraction so that the sum cannot overflow; now_ never passes the limit, and
  // callers hand in no negative time.
  if (micros > kLongestMicros - now_) return fail("the script runs past a virtual year");
  now_ += micros;
  return true;
}

// The key gets the time before its gap: callers advance only afterwards. With a gap of 100 ms from
// time 0, "abc" gives keys at 0, 100000 and 200000 microseconds.
void ScriptReader::press(ScriptEvent& event, std::string key) {
  event = {ScriptEvent::Kind::Key, now_, std::move(key)};
  event.line = quotedLine_ ? quotedLine_ : line_;
}

// Reads one character per call, so next() can hand out the keys of a long text one by one. The
// closing quote returns true with produced unset, which sends next() on to the following token.
bool ScriptReader::quoted(ScriptEvent& event, bool& produced) {
  char c = 0;
  if (!peek(c)) {
    // The text ran out, so the error points at the opening quote.
    line_ = quotedLine_;
    return fail("a quoted text is not closed");
  }
  take();
  if (c == '"') {
    quotedLine_ = 0;
    return true;
  }
  if (c == '\n') return fail("a quoted text must end on its line");
  // escape() puts the byte meant in place of the backslash, so \" becomes a key and does not close
  // the text.
  if (c == '\\' && !escape(c)) return false;
  press(event, std::string(1, c));
  produced = true;
  return advance(gap_);
}

bool ScriptReader::named(ScriptEvent& event) {
  take();  // the '<'
  word_.clear();
  for (char c = 0;;) {
    if (!peek(c) || c == '\n') return fail("'<' without '>'");
    take();
    if (c == '>') break;
    // Checked before the character is added, so a name of exactly kLongestToken characters still
    // passes.
    if (word_.size() == kLongestToken) return fail(tooLong());
    word_ += c;
  }
  if (const auto text = namedKeyText(word_)) {
    press(event, *text);
    return advance(gap_);
  }
  // Keys without a name, as a journal writes them: <code N> for an extended
  // key's scan code, <char N> for any other character.
  for (const auto& [prefix, extended] : {std::pair{std::string_view("code "), true}, {"char ", false}}) {
    if (!word_.starts_with(prefix)) continue;
    unsigned value = 0;
    const std::string_view digits = std::string_view(word_).substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must be one number of at most 255: "<char 65>" gives the key "A", while
    // "<char 256>" and "<code 7x>" leave the loop and are reported as unknown keys.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value > 255) break;
    press(event, extended ? extendedKey(static_cast<int>(value)) : std::string(1, static_cast<char>(value)));
    return advance(gap_);
  }
  return fail("unknown key <" + word_ + ">");
}

void ScriptReader::skipBlanks() {
  for (char c = 0; peek(c) && isBlank(c);) take();
}

// After a backslash: \" or \\, or \xHH for a byte a line cannot show (a
// line end in a file's name, say).
bool ScriptReader::escape(char& c) {
  constexpr const char* kEscapes = "only \\\", \\\\ and \\xHH may follow a backslash";
  if (!peek(c)) return fail(kEscapes);
  take();
  if (c == '"' || c == '\\') return true;
  if (c != 'x') return fail(kEscapes);
  char digits[2] = {};
  for (char& d : digits) {
    // Exactly two digits are needed: \x0a gives byte 10, while \x4 followed by a quote fails.
    if (!peek(d) || !std::isxdigit(static_cast<unsigned char>(d))) return fail(kEscapes);
    take();
  }
  unsigned value = 0;
  std::from_chars(digits, digits + 2, value, 16);
  c = static_cast<char>(value);
  return true;
}

// Only white space or the end of the text closes a word, so a quote, '<' or '#' inside one is part
// of it. An empty word counts as success here; callers that need an operand must check for it.
bool ScriptReader::nextWord(std::size_t longest) {
  word_.clear();
  for (char c = 0; peek(c) && !std::isspace(static_cast<unsigned char>(c)); take()) {
    if (word_.size() == longest)
      return fail(longest == kLongestToken ? tooLong() : "a load holds more bytes than a file may");
    word_ += c;
  }
  return true;
}

bool ScriptReader::number(std::string_view what, std::int64_t& ms) {
  skipBlanks();
  if (!nextWord()) return false;
  const std::string_view w = word_;
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), ms);
  // A number too large for the type is consumed whole with ms left at 0, so it passes this test
  // and gets the clearer message below.
  if (w.empty() || ec == std::errc::invalid_argument || ptr != w.data() + w.size() || ms < 0)
    return fail(std::string(what) + " needs a number of milliseconds");
  if (ec == std::errc::result_out_of_range || ms > kLongestWaitMs)
    return fail(std::string(what) + " is longer than a virtual day (" + std::to_string(kLongestWaitMs) + " ms)");
  return true;
}

// The word is read before what follows it, which takes its place in word_.
bool ScriptReader::word(ScriptEvent& event, bool& produced) {
  if (!nextWord()) return false;
  std::int64_t ms = 0;
  if (word_ == "wait") return number("wait", ms) && advance(ms * 1000);
  if (word_ == "gap") {
    if (!number("gap", ms)) return false;
    // Takes no time itself; it sets what each later key adds to the clock, until another gap
    // changes it.
    gap_ = ms * 1000;
    return true;
  }
  if (word_ == "at") return moment();
  if (word_ == "start") {
    produced = true;
    return start(event);
  }
  // The word's position in the table becomes the Op value, so the table and the enum must keep the
  // same order.
  if (const auto op = std::find(kFileOpWords.begin(), kFileOpWords.end(), word_); op != kFileOpWords.end()) {
    produced = true;
    return fileResult(event, static_cast<FileResult::Op>(op - kFileOpWords.begin()));
  }
  if (word_ == "check") {
    produced = true;
    return checkLine(event);
  }
  if (word_ == "ended") {
    produced = true;
    return ended(event);
  }
  if (word_ == "shot") {
    skipBlanks();
    if (!nextWord()) return false;
    if (word_.empty()) return fail("shot needs a file name");
    if (!withinItsFolder(word_)) return fail("shot names a file within the folder shots go to (no leading / or ..)");
    event = {ScriptEvent::Kind::Shot, now_, word_};
    event.line = line_;
    produced = true;
    return true;
  }
  return fail("unknown token '" + word_ + "'");
}

// "at MS" or "at MS.UUU": the moment from which what follows happens.
bool ScriptReader::moment() {
  skipBlanks();
  if (!nextWord()) return false;
  const std::string w = word_;
  const std::size_t dot = w.find('.');
  std::int64_t ms = 0, micros = 0;
  const std::string_view whole = std::string_view(w).substr(0, dot);
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), ms);
  bool ok =
      !whole.empty() && ec == std::errc() && end == whole.data() + whole.size() && ms >= 0 && ms <= kLongestScriptMs;
  if (ok && dot != std::string::npos) {
    const std::string_view part = std::string_view(w).substr(dot + 1);
    const auto [pend, pec] = std::from_chars(part.data(), part.data() + part.size(), micros);
    // The fraction must be three plain digits, so it reads directly as microseconds: "1500.250" is
    // 1500250, and "1500.25" is refused. The digit test also keeps out "-25", which from_chars
    // would accept.
    ok = part.size() == 3 && std::all_of(part.begin(), part.end(), [](char d) { return d >= '0' && d <= '9'; }) &&
         pec == std::errc() && pend == part.data() + part.size();
  }
  if (!ok) return fail("at needs a moment in milliseconds (MS or MS.UUU), at most a virtual year");
  const std::int64_t t = ms * 1000 + micros;
  // The present moment itself is allowed and adds nothing. A fraction beyond the last whole
  // millisecond allowed is caught by advance().
  if (t < now_) return fail("at goes back in time");
  return advance(t - now_);
}

bool ScriptReader::start(ScriptEvent& event) {
  skipBlanks();
  if (!nextWord()) return false;
  char* end = nullptr;
  const double seconds = std::strtod(word_.c_str(), &end);
  // Written as a negated range so that "nan", which strtod accepts, is refused as well; *end
  // catches anything left after the number.
  if (word_.empty() || *end || !(seconds >= 0 && seconds < 86400)) return fail("start needs a time of day in seconds");
  event = {ScriptEvent::Kind::Start, now_, {}, seconds, {}};
  event.line = line_;
  return true;
}

// "check HHHHHHHH ROLE" and, for a thing done, the label of its menu line
// as a quoted text.
bool ScriptReader::checkLine(ScriptEvent& event) {
  const int line = line_;
  skipBlanks();
  if (!nextWord()) return false;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word_.data(), word_.data() + word_.size(), value, 16);
  // The length is checked as well because from_chars would take fewer digits; a small value needs
  // its leading zeros, as in 0000002a for 42.
  if (word_.size() != 8 || ec != std::errc() || end != word_.data() + word_.size())
    return fail("check needs eight hex digits");
  skipBlanks();
  if (!nextWord()) return false;
  KeyRole role = KeyRole::Done;
  if (word_ == "move") role = KeyRole::Move;
  else if (word_ == "stroke") role = KeyRole::Stroke;
  else if (word_ != "done") return fail("check needs what the key was: done, move or stroke");
  std::string label;
  // The label may be left out whatever the role, but one that is begun must be well formed.
  if (anotherText() && !text(label)) return false;
  event = {ScriptEvent::Kind::Check, now_, std::move(label)};
  event.check = value;
  event.role = role;
  event.line = line;
  return true;
}

bool ScriptReader::ended(ScriptEvent& event) {
  const int line = line_;
  std::uintmax_t status = 0;
  if (!integer("ended", status)) return false;
  if (status > 255) return fail("ended needs an exit status");
  event = {ScriptEvent::Kind::Ended, now_, {}};
  event.status = static_cast<int>(status);
  event.line = line;
  return true;
}

// Bounded only by the type, so callers with a narrower range, such as an exit status, check it
// themselves.
bool ScriptReader::integer(std::string_view what, std::uintmax_t& value) {
  skipBlanks();
  if (!nextWord()) return false;
  const auto [end, ec] = std::from_chars(word_.data(), word_.data() + word_.size(), value);
  if (word_.empty() || ec != std::errc() || end != word_.data() + word_.size())
    return fail(std::string(what) + " needs a number");
  return true;
}

bool ScriptReader::anotherText() {
  // Stops at the line end, so a quoted text on the next line is read as keys and not as an operand
  // of this one.
  skipBlanks();
  char c = 0;
  return peek(c) && c == '"';
}

// Unlike quoted(), gathers the whole text into one string and moves no time. An escaped quote or
// line end becomes part of it.
bool ScriptReader::text(std::string& out) {
  if (!anotherText()) return fail("a quoted text is missing");
  take();
  out.clear();
  for (char c = 0;;) {
    if (!peek(c) || c == '\n') return fail("a quoted text must end on its line");
    take();
    if (c == '"') return true;
    if (c == '\\' && !escape(c)) return false;
    if (out.size() == kLongestToken) return fail(tooLong());
    out += c;
  }
}

// What a file or folder operation found, as a journal writes it: the error
// number (0 for none), then what the operation gave.
bool ScriptReader::fileResult(ScriptEvent& event, FileResult::Op op) {
  const std::string what(fileOpWord(op));
  FileResult r;
  r.op = op;
  std::uintmax_t error = 0;
  if (!integer(what, error)) return false;
  if (error > 255) return fail(what + ": no such error number");
  r.error = static_cast<int>(error);
  // After an error a load, folder or free record ends at its number, so "load 2" is complete,
  // while a listing gives its free bytes and folder even then. A save has nothing but the number.
  bool read = true;
  switch (op) {
    case FileResult::Op::Load: read = r.error != 0 || loadedBytes(r.payload); break;
    case FileResult::Op::Save: break;
    case FileResult::Op::List: read = listed(r); break;
    case FileResult::Op::Folder: read = r.error != 0 || text(r.folder); break;
    case FileResult::Op::Free: read = r.error != 0 || integer("free", r.freeBytes); break;
  }
  if (!read) return false;
  event = {ScriptEvent::Kind::File, now_, {}, 0, std::move(r)};
  event.line = line_;
  return true;
}

// A load's bytes in hex, or "-" for a file that held none.
bool ScriptReader::loadedBytes(std::vector<unsigned char>& bytes) {
  skipBlanks();
  if (!nextWord(kLongestLoadHex)) return false;
  // The dash is needed because an empty word would look like missing bytes; the payload simply
  // stays empty.
  if (word_ == "-") return true;
  if (word_.empty() || word_.size() % 2 != 0) return fail("load needs the bytes it read, in hex");
  for (std::size_t i = 0; i < word_.size(); i += 2) {
    unsigned byte = 0;
    const auto [end, ec] = std::from_chars(word_.data() + i, word_.data() + i + 2, byte, 16);
    // Both characters of a pair must be used: "4g" would otherwise read as 4. "0aff" gives the
    // bytes 10 and 255.
    if (ec != std::errc() || end != word_.data() + i + 2) return fail("load needs the bytes it read, in hex");
    bytes.push_back(static_cast<unsigned char>(byte));
  }
  return true;
}

// A listing: the free bytes, the folder, then each name (a folder's with a
// "/" after it).
bool ScriptReader::listed(FileResult& r) {
  if (!integer("list", r.freeBytes) || !text(r.folder)) return false;
  while (anotherText()) {
    // Tested only when another name follows, so a list of exactly kMostListed names is accepted.
    if (r.entries.size() == kMostListed) return fail("list holds more than " + std::to_string(kMostListed) + " names");
    std::string name;
    if (!text(name)) return false;
    // The slash is only the mark of a folder and is taken off: "docs/" is stored as "docs" with
    // the folder flag set.
    const bool folder = name.ends_with("/");
    if (folder) name.pop_back();
    r.entries.push_back({std::move(name), folder});
  }
  return true;
}

}  // namespace brindell
