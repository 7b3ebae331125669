// The typed line: a prompt, the typing echoed with a cursor cell, Enter.
#include "machine/machine.h"

namespace brindell {

namespace {
constexpr char kEnter = '\r', kBackspace = '\b', kEscape = '\x1b';
constexpr char kCursor = '_';
}  // namespace

std::string Machine::lineInput(std::string_view prompt) {
  boundary();
  screen_.print(prompt, false);
  if (screen_.column() > kTextColumns) screen_.print("", true);
  const int row = screen_.row(), first = screen_.column();
  // The cursor keeps a cell of its own on the row.
  const std::size_t room = static_cast<std::size_t>(kTextColumns - first);
  std::string line;
  std::size_t shown = 0;  // cells drawn after the prompt, the cursor's included
  const auto draw = [&](bool cursor) {
    std::string cells = line + (cursor ? std::string(1, kCursor) : std::string());
    const std::size_t used = cells.size();
    if (cells.size() < shown) cells.append(shown - cells.size(), ' ');
    screen_.locate(row, first);
    screen_.print(cells, false);
    shown = used;
  };
  draw(true);
  for (;;) {
    const std::string key = inkey();  // a step boundary on every poll
    if (key.size() != 1) continue;    // nothing yet, or an extended key
    const char c = key[0];
    if (c == kEnter) break;
    if (c == kBackspace && !line.empty()) line.pop_back();
    else if (c == kEscape) line.clear();
    else if (c >= 32 && c <= 126 && line.size() < room) line += c;
    else continue;
    draw(true);
  }
  draw(false);
  screen_.locate(row, first + static_cast<int>(line.size()));
  screen_.print("", true);
  return line;
}

}  // namespace brindell
