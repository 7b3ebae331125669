/*
 * Draws lines, boxes, text and four-plane pictures into one array of colour numbers, a byte a
 * pixel, and keeps the change marks that tell a host what to redraw. Box and filled box go through
 * the line routine; printing goes through the character, wrap and scroll steps, which share the
 * text position. Bulk operations note whether a pixel really differed, and only then mark their
 * rectangle, otherwise just moving the generation on. Pictures are checked in full before the
 * first write, so a refusal leaves the target as it was.
 */
#include "machine/screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "machine/font.h"

namespace brindell {

void Screen::clear() {
  // The rows are marked even if they were black already, so after construction the generation is 1
  // and a host starting from 0 is given the whole screen.
  px_.fill(0);
  row_ = 1;
  column_ = 1;
  changed(0, kScreenWidth - 1, 0, kScreenHeight - 1);
}

void Screen::line(int x1, int y1, int x2, int y2, int colour) {
  // Counted before any clipping, so a line wholly off the screen still moves the generation.
  ++generation_;
  if (y1 == y2) {  // the common case: tree rows and box edges
    if (y1 < 0 || y1 >= kScreenHeight) return;
    const int a = std::max(std::min(x1, x2), 0);
    const int b = std::min(std::max(x1, x2), kScreenWidth - 1);
    const auto c = static_cast<std::uint8_t>(colour & 15);
    bool differs = false;
    // The exchange stands left of the ||, or the first differing pixel would stop the rest from
    // being written.
    for (int x = a; x <= b; ++x) differs = std::exchange(px_[index(x, y1)], c) != c || differs;
    if (differs) changed(a, b, y1, y1);
    return;
  }
  // Bresenham over the whole line, each pixel clipped: a line far off the
  // screen costs a few thousand steps at most with 16-bit coordinates.
  long dx = std::labs(static_cast<long>(x2) - x1), dy = -std::labs(static_cast<long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    setPixel(x, y, colour);
    if (x == x2 && y == y2) break;
    const long e2 = 2 * err;
    // dy is zero or negative here, and both tests use the same e2, so one step can move
    // diagonally. From (0,0) to (4,2) the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Screen::box(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x1, y2, x2, y2, colour);
  line(x1, y1, x1, y2, colour);
  line(x2, y1, x2, y2, colour);
}

void Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
  const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) line(x1, y, x2, y, colour);
  ++generation_;
}

void Screen::locate(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
}

// Does no clipping: column_ must be at most 80, which print sees to by wrapping first. Clear bits
// paint colour 0, so old text is overwritten.
void Screen::drawChar(unsigned char c) {
  const Glyph& g = glyphFor(c);
  const int x0 = (column_ - 1) * kCellWidth, y0 = (row_ - 1) * kCellHeight;
  bool differs = false;
  for (int r = 0; r < kCellHeight; ++r) {
    const unsigned bits = g[static_cast<std::size_t>(r)];
    for (int b = 0; b < kCellWidth; ++b) {
      const auto v = static_cast<std::uint8_t>((bits & (0x80u >> b)) ? colour_ : 0);
      differs = std::exchange(px_[index(x0 + b, y0 + r)], v) != v || differs;
    }
  }
  // A status line printed again as it was is common, and nothing to show.
  if (differs) changed(x0, x0 + kCellWidth - 1, y0, y0 + kCellHeight - 1);
  else unchanged();
}

void Screen::scrollUp() {
  // Copying forwards is sound for this overlap because the destination lies before the source.
  std::copy(px_.begin() + kCellHeight * kScreenWidth, px_.end(), px_.begin());
  std::fill(px_.end() - kCellHeight * kScreenWidth, px_.end(), std::uint8_t{0});
  changed(0, kScreenWidth - 1, 0, kScreenHeight - 1);
}

void Screen::newLine() {
  column_ = 1;
  if (row_ == kTextRows) scrollUp();
  else ++row_;
}

