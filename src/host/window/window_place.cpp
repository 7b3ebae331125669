/*
 * Fits a window's rectangle, given without its frame, to a screen's work area, and keeps it with
 * the full-screen flag in a small text file. At load the text must parse completely or no place
 * results. A place read back still has to pass through restoredPlace, which picks a work area by
 * overlap and has fitInto shrink and move the rectangle. The minimum that fitting needs is worked
 * out by firstWindow.
 */
#include "host/window/window_place.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "system/output_file.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// Far beyond any desktop; a value past it is no place a window had.
constexpr int kLargestCoordinate = 1 << 20;
// A file of more is not one this program wrote.
constexpr std::uintmax_t kLargestFile = 4096;

long long overlap(const FrameRect& a, const FrameRect& b) {
  const long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  // Both sides are tested because two negative ones would multiply to a positive area. Rectangles
  // that merely touch give 0.
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Borders fittingBorders(Borders known, bool knownFromWindowManager, double scale) {
  // At scale 1.5 the guess is 60 pixels: a known top of 30 becomes 60, one of 70 stays.
  if (!knownFromWindowManager) known.top = std::max(known.top, static_cast<int>(std::lround(kTitleBarGuess * scale)));
  return known;
}

FirstWindow firstWindow(FrameRect area, Borders b, double scale) {
  const int roomW = area.w - b.left - b.right;
  const int roomH = area.h - b.top - b.bottom;
  const WindowSizes sizes = windowSizes(roomW, roomH, scale);
  const FrameRect rect{area.x + b.left + (roomW - sizes.first.w) / 2, area.y + b.top + (roomH - sizes.first.h) / 2,
                       sizes.first.w, sizes.first.h};
  return {rect, sizes.minimum};
}

FrameRect fitInto(FrameRect place, FrameRect area, Borders b, FrameSize minimum) {
  // At least 1, so that borders larger than the area still leave std::clamp a lower bound no
  // greater than its upper one.
  const int roomW = std::max(area.w - b.left - b.right, 1);
  const int roomH = std::max(area.h - b.top - b.bottom, 1);
  place.w = std::clamp(place.w, std::min(minimum.w, roomW), roomW);
  place.h = std::clamp(place.h, std::min(minimum.h, roomH), roomH);
  // Needs the width already clamped: with an area from 0 to 1000 and side borders of 10, a window
  // 400 wide at 700 moves to 10 + 980 - 400 = 590.
  place.x = std::clamp(place.x, area.x + b.left, area.x + b.left + roomW - place.w);
  place.y = std::clamp(place.y, area.y + b.top, area.y + b.top + roomH - place.h);
  return place;
}

std::optional<WindowPlace> restoredPlace(const WindowPlace& saved, std::span<const FrameRect> areas, Borders borders,
                                         FrameSize minimum) {
  const FrameRect framed{saved.rect.x - borders.left, saved.rect.y - borders.top,
                         saved.rect.w + borders.left + borders.right, saved.rect.h + borders.top + borders.bottom};
  const FrameRect* best = nullptr;
  long long most = 0;
  // Starting from 0 with a strict comparison leaves out areas without overlap, and on a tie the
  // earlier area stays.
  for (const FrameRect& area : areas)
    if (const long long o = overlap(framed, area); o > most) {
      most = o;
      best = &area;
    }
  if (!best) return std::nullopt;
  return WindowPlace{fitInto(saved.rect, *best, borders, minimum), saved.fullscreen};
}

fs::path windowPlaceFile(const Environment& env) {
  const fs::path folder = programFolder(ProgramFolder::Settings, env);
  // An empty folder stays empty, as "window" alone would name a file in the current folder;
  // loading and saving both test for it.
  return folder.empty() ? folder : folder / "window";
}

std::string windowPlaceText(const WindowPlace& place) {
  std::ostringstream text;
  text << "# Brindell's window as it was last closed\n"
       << "x=" << place.rect.x << "\ny=" << place.rect.y << "\nwidth=" << place.rect.w << "\nheight=" << place.rect.h
       << "\nfullscreen=" << (place.fullscreen ? 1 : 0) << "\n";
  return text.str();
}

std::optional<WindowPlace> readWindowPlace(std::string_view text) {
  WindowPlace place;
  // In the order of the first four names below, since one index serves both arrays.
  int* const fields[] = {&place.rect.x, &place.rect.y, &place.rect.w, &place.rect.h};
  constexpr std::string_view kNames[] = {"x", "y", "width", "height", "fullscreen"};
  unsigned seen = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t eq = line.find('=');
    if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
    int number = 0;
    const auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The number must fill the whole value, so "12px" rejects the text. This comes before the name
    // is looked up, so an unknown name needs a valid number too.
    if (ec != std::errc() || at != value.data() + value.size() || std::abs(number) > kLargestCoordinate)
      return std::nullopt;
    const auto known = std::find(std::begin(kNames), std::end(kNames), name);
    if (known == std::end(kNames)) continue;
    const auto i = static_cast<std::size_t>(known - std::begin(kNames));
    if (i < 4) *fields[i] = number;
    else if (number == 0 || number == 1) place.fullscreen = number == 1;
    else return std::nullopt;
    // One bit a name: a repeated name overwrites its value, and all five together make 0x1F.
    seen |= 1u << i;
  }
  if (seen != 0x1Fu || place.rect.w <= 0 || place.rect.h <= 0) return std::nullopt;
  return place;
}

std::optional<WindowPlace> loadWindowPlace(const fs::path& file) {
  std::error_code ec;
  // A failed file_size returns the largest uintmax_t, so it is refused as too big.
  if (file.empty() || !fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kLargestFile) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return readWindowPlace(text.str());
}

bool saveWindowPlace(const fs::path& file, const WindowPlace& place) {
  if (file.empty()) return false;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const std::string text = windowPlaceText(place);
  OutputFile out;
  return out.open(file, OutputFile::Others::Refuse) && out.write(text.data(), text.size()) && out.commit();
}

}  // namespace brindell
