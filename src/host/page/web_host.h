#pragma once
// The host for a web page, built with emscripten: the page's clock, its
// keyboard events and taps, a canvas and Web Audio. Sleeping hands the
// thread back to the browser (Asyncify), so the program's waits stay plain
// loops.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/live/key_input.h"
#include "host/live/key_queue.h"
#include "host/live/presenter.h"
#include "host/live/sound_feed.h"
#include "host/live/sound_rest.h"
#include "host/page/device_held.h"
#include "machine/host.h"
#include "output/frame_scale.h"
#include "output/screen_capture.h"

namespace brindell {

class WebHost final : public Host, private MachineListener {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  std::int64_t now() override;
  // The page draws at most 30 frames a second, and the machine runs ahead by
  // as much: a frame costs the browser many times what it costs the window,
  // on a phone's battery too, and the show's lights flash as smoothly.
  static constexpr std::int64_t kFrameMicros = 33'333;
  std::int64_t frameMicros() override { return kFrameMicros; }
  void waitUntil(std::int64_t t) override;
  void pollInput(const Meeting& meeting, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override;
  void terminal(std::string_view text) override;
  void errorLine(std::string_view text) override;
  double startTimeOfDay() override { return startTimeOfDay_; }
  bool startAudio(AudioPull& pull) override;
  void stopAudio() override;
  MachineListener* listener() override { return this; }

  // A line for the page's status bar (an undo, a journal continued).
  void note(std::string_view text);
  // The page's own events run if the program has held it for longer than
  // `mostMs`: a long replay gives way to them, as the live program does.
  void keepPageAlive(double mostMs);
  // The program starts again (an undo, another tree) on a screen of its
  // own: drawn whole at once, its sound on, and taps aimed at the screen
  // before dropped.
  void attach(Machine& machine) override;
  // The screenshots saved since the last call, by the names they were
  // offered under.
  std::vector<std::string> takeSavedShots();
  // The moment the session has reached, for a download to end at.
  void setMoment(std::int64_t at) { moment_ = static_cast<double>(at); }
  // The page has something new for the program: a key, a request of the
  // session's, a new canvas size.
  bool news() const { return news_ != newsTaken_; }
  // The time of day now, in seconds, for a tree started afresh.
  static double timeOfDayNow();

 private:
  // A picture of the screen kept in the page's memory, whose rectangles
  // go to a canvas of the page's: its own, or the video's.
  class Canvas final : public FramePut {
   public:
    explicit Canvas(bool video) : video_(video) {}
    // The picture at `size`, the screen over all of it.
    FrameTarget target(FrameSize size);
    void put(const FrameTarget& target, std::span<const FrameRect> rects, bool whole) override;

   private:
    bool video_;
    std::vector<std::uint32_t> pixels_;
    std::vector<int> rects_;  // x, y, width, height each
  };

  void yieldNow();
  // A string starts: a resting sound device wakes. The page says when the
  // sound is off.
  void musicPlayed(std::int64_t at, std::string_view music) override;
  void soundOffShown(bool off) override;
  bool collectKeys();
  // Sends the page's sound device (an audio worklet) what the stream has
  // made since (SoundFeed), as a window feeds its device: at every meeting,
  // and as the lead runs down while the machine rests. It rests (its audio
  // context suspended) while nothing sounds, as a window's device does: no
  // audio thread. Until the browser lets sound start (after a key or a
  // tap) the music goes on by the clock, unheard.
  void keepSound(std::int64_t t);
  void feedSound(std::int64_t t);
  std::int64_t deviceHeld(std::int64_t t);
  std::optional<std::int64_t> soundDueAt() const;
  // A capture the page asked for: said in the status line, its file downloaded.
  void captured(const ScreenCapture::Outcome& outcome);
  std::int64_t hostMicros(double pageMs) const;
  void saveScreenshot(const Screen& screen);

  double start_ = 0;  // the page's clock at the host's start, in ms
  double startTimeOfDay_ = 0;
  double lastYield_ = 0;
  KeyInput keys_;
  KeyQueue pending_;  // keys stamped with their moments, not yet handed to the machine
  PointedKeys taps_;  // not yet read off the screen
  bool shotWanted_ = false;
  std::vector<std::string> savedShots_;
  // Changes this few rows, or bands of columns, apart are put on the canvas
  // as one: each put costs the page more than the pixels it moves, but the
  // lights of the show are scattered over a third of the screen.
  static constexpr int kJoinRows = 8;
  static constexpr int kJoinBands = 1;
  Presenter presenter_{kJoinRows, kJoinBands};
  Canvas canvas_{false};
  double lastShown_ = 0;
  // What the page's keys last showed of the screen (sendScreenKeys).
  std::uint64_t keysGeneration_ = ~std::uint64_t{0};
  std::uint32_t keysNews_ = 0;
  double keysRead_ = 0;
  std::string keysSent_;
  void sendScreenKeys(const Screen& screen);
  void showVideo(const Screen& screen);
  // The video being saved: set by the page while it records.
  std::uint32_t video_ = 0;
  Presenter videoPresenter_{kJoinRows, kJoinBands};
  Canvas videoCanvas_{true};
  AudioPull* pull_ = nullptr;
  // The page's thread may be held longer than a window's (the browser's own
  // work, a long task): its device is given 300 ms, never less than 200.
  static constexpr std::int64_t kSoundLeadMicros = 300'000;
  SoundFeed feed_{kSoundLeadMicros};
  // What the page writes of the device (played, and the page's moment that
  // was so; its state) and the program of its next feed (the page's moment).
  enum { kReportPlayed, kReportAt, kReportState, kReportFeedAt };
  enum { kNotStarted, kStopped, kPlaying };
  std::array<double, 4> report_{};
  DeviceHeld device_;
  std::optional<std::int64_t> feedAt_;
  std::vector<float> made_;
  SoundRest rest_;
  bool resting_ = false;  // as the page was last told
  ScreenCapture capture_;
  std::int64_t emulated_ = 0;  // the machine's moment at its last meeting
  // Counted up by the page (see web_share); what pollInput and present
  // last saw of it.
  std::uint32_t news_ = 1;
  std::uint32_t newsTaken_ = 0;
  std::uint32_t newsShown_ = 0;
  double moment_ = 0;
};

}  // namespace brindell
