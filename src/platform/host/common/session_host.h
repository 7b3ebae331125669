#pragma once
// A window session that goes on from a journal. First the journal's keys
// are replayed on a virtual clock at full speed, unseen and unheard; at the
// journal's last moment the live host takes over, its clock counted on from
// there, so the person sees the tree as it was left and goes on. Meanwhile
// the session's inputs are written to a new journal, and its file and folder
// operations are answered from the old one while it replays.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/common/journal.h"
#include "platform/inputs.h"

namespace brindell {

// What a journal holds, read back.
struct JournalEvent {
  enum class Kind { Key, File, Shot } kind;
  std::int64_t at;
  std::size_t line;  // where it stands in the journal's lines
  std::string key;   // Key: the key's text; Shot: the picture's name
  FileResult file;
};
struct ParsedJournal {
  double startTimeOfDay = 12 * 3600.0;
  std::vector<JournalEvent> events;
  std::int64_t end = 0;  // the last moment it reached
};

// Thrown out of the program to start it again from another journal (undo,
// redo); the window's main catches it.
struct Rewind {
  std::vector<std::string> lines;
  std::string note;  // for the title
};

class SessionHost final : public Host, public Inputs {
 public:
  // What the live host adds: whether the person asked to undo or redo (the
  // journal to go on from instead), and the screenshots it saved.
  struct Hooks {
    std::function<std::optional<Rewind>(SessionHost&)> rewind;
    std::function<std::vector<std::string>()> savedShots;
  };
  // `journal` receives the live part; the replayed part is in its lines
  // already.
  SessionHost(Host& live, ParsedJournal replay, std::unique_ptr<JournalWriter> journal, Hooks hooks = {});
  ~SessionHost() override;

  bool replaying() const { return replaying_; }
  JournalWriter* journal() { return journal_.get(); }
  std::unique_ptr<JournalWriter> releaseJournal() { return std::move(journal_); }
  // The screen as last shown, if it has been.
  const Screen* screen() const { return screen_; }
  // The line index of the last key the program did something about (the
  // screen changed or a sound played after it); for undo.
  std::optional<std::size_t> lastActedKeyLine();
  // The emulated moment of the last meeting.
  std::int64_t lastMeeting() const { return lastMeeting_; }

  // Host
  std::int64_t now() override;
  std::int64_t frameMicros() override { return replaying_ ? 0 : live_.frameMicros(); }
  void waitUntil(std::int64_t t) override;
  void pollInput(std::int64_t t, KeySink& keys) override;
  void present(const Screen& screen) override;
  void setDisplay(Display display) override { live_.setDisplay(display); }
  void terminal(std::string_view text) override { live_.terminal(text); }
  void showSoundOff(bool off) override { live_.showSoundOff(off); }
  void errorLine(std::string_view text) override { live_.errorLine(text); }
  double startTimeOfDay() override { return startTimeOfDay_; }
  int startAudio(AudioPull& pull) override;
  void stopAudio() override { live_.stopAudio(); }
  void musicPlayed(std::int64_t at, std::string_view music) override;

  // Inputs
  void key(std::int64_t at, std::string_view key) override;
  void file(std::int64_t at, const FileResult& result) override;
  std::optional<FileResult> recorded(FileResult::Op op) override;

 private:
  class ShiftedPull;
  void goLive(std::int64_t t);

  Host& live_;
  std::deque<JournalEvent> keys_;
  std::deque<FileResult> files_;
  std::int64_t replayEnd_;
  double startTimeOfDay_;
  std::unique_ptr<JournalWriter> journal_;
  Hooks hooks_;
  std::int64_t lastMeeting_ = 0;
  bool replaying_ = true;
  std::int64_t virtual_ = 0;
  std::atomic<std::int64_t> offset_{0};  // live host time minus emulated time
  std::unique_ptr<ShiftedPull> pull_;
  std::uint64_t shownGeneration_ = 0;
  const Screen* screen_ = nullptr;
  void settleLastKey();
  std::optional<std::size_t> lastKey_, lastActed_;
  // The screen as the last key came, for the last keys of a replay and the
  // live ones; the others keep only its generation.
  static constexpr std::size_t kExactKeys = 32;
  std::vector<std::uint8_t> beforeKey_;
  std::uint64_t generationAtKey_ = 0;
  bool playedSince_ = false;
  std::optional<std::size_t> delivering_;  // the replayed key being handed over
};

}  // namespace brindell
