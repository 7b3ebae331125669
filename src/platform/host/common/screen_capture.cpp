#include "platform/host/common/screen_capture.h"

#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/host/common/host_clock.h"
#include "platform/host/common/screenshot.h"

namespace brindell {

namespace {

// Screenshots at 1280 x 960.
constexpr int kScreenshotMultiple = 2;

}  // namespace

std::optional<ScreenCapture::Outcome> ScreenCapture::shown(const Screen& screen) {
  if (!std::exchange(screenshotWanted_, false)) return std::nullopt;
  return saveScreenshot(screen);
}

ScreenCapture::Outcome ScreenCapture::saveScreenshot(const Screen& screen) const {
  const std::filesystem::path file = screenshotFile(screenshotFolder(env_), localTime(std::time(nullptr)));
  if (writeScreenshot(file, screen, kScreenshotMultiple))
    return {"saved " + shownPath(file), {}, file.filename().string()};
  return {"could not save the screenshot", "brindell: cannot write " + file.string()};
}

}  // namespace brindell