void Screen::print(std::string_view text, bool lineEnd) {
  for (char ch : text) {
    // Wrapping waits for the next character, so column_ may rest at 81, and exactly 80 characters
    // from column 1 with lineEnd move down one row, not two.
    if (column_ > kTextColumns) newLine();  // a long text continues on the next row
    drawChar(static_cast<unsigned char>(ch));
    ++column_;
  }
  if (lineEnd) newLine();
}

std::string integerText(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<long>(value))) + " ";
}

bool Screen::put(int x, int y, std::span<const std::int16_t> words, std::size_t index0, PutMode mode) {
  if (index0 + 2 > words.size()) return false;
  const int w = words[index0], h = words[index0 + 1];
  if (w < 1 || h < 1) return false;
  if (index0 + recordWords(w, h) > words.size()) return false;
  if (x < 0 || y < 0 || x + w - 1 >= kScreenWidth || y + h - 1 >= kScreenHeight) return false;
  const std::size_t strip = static_cast<std::size_t>((w + 7) / 8);
  const std::size_t base = (index0 + 2) * 2;  // byte offset of the first strip
  auto byteAt = [&](std::size_t k) {
    // Even bytes are the low half of a word. The unsigned cast keeps a negative word from
    // spreading its sign into the high byte.
    const auto word = static_cast<std::uint16_t>(words[k / 2]);
    return static_cast<unsigned>((k % 2) ? (word >> 8) : (word & 0xff));
  };
  bool differs = false;
  for (int r = 0; r < h; ++r) {
    for (int p = 0; p < 4; ++p) {
      // Each row holds its four plane strips in turn. With w = 10 a strip is 2 bytes, so row 1,
      // plane 2 starts 12 bytes after base.
      const std::size_t start = base + (static_cast<std::size_t>(r) * 4 + p) * strip;
      for (int i = 0; i < w; ++i) {
        const unsigned bit = (byteAt(start + i / 8) >> (7 - i % 8)) & 1u;
        std::uint8_t& dst = px_[this->index(x + i, y + r)];
        const auto mask = static_cast<std::uint8_t>(1u << p);
        const std::uint8_t was = dst;
        if (mode == PutMode::Replace) dst = static_cast<std::uint8_t>((dst & ~mask) | (bit << p));
        else dst = static_cast<std::uint8_t>(dst ^ (bit << p));
        // Each plane touches its own bit, so a later pass cannot undo a difference seen here.
        differs = differs || dst != was;
      }
    }
  }
  if (differs) changed(x, x + w - 1, y, y + h - 1);
  else unchanged();
  return true;
}

bool Screen::copy(int x1, int y1, int x2, int y2, std::span<std::int16_t> dest) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (left < 0 || top < 0 || right >= kScreenWidth || bottom >= kScreenHeight) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  const std::size_t words = recordWords(w, h);
  if (words > dest.size()) return false;
  // Bits are only ORed in below, so old contents must go first; this also leaves the padding bits
  // of each strip zero.
  std::fill(dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(words), std::int16_t{0});
  dest[0] = static_cast<std::int16_t>(w);
  dest[1] = static_cast<std::int16_t>(h);
  const std::size_t strip = static_cast<std::size_t>((w + 7) / 8);
  for (int r = 0; r < h; ++r) {
    for (int p = 0; p < 4; ++p) {
      const std::size_t start = 4 + (static_cast<std::size_t>(r) * 4 + p) * strip;
      for (int i = 0; i < w; ++i) {
        if (!((px_[index(left + i, top + r)] >> p) & 1u)) continue;
        const std::size_t k = start + i / 8;
        auto word = static_cast<std::uint16_t>(dest[k / 2]);
        // For i = 9 the mask is 0x40 in the strip's second byte; if that byte is odd, it becomes
        // 0x4000 in the word.
        word = static_cast<std::uint16_t>(word | ((0x80u >> (i % 8)) << ((k % 2) ? 8 : 0)));
        dest[k / 2] = static_cast<std::int16_t>(word);
      }
    }
  }
  return true;
}

}  // namespace brindell
