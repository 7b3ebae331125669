#pragma once
// What the capture keys ask for, done with the screens the window shows: a
// screenshot of the next one, at 1280 x 960, or an animation of the next
// ten seconds of emulated time, a GIF at 640 x 480, both in the user's
// pictures folder. The animation is kept as the screens are shown and
// encoded and saved beside the program, so the program goes on as before.
// What became of a capture is for the title, and for the error stream when
// it failed.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/places.h"

namespace brindell {

class AnimationSaver;
class Screen;

class ScreenCapture {
 public:
  static constexpr std::int64_t kAnimationMicros = 10'000'000;
  // A screen drawn on is looked at for an animation at most this often,
  // the hundredth of a second a GIF counts its time in.
  static constexpr std::int64_t kLookMicros = 10'000;

  struct Outcome {
    std::string note;   // for the title, for a while
    std::string error;  // a line for the error stream; empty when none
    // For the title until it changes again: what is under way ("" when
    // nothing is any more); nullopt leaves it as it is.
    std::optional<std::string> lasting;
    std::filesystem::path file;  // what was saved, if anything
  };

  explicit ScreenCapture(Environment env = processEnvironment());
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // The screenshot key was pressed: every press gives a picture, so presses
  // quicker than the screens shown wait their turn.
  void screenshotKey() { ++screenshotsWanted_; }
  // The animation key was pressed.
  void animationKey() { animationWanted_ = true; }
  // Called from the saving thread once an animation is saved, so that a host
  // asleep can wake to say so.
  void whenSaved(std::function<void()> wake) { wake_ = std::move(wake); }

  // The screen about to be shown at emulated moment `at`; what became of a
  // capture, if anything.
  std::optional<Outcome> shown(const Screen& screen, std::int64_t at);
  // An animation saved beside the program since: where it went. Asked
  // before shown(), so that the animation key finds the last one done.
  std::optional<Outcome> saved();
  // The program ends: an animation under way is finished with what was
  // shown and saved before this returns; what became of it, if anything.
  std::optional<Outcome> stop();
  // The file names of the screenshots saved since the last call.
  std::vector<std::string> takeSavedShots() { return std::exchange(savedShots_, {}); }

 private:
  Outcome saveScreenshot(const Screen& screen);
  std::optional<Outcome> startAnimation(const Screen& screen, std::int64_t at);
  void keepFrame(const Screen& screen, std::int64_t at);
  Outcome animationOutcome(const std::string& error) const;

  Environment env_;
  long screenshotsWanted_ = 0;
  std::vector<std::string> savedShots_;
  bool animationWanted_ = false;
  std::function<void()> wake_;
  std::unique_ptr<AnimationSaver> animation_;
  std::int64_t animationEnd_ = 0;
  std::int64_t lastAt_ = 0;  // the moment of the last screen shown
  std::uint64_t lookedAtGeneration_ = 0;
  std::int64_t lookedAt_ = 0;
};

}  // namespace brindell
