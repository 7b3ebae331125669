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
    {"Enter", NamedKey::Enter}, {"Esc", NamedKey::Escape},     {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},     {"F1", NamedKey::F1},          {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},       {"F4", NamedKey::F4},          {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},       {"F7", NamedKey::F7},          {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},       {"F10", NamedKey::F10},        {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},     {"Up", NamedKey::Up},          {"Down", NamedKey::Down},
    {"Left", NamedKey::Left},   {"Right", NamedKey::Right},    {"Home", NamedKey::Home},
    {"End", NamedKey::End},     {"PgUp", NamedKey::PageUp},    {"PgDn", NamedKey::PageDown},
    {"Ins", NamedKey::Insert},  {"Del", NamedKey::Delete},
}};

class Parser {
 public:
  Parser(std::string_view text, ScriptError& error) : text_(text), error_(error) {}

  std::optional<std::vector<ScriptEvent>> run() {
    while (skipSpace()) {
      const char c = text_[pos_];
      bool ok = c == '"' ? quoted() : c == '<' ? named() : word();
      if (!ok) return std::nullopt;
    }
    events_.push_back({ScriptEvent::Kind::End, now_, {}});
    return std::move(events_);
  }

 private:
  // Skips blanks, line ends and comments; false at the end of the text.
  bool skipSpace() {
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

  bool fail(std::string message) {
    error_ = {line_, std::move(message)};
    return false;
  }

  void press(std::string key) {
    events_.push_back({ScriptEvent::Kind::Key, now_, std::move(key)});
    now_ += gap_;
  }

  bool quoted() {
    const int start = line_;
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\n') return fail("a quoted text must end on its line");
      if (c == '\\') {
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\'))
          return fail("only \\\" and \\\\ may follow a backslash");
        c = text_[pos_++];
      }
      press(std::string(1, c));
    }
    if (pos_ >= text_.size()) {
      line_ = start;
      return fail("a quoted text is not closed");
    }
    ++pos_;
    return true;
  }

  bool named() {
    const std::size_t end = text_.find('>', pos_);
    const std::string_view name = end == std::string_view::npos ? text_.substr(pos_) : text_.substr(pos_ + 1, end - pos_ - 1);
    if (end == std::string_view::npos) return fail("'<' without '>'");
    pos_ = end + 1;
    for (const auto& k : kKeyNames) {
      if (k.name == name) {
        press(keyText(k.key, true));
        return true;
      }
    }
    return fail("unknown key <" + std::string(name) + ">");
  }

  std::string_view nextWord() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  bool number(std::string_view what, std::int64_t& out) {
    const std::size_t lineEnd = text_.find('\n', pos_);
    while (pos_ < text_.size() && pos_ < lineEnd && std::isblank(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::string_view w = nextWord();
    const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    if (w.empty() || ec != std::errc() || ptr != w.data() + w.size() || out < 0)
      return fail(std::string(what) + " needs a number of milliseconds");
    return true;
  }

  bool word() {
    const std::string_view w = nextWord();
    std::int64_t ms = 0;
    if (w == "wait") {
      if (!number("wait", ms)) return false;
      now_ += ms * 1000;
    } else if (w == "gap") {
      if (!number("gap", ms)) return false;
      gap_ = ms * 1000;
    } else if (w == "shot") {
      const std::size_t lineEnd = text_.find('\n', pos_);
      while (pos_ < text_.size() && pos_ < lineEnd && std::isblank(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      const std::string_view file = nextWord();
      if (file.empty()) return fail("shot needs a file name");
      events_.push_back({ScriptEvent::Kind::Shot, now_, std::string(file)});
    } else {
      return fail("unknown token '" + std::string(w) + "'");
    }
    return true;
  }

  std::string_view text_;
  ScriptError& error_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::int64_t now_ = 0;
  std::int64_t gap_ = 100'000;
  std::vector<ScriptEvent> events_;
};

}  // namespace

std::optional<std::vector<ScriptEvent>> parseScript(std::string_view text, ScriptError& error) {
  return Parser(text, error).run();
}

}  // namespace brindell
