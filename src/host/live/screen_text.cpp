#include "host/live/screen_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "machine/font.h"
#include "ui/menu_geometry.h"

namespace brindell {

namespace {

using namespace menu_geometry;

struct Cell {
  char ch = ' ';   // '?' for a cell that holds no character of the font
  int colour = 0;  // of its lit pixels; 0 for a blank cell, -1 for several
};

// A cell's character, its pixels of colour `ignored` left out.
Cell readCell(const Screen& s, int row, int column, int ignored = 0) {
  Glyph cell{};
  Cell out;
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      if (const int c = s.pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y); c != 0 && c != ignored) {
        cell[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(cell[static_cast<std::size_t>(y)] | (0x80u >> x));
        out.colour = out.colour == 0 || out.colour == c ? c : -1;
      }
  out.ch = '?';
  for (unsigned ch = 0x20; ch < 0x7f && out.ch == '?'; ++ch)
    if (glyphFor(static_cast<unsigned char>(ch)) == cell) out.ch = static_cast<char>(ch);
  return out;
}

using Row = std::array<Cell, kTextColumns>;

Row readRow(const Screen& s, int row) {
  Row cells;
  for (int c = 0; c < kTextColumns; ++c) cells[static_cast<std::size_t>(c)] = readCell(s, row, c + 1);
  return cells;
}

// The characters of cells [first, last) (columns from 0).
std::string text(const Row& cells, int first, int last) {
  std::string out;
  for (int c = first; c < last; ++c) out += cells[static_cast<std::size_t>(c)].ch;
  return out;
}

// One choice on a row: "(" at `open`, the key's cells up to `close`, ")"
// at `close`, the label's last character at `end` (columns from 0).
struct Choice {
  int open, close, end;
};

std::vector<Choice> choicesOn(const Row& cells) {
  std::vector<Choice> out;
  const auto grey = [&](int c, char ch) {
    return cells[static_cast<std::size_t>(c)].ch == ch && cells[static_cast<std::size_t>(c)].colour == kBracketColour;
  };
  for (int c = 0; c + 2 < kTextColumns; ++c) {
    if (!grey(c, '(')) continue;
    int k = c + 1;
    while (k < kTextColumns && cells[static_cast<std::size_t>(k)].colour == kKeyColour &&
           cells[static_cast<std::size_t>(k)].ch != '?' && cells[static_cast<std::size_t>(k)].ch != ' ')
      ++k;
    if (k == c + 1 || k == kTextColumns || !grey(k, ')')) continue;
    out.push_back({c, k, k});
    c = k;
  }
  // A label ends at two blanks in a row, or where the next choice begins.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int stop = i + 1 < out.size() ? out[i + 1].open : kTextColumns;
    for (int c = out[i].close + 1; c < stop; ++c) {
      if (cells[static_cast<std::size_t>(c)].ch != ' ') out[i].end = c;
      else if (c + 1 < stop && cells[static_cast<std::size_t>(c + 1)].ch == ' ') break;
    }
  }
  return out;
}

}  // namespace

std::string readScreenText(const Screen& s, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) out += readCell(s, row, c).ch;
  return out;
}

std::optional<std::string> menuLabel(const Screen& screen, std::string_view key) {
  const std::string mark = "(" + std::string(key) + ")";
  for (int row = kPanelFirstRow; row <= kPanelLastRow; ++row) {
    const std::string text = readScreenText(screen, row, 1, kPanelColumns);
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) continue;
    std::string label = text.substr(at + mark.size());
    const std::size_t start = label.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    label = label.substr(start, label.find("  ", start) - start);
    while (!label.empty() && (label.back() == ' ' || label.back() == '?')) label.pop_back();
    if (!label.empty()) return label;
  }
  return std::nullopt;
}

