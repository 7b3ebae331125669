/*
 * Draws the pictures of a finished bank, enlarged, framed and captioned, on one PNG.
 * writeContactSheet makes two passes: the first reads each record's size from the bank and places
 * its cell, which settles the sheet's height; the second decodes each record on a scratch screen
 * and copies the pixels over. The PNG is written last, so a record that cannot be drawn ends the
 * job before that.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "assets/catalogue.h"
#include "machine/font.h"
#include "machine/screen.h"
#include "output/png/png_writer.h"
#include "sheets.h"

namespace bankbuild {
namespace {

namespace cat = brindell::catalogue;

constexpr std::uint8_t kBackground = 1;  // blue, so a picture's black shows
constexpr std::uint8_t kFrame = 9;
constexpr std::uint8_t kInk = 15;
constexpr std::uint8_t kNote = 7;
constexpr int kSheetWidth = 1280;
constexpr int kGap = 12;

class Sheet {
 public:
  Sheet(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), kBackground) {}
  void plot(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  void text(int x, int y, std::string_view s, std::uint8_t colour) {
    for (char ch : s) {
      const brindell::Glyph& g = brindell::glyphFor(static_cast<unsigned char>(ch));
      for (int r = 0; r < brindell::kCellHeight; ++r)
        for (int b = 0; b < brindell::kCellWidth; ++b)
          if (g[static_cast<std::size_t>(r)] & (0x80u >> b)) plot(x + b, y + r, colour);
      x += brindell::kCellWidth;
    }
  }
  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<std::uint8_t>& pixels() const { return px_; }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

// The limits are strict: a width of 40 still gets 5, 41 to 200 get 3, and 201 gets 2. The width is
// the catalogue entry's, not the one stored in the bank.
int scaleFor(const cat::Picture& p) {
  if (p.width > 200) return 2;  // the texture
  if (p.width > 40) return 3;   // stands and the big toppers
  return 5;
}

std::string caption(const cat::Picture& p) { return p.variant.empty() ? std::string(p.kind) : std::string(p.variant); }

}  // namespace

// The bank must already have passed checkRules: the two size words at each index are read with no
// range check.
bool writeContactSheet(const std::string& path, std::span<const std::int16_t> bank) {
  // Lay the cells out first, so the sheet is exactly as tall as they need.
  struct Cell {
    const cat::Picture* pic;
    int x, y, scale, w, h;
  };
  std::vector<Cell> cells;
  int x = kGap, y = kGap, rowHeight = 0;
  constexpr int labelHeight = 2 * brindell::kCellHeight + 4;
  for (const cat::Picture& p : cat::kPictures) {
    const int w = bank[static_cast<std::size_t>(p.index)], h = bank[static_cast<std::size_t>(p.index) + 1];
    const int s = scaleFor(p);
    const int cw = std::max<int>(w * s + 2, static_cast<int>(caption(p).size()) * brindell::kCellWidth);
    // x + cw is the cell's right edge. With cells 202 wide (40 pixels at scale 5, plus the frame),
    // x runs 12, 226, 440, 654, 868; a sixth at 1082 would end at 1284, past the limit of 1268, so
    // it starts a new row.
    if (x + cw > kSheetWidth - kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    cells.push_back({&p, x, y, s, w, h});
    x += cw + kGap;
    rowHeight = std::max(rowHeight, labelHeight + h * s + 2);
  }
  // y is still the top of the last row, whose height no wrap has added yet.
  Sheet sheet(kSheetWidth, y + rowHeight + kGap);

  brindell::Screen scratch;
  for (const Cell& c : cells) {
    sheet.text(c.x, c.y, std::to_string(c.pic->index), kInk);
    sheet.text(c.x, c.y + brindell::kCellHeight, caption(*c.pic), kNote);
    const int top = c.y + labelHeight;
    // Decode through the screen's own put, exactly as the program will draw it.
    scratch.clear();
    if (!scratch.put(0, 0, bank, static_cast<std::size_t>(c.pic->index), brindell::PutMode::Replace)) return false;
    // Running from -1 to w * scale covers w * scale + 2 columns, so the frame lies just outside
    // the picture's pixels.
    for (int i = -1; i <= c.w * c.scale; ++i) {
      sheet.plot(c.x + 1 + i, top, kFrame);
      sheet.plot(c.x + 1 + i, top + c.h * c.scale + 1, kFrame);
    }
    for (int j = 0; j <= c.h * c.scale + 1; ++j) {
      sheet.plot(c.x, top + j, kFrame);
      sheet.plot(c.x + c.w * c.scale + 1, top + j, kFrame);
    }
    for (int py = 0; py < c.h; ++py)
      for (int px = 0; px < c.w; ++px)
        for (int dy = 0; dy < c.scale; ++dy)
          for (int dx = 0; dx < c.scale; ++dx)
            sheet.plot(c.x + 1 + px * c.scale + dx, top + 1 + py * c.scale + dy, scratch.pixel(px, py));
  }
  return brindell::writePalettePng(path, sheet.width(), sheet.height(), sheet.pixels());
}

}  // namespace bankbuild
