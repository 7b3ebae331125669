/*
 * Draws a screen into an RGB PNG and works out the folder, the file name and the path to show for
 * it. The steps are separate calls: screenshotFolder gives the folder that screenshotFile needs,
 * and its result is what writeScreenshot writes to.
 */
#include "platform/host/common/screenshot.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/png/png_writer.h"

namespace brindell {

bool writeScreenshot(const std::filesystem::path& file, const Screen& screen, int multiple) {
  const FrameSize size = screenshotSize(multiple);
  // Each entry is packed as 0xRRGGBB: red 255, green 128, blue 0 becomes 0xFF8000.
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    colours[i] = static_cast<std::uint32_t>(kPalette[i].r) << 16 | static_cast<std::uint32_t>(kPalette[i].g) << 8 |
                 kPalette[i].b;
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, size);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
  scaler.draw(screen.pixels(), colours, pixels.data(), size.w);
  return writeRgbPng(file.string(), size.w, size.h, pixels);
}

std::filesystem::path screenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                     std::string_view extension) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &time);
  const std::string ext(extension);
  std::filesystem::path file = folder / (std::string(stamp) + ext);
  // Only looks for a free name and does not create the file, so a second call before writing
  // returns the same name.
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / (std::string(stamp) + "-" + std::to_string(n) + ext);
  return file;
}

std::filesystem::path screenshotFolder(const Environment& env) {
  namespace fs = std::filesystem;
  if (const auto pictures = xdgUserDir("PICTURES", env)) {
    std::error_code ec;
    // A folder that already exists is no error here, so later screenshots reuse it.
    fs::create_directories(*pictures / "Brindell", ec);
    if (!ec) return *pictures / "Brindell";
  }
  std::error_code ec;
  return fs::current_path(ec);
}

std::string shownPath(const std::filesystem::path& file) {
  const char* home = std::getenv("HOME");
  std::string text = file.string();
  // The added slash keeps /home/u2/a.png from matching home /home/u, while /home/u/a.png becomes
  // ~/a.png.
  if (home && *home && text.starts_with(std::string(home) + "/")) return "~" + text.substr(std::strlen(home));
  return text;
}

}  // namespace brindell
