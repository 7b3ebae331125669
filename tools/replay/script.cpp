/*
 * Turns script text into key, shot and end events on a virtual clock. next() chooses a handler by
 * a token's first character, and the handlers draw characters through peek() and take(), so text
 * held whole and text from a source follow one path. Events are stamped with now_, which keys and
 * waits then move on through advance(). The first fault is kept in error_ and ends the reading; a
 * handler returns false only after setting it.
 */
#include "script.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/keys.h"

namespace brindell {

namespace {

struct NamedToken {
  std::string_view name;
  NamedKey key;
};

// Names match exactly, case included. The size must equal the number of entries: a spare one would
// have an empty name, and "<>" would match it.
constexpr std::array<NamedToken, 26> kKeyNames = {{
    {"Enter", NamedKey::Enter}, {"Esc", NamedKey::Escape},  {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},     {"F1", NamedKey::F1},       {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},       {"F4", NamedKey::F4},       {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},       {"F7", NamedKey::F7},       {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},       {"F10", NamedKey::F10},     {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},     {"Up", NamedKey::Up},       {"Down", NamedKey::Down},
    {"Left", NamedKey::Left},   {"Right", NamedKey::Right}, {"Home", NamedKey::Home},
    {"End", NamedKey::End},     {"PgUp", NamedKey::PageUp}, {"PgDn", NamedKey::PageDown},
    {"Ins", NamedKey::Insert},  {"Del", NamedKey::Delete},
}};

constexpr std::int64_t kLongestMicros = kLongestScriptMs * 1000;
constexpr std::size_t kPieceBytes = 64 * 1024;

std::string tooLong() { return "a word or key name is longer than " + std::to_string(kLongestToken) + " characters"; }

// A line end is no blank here, so a number or file name must stand on the line of its word.
bool isBlank(char c) { return c != '\n' && std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

bool ScriptReader::next(ScriptEvent& event) {
  if (ended_ || error_) return false;
  // Token after token until one makes an event: a wait, a gap or a quoted
  // text's closing quote makes none. A loop, never a call per token, so a
  // script of any number of them needs no more stack than one.
  for (;;) {
    bool produced = false;
    char c = 0;
    if (quotedLine_) {
      // Inside a quoted text every character is a key of its own.
      if (!quoted(event, produced)) return false;
    } else if (!skipSpace()) {
      ended_ = true;
      // The last key's gap counts: one key and "wait 500" at the default gap end at 600'000
      // microseconds.
      event = {ScriptEvent::Kind::End, now_, {}};
      return true;
    } else if (peek(c) && c == '"') {
      take();
      // Nonzero marks an open text across calls, as next() returns after each of its keys.
      quotedLine_ = line_;
    } else if (c == '<') {
      if (!named(event)) return false;
      produced = true;
    } else if (!word(event, produced)) {
      return false;
    }
    if (produced) return true;
  }
}

bool ScriptReader::peek(char& c) {
  if (text_.empty()) {
    if (!source_) return false;
    // text_ is a view into piece_, so the piece is refilled only when the view is used up. A token
    // that spans two pieces survives because word_ holds a copy.
    piece_.resize(kPieceBytes);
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
    if (c == '#') {
      while (peek(c) && c != '\n') take();
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      // Lines are counted only here; the handlers leave a line end untaken or fail on it.
      if (c == '\n') ++line_;
      take();
    } else {
      return true;
    }
  }
  return false;
}

bool ScriptReader::fail(std::string message) {
  error_ = ScriptError{line_, std::move(message)};
  return false;
}

// Time only moves forward, and never past the script's last moment.
bool ScriptReader::advance(std::int64_t micros) {
  // Compared by subtraction, so the sum cannot overflow; reaching the limit exactly is allowed.
  if (micros > kLongestMicros - now_) return fail("the script runs past a virtual day");
  now_ += micros;
  return true;
}

void ScriptReader::press(ScriptEvent& event, std::string key) {
  event = {ScriptEvent::Kind::Key, now_, std::move(key)};
}

bool ScriptReader::quoted(ScriptEvent& event, bool& produced) {
  char c = 0;
  if (!peek(c)) {
    line_ = quotedLine_;
    return fail("a quoted text is not closed");
  }
  take();
  if (c == '"') {
    quotedLine_ = 0;
    return true;
  }
  if (c == '\n') return fail("a quoted text must end on its line");
  if (c == '\\') {
    // This peek puts the escaped character into c, which becomes the key in place of the
    // backslash.
    if (!peek(c) || (c != '"' && c != '\\')) return fail("only \\\" and \\\\ may follow a backslash");
    take();
  }
  // Stamped before the gap is added, so the first key falls at 0 and the next at 100'000 by
  // default.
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
    if (word_.size() == kLongestToken) return fail(tooLong());
    word_ += c;
  }
  for (const auto& k : kKeyNames) {
    if (k.name == word_) {
      press(event, keyText(k.key, true));
      return advance(gap_);
    }
  }
  return fail("unknown key <" + word_ + ">");
}

void ScriptReader::skipBlanks() {
  for (char c = 0; peek(c) && isBlank(c);) take();
}

bool ScriptReader::nextWord() {
  word_.clear();
  // Only white space ends a word, so a '#' or quote inside it belongs to it: "shot a#1.png" keeps
  // its full name.
  for (char c = 0; peek(c) && !std::isspace(static_cast<unsigned char>(c)); take()) {
    if (word_.size() == kLongestToken) return fail(tooLong());
    word_ += c;
  }
  return true;
}

bool ScriptReader::number(std::string_view what, std::int64_t& ms) {
  skipBlanks();
  if (!nextWord()) return false;
  const std::string_view w = word_;
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), ms);
  // A number too large for 64 bits passes this test, since its digits are used up and ms is still
  // the caller's 0; the next test then reports it as too long.
  if (w.empty() || ec == std::errc::invalid_argument || ptr != w.data() + w.size() || ms < 0)
    return fail(std::string(what) + " needs a number of milliseconds");
  if (ec == std::errc::result_out_of_range || ms > kLongestScriptMs)
    return fail(std::string(what) + " is longer than a virtual day (" + std::to_string(kLongestScriptMs) + " ms)");
  return true;
}

// The word is read before what follows it, which takes its place in word_.
bool ScriptReader::word(ScriptEvent& event, bool& produced) {
  if (!nextWord()) return false;
  std::int64_t ms = 0;
  if (word_ == "wait") return number("wait", ms) && advance(ms * 1000);
  if (word_ == "gap") {
    if (!number("gap", ms)) return false;
    // Takes no time itself and changes only later keys; "gap 0" puts them at one moment.
    gap_ = ms * 1000;
    return true;
  }
  if (word_ == "shot") {
    skipBlanks();
    if (!nextWord()) return false;
    if (word_.empty()) return fail("shot needs a file name");
    // A shot does not move the clock, so the next key can share its moment.
    event = {ScriptEvent::Kind::Shot, now_, word_};
    produced = true;
    return true;
  }
  return fail("unknown token '" + word_ + "'");
}

}  // namespace brindell
