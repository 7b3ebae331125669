#pragma once
// The one player of journals: it stands between the machine and a host,
// hands the machine each journaled key at its moment and each file result
// when the program asks for it, and checks the screen wherever the journal
// has a check, so a replay that goes another way stops at the line where it
// does (JournalMismatch). brindell-replay, --continue, undo, redo and the
// page all replay through it.
//
// Seen, the replay is the run: every screen and note goes on to the host,
// whose clock is the run's (the replay tool). Unseen, the journal replays on
// a clock of the player's own at full speed, neither shown nor heard; at its
// end the live host takes over, its clock counted on from there, and is told
// of the new machine's screen (a window, the page).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "machine/host_relay.h"
#include "machine/inputs.h"
#include "session/journal.h"
#include "session/script.h"

namespace brindell {

class Screen;

// A seen replay has come to the journal's end where the program asks the
// files for what the journal no longer holds (it was cut short there): the
// run ends at that moment, as a continue would go live there.
struct ReplayEnded {};

// What the live part of a session is told: each input as it comes, with
// the screen it came to, and each meeting.
class LiveInputs {
 public:
  virtual ~LiveInputs() = default;
  virtual void key(std::int64_t at, std::string_view key, const Screen* screen) = 0;
  virtual void file(std::int64_t at, const FileResult& result) = 0;
  virtual void sounded() = 0;
  // The machine meets its host at t (live only); may throw to rewind.
  virtual void meeting(std::int64_t t, const Screen* screen) = 0;
  // The replay is over and the host is live.
  virtual void live(std::int64_t t, const Screen* screen) = 0;
  // The host has shown the screen of the meeting at t (live only): a
  // screenshot it took of it belongs to that moment.
  virtual void shown(std::int64_t t) = 0;
};

class JournalPlayer final : public HostRelay, public Inputs, private MachineListener {
 public:
  enum class Mode { Seen, Unseen };
  // The journal's events one by one, false after the last (End).
  using Source = std::function<bool(ScriptEvent&)>;

  JournalPlayer(Host& host, Mode mode, Source source, double startTimeOfDay);
  // The events of a journal in memory, which must outlive the player.
  static Source play(const std::vector<ScriptEvent>& events);
  ~JournalPlayer() override;

  void liveTo(LiveInputs* live) { live_ = live; }
  void onShot(std::function<void(const ScriptEvent&)> shot) { shot_ = std::move(shot); }
  // Told the emulated moment now and then while an unseen replay runs.
  void onProgress(std::function<void(std::int64_t)> progress) { progress_ = std::move(progress); }
  bool replaying() const { return replaying_; }
  // The live host ended the program (its window was closed).
  bool closedByHost() const { return closed_; }
  // The emulated moment of the last meeting.
  std::int64_t lastMeeting() const { return lastMeeting_; }

  // Host
  std::int64_t now() override;
  std::int64_t frameMicros() override;
  void waitUntil(std::int64_t t) override;
  void pollInput(const Meeting& meeting, KeySink& keys) override;
  void present(const Screen& screen) override;
  double startTimeOfDay() override { return startTimeOfDay_; }
  bool startAudio(AudioPull& pull) override;
  // Seen, the machine is the host's from its start; unseen, from the
  // journal's end, and what it plays until then is not heard.
  void attach(Machine& machine) override;
  void detach(Machine& machine) override;
  MachineListener* listener() override { return this; }

  // Inputs
  void key(std::int64_t at, std::string_view key) override;
  void file(std::int64_t at, const FileResult& result) override;
  std::optional<FileResult> recorded(FileResult::Op op) override;

 private:
  class GatedPull;
  bool unseen() const { return mode_ == Mode::Unseen && replaying_; }
  const ScriptEvent* front();  // the next event to play, read as needed
  void play(std::int64_t t, KeySink& keys);
  void goLive(std::int64_t t);
  // What the machine tells its listeners, passed on to the host's.
  void musicPlayed(std::int64_t at, std::string_view music) override;
  void toneStarted(std::int64_t at, int hz, std::int64_t duration) override;
  void soundOffShown(bool off) override;

  Mode mode_;
  Source source_;
  std::deque<ScriptEvent> ahead_;
  std::optional<std::int64_t> end_;
  double startTimeOfDay_;
  LiveInputs* live_ = nullptr;
  std::function<void(const ScriptEvent&)> shot_;
  std::function<void(std::int64_t)> progress_;
  unsigned polls_ = 0;
  bool replaying_ = true;
  bool closed_ = false;
  std::int64_t virtual_ = 0;
  std::int64_t lastMeeting_ = 0;
  int lastLine_ = 0;         // of the last event played
  std::int64_t offset_ = 0;  // live host time minus emulated time
  std::unique_ptr<GatedPull> pull_;
  const Screen* screen_ = nullptr;
  Machine* machine_ = nullptr;
  bool attached_ = false;  // the machine to the host
  ScreenCheck check_;
};

}  // namespace brindell