namespace {

// The key of `choice` that the point at column `at` names: of "A/B", the
// part of the key under the point, or of a label with as many parts
// ("Dark/light cyan"); the first part elsewhere.
std::string keyAt(const Row& cells, const Choice& choice, int at) {
  const std::string printed = text(cells, choice.open + 1, choice.close);
  const auto slashes = [&](int first, int last) {
    const std::string part = text(cells, first, last);
    return static_cast<int>(std::count(part.begin(), part.end(), '/'));
  };
  const int keys = static_cast<int>(std::count(printed.begin(), printed.end(), '/')) + 1;
  int which = 0;
  if (at > choice.open && at < choice.close) which = slashes(choice.open + 1, at);
  else if (at > choice.close && slashes(choice.close + 1, choice.end + 1) == keys - 1)
    which = slashes(choice.close + 1, std::min(at, choice.end + 1));
  std::size_t start = 0;
  for (int k = 0; k < which; ++k) start = printed.find('/', start) + 1;
  return printed.substr(start, printed.find('/', start) - start);
}

}  // namespace

std::optional<std::string> menuKeyAt(const Screen& screen, int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return std::nullopt;
  const Row cells = readRow(screen, y / kCellHeight + 1);
  const int at = x / kCellWidth;
  const std::vector<Choice> choices = choicesOn(cells);
  // A choice reaches from the row's start (or its own "(") to the next
  // choice, or to the end of its label and at least the panel's edge.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const int from = i == 0 ? 0 : choices[i].open;
    const int to = i + 1 < choices.size() ? choices[i + 1].open - 1 : std::max(choices[i].end, kPanelColumns - 1);
    if (at >= from && at <= to) return keyAt(cells, choices[i], at);
  }
  return std::nullopt;
}

namespace {

std::vector<std::string> splitAt(const std::string& text, char mark) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == mark) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

}  // namespace

std::vector<MenuChoice> menuChoices(const Screen& screen) {
  std::vector<MenuChoice> out;
  for (int row = 1; row <= kTextRows; ++row) {
    const Row cells = readRow(screen, row);
    const std::vector<Choice> found = choicesOn(cells);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Choice& choice = found[i];
      const std::string printed = text(cells, choice.open + 1, choice.close);
      std::string label;
      // The label after any blanks, "(C)  Clear layout" as "(C) Clear layout",
      // up to two blanks in a row or the next choice.
      const int stop = i + 1 < found.size() ? found[i + 1].open : kTextColumns;
      int c = choice.close + 1;
      while (c < stop && cells[static_cast<std::size_t>(c)].ch == ' ') ++c;
      for (; c < stop; ++c) {
        const char ch = cells[static_cast<std::size_t>(c)].ch;
        if (ch == ' ' && c + 1 < stop && cells[static_cast<std::size_t>(c + 1)].ch == ' ') break;
        label += ch;
      }
      while (!label.empty() && (label.back() == ' ' || label.back() == '?' || label.back() == ',')) label.pop_back();
      const std::vector<std::string> keys = splitAt(printed, '/');
      // "Dark/light cyan": the first word in as many parts as the keys.
      const std::size_t space = label.find(' ');
      const std::vector<std::string> words = splitAt(label.substr(0, space), '/');
      const std::string rest = space == std::string::npos ? "" : label.substr(space);
      for (std::size_t k = 0; k < keys.size(); ++k) {
        std::string named = label;
        if (keys.size() > 1 && words.size() == keys.size()) {
          named = words[k] + rest;
          if (!named.empty()) named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
        }
        out.push_back({keys[k], named});
      }
    }
  }
  return out;
}

bool keypadShown(const Screen& screen) {
  // The digits, read past the dark grey lines that join them, and the
  // reminder under them.
  for (std::size_t r = 0; r < kKeypadRows.size(); ++r)
    for (std::size_t i = 0; i < kKeypadDigits[r].size(); ++i) {
      const char digit = kKeypadDigits[r][i];
      const int column = kKeypadColumn + static_cast<int>(i) * kKeypadStep;
      if (digit != ' ' && readCell(screen, kKeypadRows[r], column, kKeypadLineColour).ch != digit) return false;
    }
  return readScreenText(screen, kKeypadReminderRow, kKeypadReminderColumn, static_cast<int>(kKeypadReminder.size())) ==
         kKeypadReminder;
}

}  // namespace brindell
