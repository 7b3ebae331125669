#pragma once
// The host for a real desktop: a window (opened when the program switches
// to graphics), the keyboard, the sound device and a clock that sleeps.
// Before the window opens, and in text mode, the program's text goes to the
// terminal.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/host/common/key_input.h"
#include "platform/host/common/key_queue.h"
#include "platform/host/common/sound_rest.h"

union SDL_Event;

namespace brindell {

class SdlAudio;
class SdlWindow;

class SdlHost final : public Host {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  std::int64_t now() override;
  // While a program that paces itself by its polls only polls: a hundred
  // wake-ups a second, each within a frame.
  std::int64_t idleBatchMicros() override { return 10'000; }
  // Sleeps on the window's event queue, so that a key, a window event or the
  // sound device wakes it at once.
  void waitUntil(std::int64_t t) override;
  void pollInput(std::int64_t t, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override;
  void terminal(std::string_view text) override;
  void errorLine(std::string_view text) override;
  double startTimeOfDay() override { return startTimeOfDay_; }
  int startAudio(AudioPull& pull) override;
  void stopAudio() override;
  // Frames drawn to the window so far, for the benchmarks.
  std::uint64_t framesShown() const { return framesShown_; }
  void musicPlayed(std::int64_t at, std::string_view music) override;
  void showSoundOff(bool off) override;
  // The program ended with a failure: when it was not started from a
  // terminal, shows what it printed in text mode, or why no window opened,
  // in a message box.
  void showFailure();

 private:
  void openWindow();
  void pumpEvents();
  // Whether the machine should hear of the event soon.
  bool handle(const SDL_Event& event);
  void keepOwnMoments(std::int64_t t);
  void saveScreenshot(const Screen& screen);
  void showTitle();

  std::chrono::steady_clock::time_point start_;
  double startTimeOfDay_ = 0;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlAudio> audio_;
  AudioPull* pull_ = nullptr;
  SoundRest soundRest_;
  KeyInput keys_;
  KeyQueue pending_;  // keys not yet handed to the machine
  bool textMode_ = false;
  std::string message_;  // what the program said in text mode, or why no window opened
  bool woken_ = false;
  bool closing_ = false;
  std::uint64_t shownGeneration_ = 0;
  std::uint64_t framesShown_ = 0;
  bool redraw_ = true;
  bool screenshotWanted_ = false;
  std::int64_t lastShown_ = 0;
  std::int64_t nextPump_ = 0;
  std::int64_t titleResetAt_ = -1;  // after a screenshot's note in the title
  std::string titleNote_;
  bool soundOff_ = false;
};

}  // namespace brindell
