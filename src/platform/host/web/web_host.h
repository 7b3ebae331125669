#pragma once
// The host for a web page, built with emscripten: the page's clock, its
// keyboard events, a canvas and Web Audio. Sleeping hands the thread back to
// the browser (Asyncify), so the program's waits stay plain loops.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/common/frame_scale.h"
#include "platform/host/common/key_input.h"
#include "platform/host/common/key_queue.h"
#include "platform/host/common/screen_capture.h"

namespace brindell {

class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  std::int64_t now() override;
  std::int64_t frameMicros() override { return 16'667; }
  void waitUntil(std::int64_t t) override;
  void pollInput(std::int64_t t, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override;
  void terminal(std::string_view text) override;
  void errorLine(std::string_view text) override;
  double startTimeOfDay() override { return startTimeOfDay_; }
  int startAudio(AudioPull& pull) override;
  void stopAudio() override;

  // Called by the page's audio callback. Until the browser lets sound start
  // (after a key or a click) the music goes on by the clock, unheard.
  void renderAudio(float* out, int frames);

  // A line for the page's status bar (an undo, a journal continued).
  void note(std::string_view text);
  // The next session's first frame is drawn whole: the program was started
  // again (an undo, another tree) on a screen of its own.
  void redrawWhole() { shownOnce_ = false; }
  // The time of day now, in seconds, for a tree started afresh.
  static double timeOfDayNow();

 private:
  void yieldNow();
  bool collectKeys();
  // A capture the page asked for: said in the status line, its file downloaded.
  void captured(const ScreenCapture::Outcome& outcome);

  double start_ = 0;  // the page's clock at the host's start, in ms
  double startTimeOfDay_ = 0;
  double lastYield_ = 0;
  KeyInput keys_;
  KeyQueue pending_;  // keys stamped as they came, not yet handed to the machine
  FrameScaler scaler_;
  std::vector<std::uint32_t> frame_;
  std::uint64_t shownGeneration_ = 0;
  bool shownOnce_ = false;
  double lastShown_ = 0;
  AudioPull* pull_ = nullptr;
  int rate_ = 0;
  ScreenCapture capture_;
  std::int64_t emulated_ = 0;  // the machine's moment at its last meeting
};

}  // namespace brindell
