/*
 * Carries out the capture requests that the key handlers only note down, at the moment a screen is
 * shown. shown() takes a waiting screenshot first, then feeds or ends the running animation, then
 * starts a new one if asked. An animation stays in animation_ from its start until saved() or
 * stop() collects its result, and while it is there no other can start.
 */
#include "output/screen_capture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "machine/screen.h"
#include "output/animation_saver.h"
#include "output/screenshot.h"
#include "system/os.h"

namespace brindell {

namespace {

// Animations at 640 x 480, small enough to share (screenshots at 1280 x 960).
constexpr int kAnimationMultiple = 1;

}  // namespace

ScreenCapture::ScreenCapture(Environment env) : env_(std::move(env)) {}

// Finishes an animation still under way, its outcome unreported; after an explicit stop() there is
// nothing left to do.
ScreenCapture::~ScreenCapture() { stop(); }

std::optional<ScreenCapture::Outcome> ScreenCapture::shown(const Screen& screen, std::int64_t at) {
  std::optional<Outcome> outcome;
  // One screenshot per screen shown: three quick presses give pictures of the next three screens.
  if (screenshotsWanted_ > 0) {
    --screenshotsWanted_;
    outcome = saveScreenshot(screen);
  }
  lastAt_ = at;
  if (animation_ && !animation_->finishing()) {
    // Ends at animationEnd_, not at this screen's later moment, so the length stays ten seconds:
    // started at 2,000,000, it ends at 12,000,000 even if this screen comes at 12,016,000.
    if (at >= animationEnd_) animation_->finish(animationEnd_);
    else keepFrame(screen, at);
  }
  // The request is cleared even when startAnimation refuses it, so a refused key press is not
  // tried again.
  if (std::exchange(animationWanted_, false)) {
    if (auto started = startAnimation(screen, at)) {
      // A screenshot taken at the same moment keeps its note.
      if (outcome) outcome->lasting = started->lasting;
      else outcome = std::move(started);
    }
  }
  return outcome;
}

ScreenCapture::Outcome ScreenCapture::saveScreenshot(const Screen& screen) {
  const auto png = screenshotPng(screen, kScreenshotMultiple);
  const std::vector<std::filesystem::path> folders = screenshotFolders(env_);
  const std::tm now = os::localTime(std::time(nullptr));
  // A folder that cannot take it (read-only, full) gives way to the next.
  if (png)
    for (const std::filesystem::path& folder : folders)
      if (const auto file = storeScreenshot(folder, now, *png)) {
        // Kept until takeSavedShots() collects it.
        savedShots_.push_back(os::text(file->filename()));
        return {"saved " + shownPath(*file), {}, std::nullopt, *file};
      }
  std::string tried;
  for (const std::filesystem::path& folder : folders) tried += (tried.empty() ? "" : " or ") + os::text(folder);
  return {"could not save the screenshot",
          "brindell: cannot write a screenshot" + (tried.empty() ? std::string() : " in " + tried),
          std::nullopt,
          {}};
}

std::optional<ScreenCapture::Outcome> ScreenCapture::startAnimation(const Screen& screen, std::int64_t at) {
  // `lasting` is left unset so that the title goes on showing the animation under way.
  if (animation_) return Outcome{"already saving an animation", {}, {}, {}};
  const std::vector<std::filesystem::path> folders = screenshotFolders(env_);
  if (folders.empty()) return Outcome{"could not save the animation", "brindell: no folder for the animation", {}, {}};
  const std::filesystem::path file = screenshotFile(folders.front(), os::localTime(std::time(nullptr)), ".gif");
  animation_ = std::make_unique<AnimationSaver>(file, FrameSize{kScreenWidth, kScreenHeight},
                                                screenshotSize(kAnimationMultiple), at, wake_);
  animationEnd_ = at + kAnimationMicros;
  // The first frame goes in directly, and the two marks below make keepFrame measure from it.
  animation_->frame(screen.pixels(), at);
  lookedAtGeneration_ = screen.generation();
  lookedAt_ = at;
  return Outcome{{}, {}, "saving animation...", {}};
}

// A screen drawn on since the last look, at most every kLookMicros: the
// saver hands on what changed, if anything. A change that comes sooner is
// seen with the first screen shown after that.
void ScreenCapture::keepFrame(const Screen& screen, std::int64_t at) {
  // With a look at 0, a change shown at 4,000 is passed over without moving the marks, so a screen
  // at 16,000 still counts as changed.
  if (screen.generation() == lookedAtGeneration_ || at - lookedAt_ < kLookMicros) return;
  animation_->frame(screen.pixels(), at);
  lookedAtGeneration_ = screen.generation();
  lookedAt_ = at;
}

std::optional<ScreenCapture::Outcome> ScreenCapture::saved() {
  if (!animation_) return std::nullopt;
  // No value means the saving still goes on; an empty string means success.
  const auto error = animation_->result();
  if (!error) return std::nullopt;
  // The outcome is built before the reset because it reads the file's name from animation_.
  Outcome outcome = animationOutcome(*error);
  animation_.reset();
  return outcome;
}

std::optional<ScreenCapture::Outcome> ScreenCapture::stop() {
  if (!animation_) return std::nullopt;
  // lastAt_ keeps moving while a finished animation is being saved, so it may lie past
  // animationEnd_.
  animation_->finish(std::min(lastAt_, animationEnd_));  // cut short, it ends with the screens
  Outcome outcome = animationOutcome(animation_->wait());
  animation_.reset();
  return outcome;
}

// Both results set `lasting` to an empty string, which takes the "saving animation..." text out of
// the title.
ScreenCapture::Outcome ScreenCapture::animationOutcome(const std::string& error) const {
  if (error.empty()) return {"saved " + shownPath(animation_->file()), {}, "", animation_->file()};
  return {
      "could not save the animation", "brindell: cannot write " + os::text(animation_->file()) + ": " + error, "", {}};
}

}  // namespace brindell
