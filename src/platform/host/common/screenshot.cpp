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

std::optional<std::filesystem::path> xdgPicturesDir(const char* fromEnvironment, std::string_view userDirs,
                                                    const std::filesystem::path& home) {
  std::string value;
  if (fromEnvironment && *fromEnvironment) {
    value = fromEnvironment;
  } else {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    for (std::size_t at = 0; at < userDirs.size();) {
      const std::size_t end = std::min(userDirs.find('\n', at), userDirs.size());
      const std::string_view line = userDirs.substr(at, end - at);
      if (line.starts_with(kKey) && line.size() > kKey.size() && line.back() == '"')
        value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
      at = end + 1;
    }
  }
  if (value.starts_with("$HOME")) value = home.string() + value.substr(5);
  if (value.empty() || value.front() != '/') return std::nullopt;
  const std::filesystem::path dir = std::filesystem::path(value).lexically_normal();
  if (dir == home.lexically_normal() || dir == (home / "").lexically_normal()) return std::nullopt;
  return dir;
}

std::filesystem::path screenshotFile(const std::filesystem::path& folder, const std::tm& time) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &time);
  std::filesystem::path file = folder / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}

std::filesystem::path screenshotFolder() {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  if (home && *home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream in(((config && *config) ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs");
    const std::string userDirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const auto pictures = xdgPicturesDir(std::getenv("XDG_PICTURES_DIR"), userDirs, home)) {
      std::error_code ec;
      fs::create_directories(*pictures / "Brindell", ec);
      if (!ec) return *pictures / "Brindell";
    }
  }
  std::error_code ec;
  return fs::current_path(ec);
}

std::string shownPath(const std::filesystem::path& file) {
  const char* home = std::getenv("HOME");
  const std::string text = file.string();
  if (home && *home && text.starts_with(std::string(home) + "/")) return "~" + text.substr(std::strlen(home));
  return text;
}

}  // namespace brindell
