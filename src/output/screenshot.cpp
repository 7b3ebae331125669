#include "output/screenshot.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "machine/palette.h"
#include "output/png/png_writer.h"
#include "system/os.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// Names past this many in one second are not looked for.
constexpr int kMaxSameSecond = 10'000;

// Creates `file`, which must not exist yet (nor be a link), with the bytes in
// it, flushed to disk. -1 for a name taken, 0 for another failure (nothing
// is left behind), 1 when written.
int createWith(const fs::path& file, std::span<const std::uint8_t> bytes) {
  int error = 0;
  const int fd = os::createNew(file, false, error);
  if (fd < 0) return error == EEXIST ? -1 : 0;
  const bool ok = os::writeAll(fd, bytes) == 0 && os::syncData(fd) == 0;
  if (os::closeFile(fd) != 0 || !ok) {
    std::error_code ec;
    fs::remove(file, ec);
    return 0;
  }
  return 1;
}

// A hidden scratch name no other window or thread will pick.
fs::path scratchName(const fs::path& folder) {
  static std::atomic<unsigned> count{0};
  thread_local std::mt19937 random{std::random_device{}()};
  return folder / (".brindell-shot-" + std::to_string(os::processId()) + "-" + std::to_string(count++) + "-" +
                   std::to_string(random()) + ".part");
}

}  // namespace

std::array<std::uint32_t, 16> rgbPalette() {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    colours[i] = static_cast<std::uint32_t>(kPalette[i].r) << 16 | static_cast<std::uint32_t>(kPalette[i].g) << 8 |
                 kPalette[i].b;
  return colours;
}

std::vector<std::uint32_t> screenshotPixels(const Screen& screen, int multiple,
                                            std::span<const std::uint32_t, 16> palette) {
  const FrameSize size = screenshotSize(multiple);
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, size);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
  scaler.draw(screen.pixels(), palette, pixels.data(), size.w);
  return pixels;
}

bool writeScreenshot(const fs::path& file, const Screen& screen, int multiple) {
  const FrameSize size = screenshotSize(multiple);
  return writeRgbPng(os::text(file), size.w, size.h, screenshotPixels(screen, multiple, rgbPalette()));
}

std::optional<std::vector<std::uint8_t>> screenshotPng(const Screen& screen, int multiple) {
  const FrameSize size = screenshotSize(multiple);
  return encodeRgbPng(size.w, size.h, screenshotPixels(screen, multiple, rgbPalette()));
}

std::optional<fs::path> storeScreenshot(const fs::path& folder, const std::tm& time,
                                        std::span<const std::uint8_t> png) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &time);
  const auto name = [&](int n) {
    return folder / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".png");
  };

  // The whole picture goes into a scratch file of its own, then a hard link
  // gives it its name: link() never replaces a file, so a name taken a moment
  // ago by another window is skipped, never overwritten.
  fs::path scratch;
  int made = -1;
  for (int tries = 0; made < 0 && tries < 100; ++tries) made = createWith(scratch = scratchName(folder), png);
  if (made <= 0) return std::nullopt;
  std::optional<fs::path> stored;
  bool linkable = true;
  for (int n = 1; !stored && n <= kMaxSameSecond; ++n) {
    const fs::path file = name(n);
    if (linkable) {
      const int error = os::linkNew(scratch, file);
      if (error == 0) stored = file;
      else if (error != EEXIST) linkable = false;  // a file system without links: written in place, below
      if (linkable) continue;
    }
    const int result = createWith(file, png);
    if (result > 0) stored = file;
    else if (result == 0) break;
  }
  std::error_code ec;
  fs::remove(scratch, ec);
  if (stored) os::syncFolder(folder);
  return stored;
}

std::filesystem::path screenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                     std::string_view extension) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &time);
  const std::string ext(extension);
  std::filesystem::path file = folder / (std::string(stamp) + ext);
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / (std::string(stamp) + "-" + std::to_string(n) + ext);
  return file;
}

std::vector<fs::path> screenshotFolders(const Environment& env) {
  std::vector<fs::path> folders;
  std::error_code ec;
  if (fs::path pictures = picturesFolder(env); !pictures.empty()) {
    fs::create_directories(pictures, ec);
    if (fs::is_directory(pictures, ec)) folders.push_back(std::move(pictures));
  }
  if (fs::path home = homeFolder(env); !home.empty()) folders.push_back(std::move(home));
  return folders;
}

std::string shownPath(const fs::path& file) {
  const char* home = std::getenv("HOME");
  std::string text = os::text(file);
  if (home && *home && text.starts_with(std::string(home) + "/")) return "~" + text.substr(std::strlen(home));
  return text;
}

}  // namespace brindell
