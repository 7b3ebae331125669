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

bool isBlank(char c) { return c != '\n' && std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

bool ScriptReader::next(ScriptEvent& event) {
  if (ended_ || error_) return false;
  // Inside a quoted text every character is a key of its own.
  if (quotedLine_) return quoted(event);
  for (;;) {
    if (!skipSpace()) {
      ended_ = true;
      event = {ScriptEvent::Kind::End, now_, {}};
      return true;
    }
    const char c = text_[pos_];
    if (c == '"') {
      quotedLine_ = line_;
      ++pos_;
      return quoted(event);
    }
    if (c == '<') return named(event);
    bool produced = false;
    if (!word(event, produced)) return false;
    if (produced) return true;
  }
}

// Skips blanks, line ends and comments; false at the end of the text.
bool ScriptReader::skipSpace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == '#') {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++pos_;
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
  if (micros > kLongestMicros - now_) return fail("the script runs past a virtual day");
  now_ += micros;
  return true;
}

void ScriptReader::press(ScriptEvent& event, std::string key) {
  event = {ScriptEvent::Kind::Key, now_, std::move(key)};
}

bool ScriptReader::quoted(ScriptEvent& event) {
  if (pos_ >= text_.size()) {
    line_ = quotedLine_;
    return fail("a quoted text is not closed");
  }
  char c = text_[pos_++];
  if (c == '"') {
    quotedLine_ = 0;
    return next(event);
  }
  if (c == '\n') return fail("a quoted text must end on its line");
  if (c == '\\') {
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\'))
      return fail("only \\\" and \\\\ may follow a backslash");
    c = text_[pos_++];
  }
  press(event, std::string(1, c));
  return advance(gap_);
}

bool ScriptReader::named(ScriptEvent& event) {
  const std::size_t end = text_.find_first_of(">\n", pos_);
  if (end == std::string_view::npos || text_[end] == '\n') return fail("'<' without '>'");
  const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
  pos_ = end + 1;
  for (const auto& k : kKeyNames) {
    if (k.name == name) {
      press(event, keyText(k.key, true));
      return advance(gap_);
    }
  }
  return fail("unknown key <" + std::string(name) + ">");
}

void ScriptReader::skipBlanks() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

std::string_view ScriptReader::nextWord() {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  return text_.substr(start, pos_ - start);
}

bool ScriptReader::number(std::string_view what, std::int64_t& ms) {
  skipBlanks();
  const std::string_view w = nextWord();
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), ms);
  if (w.empty() || ec == std::errc::invalid_argument || ptr != w.data() + w.size() || ms < 0)
    return fail(std::string(what) + " needs a number of milliseconds");
  if (ec == std::errc::result_out_of_range || ms > kLongestScriptMs)
    return fail(std::string(what) + " is longer than a virtual day (" + std::to_string(kLongestScriptMs) + " ms)");
  return true;
}

bool ScriptReader::word(ScriptEvent& event, bool& produced) {
  const std::string_view w = nextWord();
  std::int64_t ms = 0;
  if (w == "wait") return number("wait", ms) && advance(ms * 1000);
  if (w == "gap") {
    if (!number("gap", ms)) return false;
    gap_ = ms * 1000;
    return true;
  }
  if (w == "shot") {
    skipBlanks();
    const std::string_view file = nextWord();
    if (file.empty()) return fail("shot needs a file name");
    event = {ScriptEvent::Kind::Shot, now_, std::string(file)};
    produced = true;
    return true;
  }
  return fail("unknown token '" + std::string(w) + "'");
}

}  // namespace brindell
