/*
 * Turns waiting screenshot requests into picture files, at most one for each screen shown.
 * saveScreenshot encodes the screen once, then offers the same bytes to each folder until one
 * stores them.
 */
#include "platform/host/common/screen_capture.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/common/host_clock.h"
#include "platform/host/common/screenshot.h"

namespace brindell {

namespace {

// Screenshots at 1280 x 960.
constexpr int kScreenshotMultiple = 2;

}  // namespace

std::optional<ScreenCapture::Outcome> ScreenCapture::shown(const Screen& screen) {
  if (screenshotsWanted_ == 0) return std::nullopt;
  // Counted off before saving, so a picture that fails is not tried again with the next screen.
  --screenshotsWanted_;
  return saveScreenshot(screen);
}

ScreenCapture::Outcome ScreenCapture::saveScreenshot(const Screen& screen) const {
  const auto png = screenshotPng(screen, kScreenshotMultiple);
  const std::vector<std::filesystem::path> folders = screenshotFolders(env_);
  const std::tm now = localTime(std::time(nullptr));
  // A folder that cannot take it (read-only, full) gives way to the next.
  if (png)
    for (const std::filesystem::path& folder : folders)
      if (const auto file = storeScreenshot(folder, now, *png))
          return {"saved " + shownPath(*file), {}, file->filename().string()};
  // Reached when encoding failed or no folder took the file; folders a and b read "a or b".
  std::string tried;
  for (const std::filesystem::path& folder : folders) tried += (tried.empty() ? "" : " or ") + folder.string();
  return {"could not save the screenshot",
          "brindell: cannot write a screenshot" + (tried.empty() ? std::string() : " in " + tried), {}};
}

}  // namespace brindell
