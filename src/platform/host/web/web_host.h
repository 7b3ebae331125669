#pragma once
// The host for a web page, built with emscripten: the page's clock, its
// keyboard events and taps, a canvas and Web Audio. Sleeping hands the
// thread back to the browser (Asyncify), so the program's waits stay plain
// loops.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/host/common/frame_scale.h"
#include "platform/host/common/key_input.h"
#include "platform/host/common/key_queue.h"

namespace brindell {

class WebHost final : public Host {
 public:
  WebHost();

  std::int64_t now() override;
  std::int64_t frameMicros() override { return 16'667; }
  void waitUntil(std::int64_t t) override;
  void pollInput(std::int64_t t, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override;
  void terminal(std::string_view text) override;
  void showSoundOff(bool off) override;
  void errorLine(std::string_view text) override;
  double startTimeOfDay() override { return startTimeOfDay_; }
  int startAudio(AudioPull& pull) override;
  void stopAudio() override;

  // Called by the page's audio callback. Until the browser lets sound start
  // (after a key or a click) the music goes on by the clock, unheard.
  void renderAudio(float* out, int frames);

  // A line for the page's status bar (an undo, a journal continued).
  void note(std::string_view text);
  // The program starts again (an undo, another tree) on a screen of its
  // own: its first frame is drawn whole, its sound is on, and taps aimed at
  // the screen before are dropped.
  void newSession();
  // The screenshots saved since the last call, by the names they were
  // offered under.
  std::vector<std::string> takeSavedShots();
  // The time of day now, in seconds, for a tree started afresh.
  static double timeOfDayNow();

 private:
  struct Tap {
    std::int64_t at;
    int x, y;  // on the screen
  };

  void yieldNow();
  bool collectKeys();
  std::int64_t hostMicros(double pageMs) const;
  void saveScreenshot(const Screen& screen);

  double start_ = 0;  // the page's clock at the host's start, in ms
  double startTimeOfDay_ = 0;
  double lastYield_ = 0;
  KeyInput keys_;
  KeyQueue pending_;       // keys stamped with their moments, not yet handed to the machine
  std::vector<Tap> taps_;  // not yet read off the screen
  bool shotWanted_ = false;
  std::vector<std::string> savedShots_;
  FrameScaler scaler_;
  std::vector<std::uint32_t> frame_;
  std::vector<std::uint32_t> shot_;
  std::uint64_t shownGeneration_ = 0;
  bool shownOnce_ = false;
  double lastShown_ = 0;
  AudioPull* pull_ = nullptr;
  int rate_ = 0;
};

}  // namespace brindell
