#pragma once
// The host for a real desktop: a window (opened when the program switches
// to graphics), the keyboard, the sound device and a clock that sleeps.
// Before the window opens, and in text mode, the program's text goes to the
// terminal. It wires together the pieces that do each job: the window, the
// event pump, the pace it sleeps and wakes at, the title's notes, the
// screen captures and the sound device with its rest.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/live/host_clock.h"
#include "host/window/sdl/sdl_events.h"
#include "host/window/sdl/sdl_pace.h"
#include "host/window/sdl/sdl_sound.h"
#include "host/window/title_notes.h"
#include "machine/host.h"
#include "output/screen_capture.h"

namespace brindell {

class SdlWindow;

class SdlHost final : public Host, private MachineListener {
 public:
  // placeFile: where the window's size and place are kept between runs
  // (see SdlWindow); none when empty, as for the benchmarks.
  explicit SdlHost(std::filesystem::path placeFile = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  std::int64_t now() override { return clock_.now(); }
  std::int64_t frameMicros() override;
  void waitUntil(std::int64_t t) override;
  // The meeting goes by the clock as the machine last read it.
  void pollInput(const Meeting& meeting, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override;
  void terminal(std::string_view text) override;
  void errorLine(std::string_view text) override;
  double startTimeOfDay() override { return clock_.startTimeOfDay(); }
  // A machine starts and ends with its sound; the device stays open.
  bool startAudio(AudioPull& pull) override { return sound_.start(pull, clock_); }
  void stopAudio() override { sound_.stop(); }
  // A new machine's screen, drawn whole at once.
  void attach(Machine& machine) override;
  void detach(Machine& machine) override;
  MachineListener* listener() override { return this; }
  // Frames drawn to the window so far, for the benchmarks.
  std::uint64_t framesShown() const { return framesShown_; }
  // The program ended with a failure: when it was not started from a
  // terminal, shows what it printed in text mode, or why no window opened,
  // in a message box.
  void showFailure();
  // A line on standard error that the message box shows too.
  void failureLine(const std::string& line);
  // What the person asked of the session's history (undo -1, redo +1), and
  // the screenshots saved, since the last call.
  std::vector<int> takeHistorySteps() { return events_.takeHistorySteps(); }
  std::vector<std::string> takeSavedShots() { return capture_.takeSavedShots(); }
  // The video key's presses by the machine's last meeting, since the last
  // call.
  int takeVideoPresses() { return events_.takeVideoPresses(emulated_); }
  // A note in the title for a few seconds.
  void noteInTitle(const std::string& note);
  // A video under way, for the title while no note is ("" when none is).
  void videoInTitle(const std::string& text);
  // Wakes the host from another thread: it takes its next meeting soon.
  static void wake();

 private:
  void openWindow();
  void keepOwnMoments(std::int64_t t);
  void showTitle();
  void captured(const ScreenCapture::Outcome& outcome);
  // A string starts: a resting sound device wakes. The title says when the
  // sound is off.
  void musicPlayed(std::int64_t at, std::string_view music) override;
  void soundOffShown(bool off) override;

  std::filesystem::path placeFile_;
  HostClock clock_;
  ScreenCapture capture_;
  TitleNotes title_;
  SdlEvents events_{clock_, capture_, title_};
  SdlPace pace_{clock_, events_};
  SdlSound sound_;
  std::unique_ptr<SdlWindow> window_;
  bool textMode_ = false;
  std::string message_;  // what the program said in text mode, or why no window opened
  std::uint64_t framesShown_ = 0;
  std::int64_t emulated_ = 0;      // the machine's moment at its last meeting
  std::int64_t real_ = 0;          // the clock as the machine or a sleep last read it
  const Screen* shown_ = nullptr;  // the machine's screen, once it has shown it
};

}  // namespace brindell
