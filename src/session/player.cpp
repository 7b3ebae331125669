#include "session/player.h"

#include <algorithm>
#include <utility>

#include "machine/program_end.h"
#include "machine/screen.h"
#include "session/journal.h"

namespace brindell {

// The sound device's pull, silent while an unseen journal replays: the
// device plays from the moment the session goes live.
class JournalPlayer::GatedPull final : public AudioPull {
 public:
  explicit GatedPull(AudioPull& inner) : inner_(inner) {}
  // Followed from the machine's start, so that a note sounding as the
  // session goes live is known; the stream starts again there.
  void follow() override { inner_.follow(); }
  int render(float* out, const Ask& ask) override { return live_ ? inner_.render(out, ask) : 0; }
  Place place() const override { return inner_.place(); }
  bool idle() const override { return !live_ || inner_.idle(); }
  void goLive() {
    live_ = true;
    inner_.follow();
  }

 private:
  AudioPull& inner_;
  bool live_ = false;
};

JournalPlayer::JournalPlayer(Host& host, Mode mode, Source source, double startTimeOfDay)
    : HostRelay(host), mode_(mode), source_(std::move(source)), startTimeOfDay_(startTimeOfDay) {}

JournalPlayer::~JournalPlayer() = default;

JournalPlayer::Source JournalPlayer::play(const std::vector<ScriptEvent>& events) {
  return [&events, next = std::size_t{0}](ScriptEvent& e) mutable {
    if (next >= events.size()) return false;
    e = events[next++];
    return true;
  };
}

const ScriptEvent* JournalPlayer::front() {
  while (ahead_.empty() && source_) {
    ScriptEvent e;
    if (!source_(e)) {
      source_ = nullptr;
      break;
    }
    // The start was taken before the run; the end is where the time runs out.
    if (e.kind == ScriptEvent::Kind::Start) continue;
    if (e.kind == ScriptEvent::Kind::End) {
      end_ = e.at;
      source_ = nullptr;
      break;
    }
    ahead_.push_back(std::move(e));
  }
  return ahead_.empty() ? nullptr : &ahead_.front();
}

std::int64_t JournalPlayer::now() {
  if (mode_ == Mode::Seen) return inner().now();
  return replaying_ ? virtual_ : inner().now() - offset_;
}

std::int64_t JournalPlayer::frameMicros() { return unseen() ? 0 : inner().frameMicros(); }

void JournalPlayer::waitUntil(std::int64_t t) {
  if (replaying_)
    if (const ScriptEvent* next = front()) t = std::min(t, std::max(next->at, virtual_));
  if (mode_ == Mode::Seen) return inner().waitUntil(t);
  if (replaying_) {
    virtual_ = std::max(virtual_, t);
    return;
  }
  inner().waitUntil(t + offset_);
}

// Everything the journal holds up to t, in its order. A file result is
// taken by the program's own call for it, and a key behind one waits for
// that call; a result or an end the program has passed by means the run has
// gone another way.
void JournalPlayer::play(std::int64_t t, KeySink& keys) {
  while (const ScriptEvent* e = front()) {
    if (e->at > t) return;
    lastLine_ = e->line;
    switch (e->kind) {
      case ScriptEvent::Kind::File:
      case ScriptEvent::Kind::Ended:
        if (e->at < t) throw JournalMismatch(e->line);
        return;
      case ScriptEvent::Kind::Check:
        if (!screen_ || check_(*screen_) != e->check) throw JournalMismatch(e->line);
        break;
      case ScriptEvent::Kind::Shot:
        if (shot_) shot_(*e);
        break;
      case ScriptEvent::Kind::Key: {
        const std::string key = e->value;
        ahead_.pop_front();
        keys.keyPressed(key);
        continue;
      }
      default: break;
    }
    ahead_.pop_front();
  }
}

void JournalPlayer::pollInput(const Meeting& meeting, KeySink& keys) {
  const std::int64_t t = meeting.at;
  lastMeeting_ = t;
  if (replaying_) {
    if (mode_ == Mode::Unseen) virtual_ = std::max(virtual_, t);
    play(t, keys);
    if (!front() && end_ && t >= *end_) goLive(t);
  }
  if (mode_ == Mode::Unseen && replaying_) {
    // Every quarter second of emulated time, a few thousand a second.
    if (progress_ && ++polls_ % 256 == 0) progress_(t);
    return;
  }
  if (!replaying_ && live_) live_->meeting(t, screen_);
  try {
    const std::int64_t offset = mode_ == Mode::Unseen ? offset_ : 0;
    HostRelay::pollInput({t + offset, meeting.clock + offset}, keys);
  } catch (const ProgramEnd&) {
    closed_ = true;
    throw;
  }
}

void JournalPlayer::goLive(std::int64_t t) {
  const bool wasUnseen = mode_ == Mode::Unseen;
  replaying_ = false;
  if (wasUnseen) {
    offset_ = inner().now() - t;
    if (pull_) pull_->goLive();
    if (machine_) {
      attached_ = true;
      inner().attach(*machine_);
    }
  }
  if (live_) live_->live(t, screen_);
}

void JournalPlayer::present(const Screen& screen) {
  screen_ = &screen;
  if (unseen()) return;
  HostRelay::present(screen);
  if (!replaying_ && live_) live_->shown(lastMeeting_);
}

bool JournalPlayer::startAudio(AudioPull& pull) {
  if (mode_ == Mode::Seen) return HostRelay::startAudio(pull);
  pull_ = std::make_unique<GatedPull>(pull);
  if (!replaying_) pull_->goLive();
  return HostRelay::startAudio(*pull_);
}

void JournalPlayer::attach(Machine& machine) {
  machine_ = &machine;
  if (mode_ == Mode::Unseen && replaying_) return;
  attached_ = true;
  inner().attach(machine);
}

void JournalPlayer::detach(Machine& machine) {
  if (std::exchange(attached_, false)) inner().detach(machine);
  machine_ = nullptr;
}

void JournalPlayer::musicPlayed(std::int64_t at, std::string_view music) {
  if (unseen()) return;
  if (!replaying_ && live_) live_->sounded();
  if (MachineListener* heard = inner().listener()) heard->musicPlayed(at, music);
}

void JournalPlayer::toneStarted(std::int64_t at, int hz, std::int64_t duration) {
  if (unseen()) return;
  if (MachineListener* heard = inner().listener()) heard->toneStarted(at, hz, duration);
}

// Shown even while the journal replays unseen: the user sees the sound as
// the machine taking over has it.
void JournalPlayer::soundOffShown(bool off) {
  if (MachineListener* heard = inner().listener()) heard->soundOffShown(off);
}

void JournalPlayer::key(std::int64_t at, std::string_view key) {
  if (!replaying_ && live_) live_->key(at, key, screen_);
}

void JournalPlayer::file(std::int64_t at, const FileResult& result) {
  if (!replaying_ && live_) live_->file(at, result);
}

// A seen replay never asks the disk, even past the journal's end.
std::optional<FileResult> JournalPlayer::recorded(FileResult::Op op) {
  if (mode_ == Mode::Unseen && !replaying_) return std::nullopt;
  const ScriptEvent* e = front();
  if (!e && end_) {
    // The journal ends before the result it should hold: cut there.
    if (mode_ == Mode::Seen) throw ReplayEnded{};
    goLive(std::max(lastMeeting_, *end_));
    return std::nullopt;
  }
  if (!e || e->kind != ScriptEvent::Kind::File || e->file.op != op) {
    // The line the run left the journal at: the next thing it holds.
    throw JournalMismatch(e ? e->line : lastLine_ + 1);
  }
  FileResult r = std::move(ahead_.front().file);
  lastLine_ = e->line;
  ahead_.pop_front();
  return r;
}

}  // namespace brindell
