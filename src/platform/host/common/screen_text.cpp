/*
 * Recovers text from pixels by matching character cells against the font. menuLabel reads the left
 * panel row by row through readScreenText and searches the result for the key's mark.
 */
#include "platform/host/common/screen_text.h"

#include "platform/font.h"

namespace brindell {

namespace {

// The left panel's text cells, where the stages print their menus.
constexpr int kPanelFirstRow = 6, kPanelLastRow = 22, kPanelColumns = 29;

}  // namespace

// Rows and columns count from 1. Any nonzero pixel sets its bit, the leftmost being 0x80, so the
// text's colour does not matter.
std::string readScreenText(const Screen& s, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        if (s.pixel((c - 1) * kCellWidth + x, (row - 1) * kCellHeight + y) != 0)
          cell[static_cast<std::size_t>(y)] =
              static_cast<std::uint8_t>(cell[static_cast<std::size_t>(y)] | (0x80u >> x));
    char found = '?';
    for (unsigned ch = 0x20; ch < 0x7f && found == '?'; ++ch)
      if (glyphFor(static_cast<unsigned char>(ch)) == cell) found = static_cast<char>(ch);
    out += found;
  }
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
    // For " Place light  (Q)" start is 1 and the double blank is at 12, so 11 characters are kept.
    // Without a double blank the count is huge and substr takes the rest.
    label = label.substr(start, label.find("  ", start) - start);
    while (!label.empty() && (label.back() == ' ' || label.back() == '?')) label.pop_back();
    if (!label.empty()) return label;
  }
  return std::nullopt;
}

}  // namespace brindell
