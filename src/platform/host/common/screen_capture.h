#pragma once
// What the capture keys ask for, done with the next screen the window
// shows: a screenshot, at 1280 x 960 in the user's pictures folder. What
// became of it is for the title, and for the error stream when it failed.
#include <optional>
#include <string>
#include <utility>

#include "platform/host/common/places.h"

namespace brindell {

class Screen;

class ScreenCapture {
 public:
  struct Outcome {
    std::string note;   // for the title
    std::string error;  // a line for the error stream; empty when none
    std::string saved;  // the picture's file name; empty when it failed
  };

  explicit ScreenCapture(Environment env = processEnvironment()) : env_(std::move(env)) {}

  // The screenshot key was pressed: every press gives a picture, so presses
  // quicker than the screens shown wait their turn.
  void screenshotKey() { ++screenshotsWanted_; }
  // The screen about to be shown; what was captured of it, if anything.
  std::optional<Outcome> shown(const Screen& screen);

 private:
  Outcome saveScreenshot(const Screen& screen) const;

  Environment env_;
  long screenshotsWanted_ = 0;
};

}  // namespace brindell
