#pragma once
// The 640 x 350, 16-colour graphics screen with its 80 x 25 text grid.
// Pure pixels: no failures reported from here; the machine turns a refused
// picture operation into its error number.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindell {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;

enum class PutMode { Replace, Xor };

// Words a picture record of w x h pixels takes: width, height, then four
// plane strips of ceil(w / 8) bytes for every row.
constexpr std::size_t recordWords(int w, int h) {
  return (4 + 4 * static_cast<std::size_t>((w + 7) / 8) * static_cast<std::size_t>(h)) / 2;
}

// How an integer prints: a sign place (blank or "-"), the digits and one
// trailing blank, so 3 prints as " 3 ".
std::string integerText(int value);

class Screen {
 public:
  Screen() { clear(); }

  std::uint8_t pixel(int x, int y) const { return onScreen(x, y) ? px_[index(x, y)] : 0; }
  void setPixel(int x, int y, int colour) {
    if (!onScreen(x, y)) return;
    std::uint8_t& p = px_[index(x, y)];
    const auto c = static_cast<std::uint8_t>(colour & 15);
    if (p == c) return unchanged();
    p = c;
    changed(x, x, y, y);
  }
  std::span<const std::uint8_t> pixels() const { return px_; }
  // Changes whenever the program draws, even the pixels that were there;
  // hosts redraw when it moves. Only changed pixels mark their rows.
  std::uint64_t generation() const { return generation_; }
  // The generation at which row y was last drawn on, so that a host that
  // showed generation g draws again only the rows changed after it.
  std::uint64_t rowGeneration(int y) const { return rowGen_[static_cast<std::size_t>(y)]; }
  // Calls f(first, last) for each run of rows changed after generation g;
  // runs fewer than `gap` clean rows apart are taken as one.
  template <typename F>
  void forEachChangedRun(std::uint64_t g, int gap, F f) const {
    int first = -1, last = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (rowGen_[static_cast<std::size_t>(y)] <= g) continue;
      if (first >= 0 && y - last - 1 > gap) {
        f(first, last);
        first = -1;
      }
      if (first < 0) first = y;
      last = y;
    }
    if (first >= 0) f(first, last);
  }

  // Calls f(x1, y1, x2, y2) for rectangles that cover every pixel changed
  // after generation g, narrower than whole rows: the rows are taken in runs
  // as by forEachChangedRun, and each run in bands of kBandWidth columns,
  // bands fewer than `bandGap` clean bands apart taken as one.
  static constexpr int kBandWidth = 32;
  static constexpr int kBands = kScreenWidth / kBandWidth;
  template <typename F>
  void forEachChangedRect(std::uint64_t g, int gap, int bandGap, F f) const {
    forEachChangedRun(g, gap, [&](int first, int last) {
      bool band[kBands] = {};
      for (int y = first; y <= last; ++y) {
        if (rowGen_[static_cast<std::size_t>(y)] <= g) continue;
        const std::uint64_t* row = &bandGen_[static_cast<std::size_t>(y) * kBands];
        for (int b = 0; b < kBands; ++b) band[b] = band[b] || row[b] > g;
      }
      int from = -1, to = -1;
      for (int b = 0; b < kBands; ++b) {
        if (!band[b]) continue;
        if (from >= 0 && b - to - 1 > bandGap) {
          f(from * kBandWidth, first, to * kBandWidth + kBandWidth - 1, last);
          from = -1;
        }
        if (from < 0) from = b;
        to = b;
      }
      if (from >= 0) f(from * kBandWidth, first, to * kBandWidth + kBandWidth - 1, last);
    });
  }

  // Paints everything colour 0 and homes the text position.
  void clear();
  // All drawing has inclusive end points and clips silently to the screen.
  void line(int x1, int y1, int x2, int y2, int colour);
  void box(int x1, int y1, int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);

  // Text position, rows and columns counted from 1.
  void locate(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }
  void setColour(int colour) { colour_ = colour & 15; }
  int colour() const { return colour_; }
  void print(std::string_view text, bool lineEnd);
  void printInt(int value, bool lineEnd) { print(integerText(value), lineEnd); }

  // Puts the picture record that starts at words[index]. Refused (nothing
  // drawn, false returned) when the record is malformed, runs past the
  // array or would not lie wholly on the screen.
  bool put(int x, int y, std::span<const std::int16_t> words, std::size_t index, PutMode mode);
  // Copies the rectangle (x1, y1)-(x2, y2) into a record at dest[0].
  // Refused (nothing written) when it is off the screen or would not fit.
  bool copy(int x1, int y1, int x2, int y2, std::span<std::int16_t> dest);

 private:
  static bool onScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y) * kScreenWidth + x; }
  // Drawn on, but every pixel was as it is: nothing for a host to draw
  // again, though the program has drawn.
  void unchanged() { ++generation_; }
  // The rectangle x1..x2, y1..y2 (on the screen) was drawn on.
  void changed(int x1, int x2, int y1, int y2) {
    ++generation_;
    for (int y = y1; y <= y2; ++y) {
      rowGen_[static_cast<std::size_t>(y)] = generation_;
      std::uint64_t* row = &bandGen_[static_cast<std::size_t>(y) * kBands];
      for (int b = x1 / kBandWidth; b <= x2 / kBandWidth; ++b) row[b] = generation_;
    }
  }
  void drawChar(unsigned char c);
  void newLine();
  void scrollUp();

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> px_{};
  std::uint64_t generation_ = 0;
  std::array<std::uint64_t, kScreenHeight> rowGen_{};
  std::array<std::uint64_t, kScreenHeight * kBands> bandGen_{};  // by row, then band
  int row_ = 1;
  int column_ = 1;
  int colour_ = 7;
};

}  // namespace brindell
