#include "platform/host/common/session_host.h"

#include <algorithm>

#include "platform/screen.h"

namespace brindell {

// The sound device's pull, silent while the journal replays and then on the
// emulated clock: the device's moments are the live host's.
class SessionHost::ShiftedPull final : public AudioPull {
 public:
  ShiftedPull(AudioPull& inner, const SessionHost& session) : inner_(inner), session_(session) {}
  void render(float* out, int frames, int sampleRate, std::int64_t hostAt) override {
    if (!live_.load()) {
      std::fill(out, out + std::max(frames, 0), 0.0f);
      return;
    }
    inner_.render(out, frames, sampleRate, hostAt - session_.offset_.load());
  }
  bool idle() const override { return !live_.load() || inner_.idle(); }
  void goLive() { live_ = true; }

 private:
  AudioPull& inner_;
  const SessionHost& session_;
  std::atomic<bool> live_{false};
};

SessionHost::SessionHost(Host& live, ParsedJournal replay, std::unique_ptr<JournalWriter> journal, Hooks hooks)
    : live_(live),
      replayEnd_(replay.end),
      startTimeOfDay_(replay.startTimeOfDay),
      journal_(std::move(journal)),
      hooks_(std::move(hooks)) {
  for (JournalEvent& e : replay.events) {
    if (e.kind == JournalEvent::Kind::Key) keys_.push_back(std::move(e));
    else if (e.kind == JournalEvent::Kind::File) files_.push_back(std::move(e.file));
    replayEnd_ = std::max(replayEnd_, e.at);
  }
}

SessionHost::~SessionHost() = default;

std::int64_t SessionHost::now() { return replaying_ ? virtual_ : live_.now() - offset_.load(); }

void SessionHost::waitUntil(std::int64_t t) {
  if (!replaying_) return live_.waitUntil(t + offset_.load());
  if (!keys_.empty()) t = std::min(t, keys_.front().at);
  virtual_ = std::max(virtual_, t);
}

void SessionHost::pollInput(std::int64_t t, KeySink& sink) {
  lastMeeting_ = t;
  if (replaying_) {
    virtual_ = std::max(virtual_, t);
    while (!keys_.empty() && keys_.front().at <= t) {
      const JournalEvent k = std::move(keys_.front());
      keys_.pop_front();
      delivering_ = k.line;
      sink.keyPressed(k.key);
      delivering_.reset();
    }
    if (!keys_.empty() || t < replayEnd_) return;
    goLive(t);
  }
  if (hooks_.rewind)
    if (auto r = hooks_.rewind(*this)) throw *r;
  live_.pollInput(t + offset_.load(), sink);
}

void SessionHost::goLive(std::int64_t t) {
  offset_ = live_.now() - t;
  replaying_ = false;
  files_.clear();
  if (pull_) pull_->goLive();
}

void SessionHost::present(const Screen& screen) {
  screen_ = &screen;
  if (replaying_) return;
  live_.present(screen);
  if (hooks_.savedShots && journal_)
    for (const std::string& name : hooks_.savedShots()) journal_->shot(lastMeeting_, name);
}

int SessionHost::startAudio(AudioPull& pull) {
  pull_ = std::make_unique<ShiftedPull>(pull, *this);
  if (!replaying_) pull_->goLive();
  return live_.startAudio(*pull_);
}

void SessionHost::musicPlayed(std::int64_t at, std::string_view music) {
  playedSince_ = true;
  if (!replaying_) live_.musicPlayed(at, music);
}

// A key counts as acted on once the screen is not what it was as the key
// came, or a sound has played since: a key the program passes over (or
// answers by drawing the same again) does not.
void SessionHost::settleLastKey() {
  if (!lastKey_) return;
  // Keys replayed long before the end are judged by whether anything was
  // drawn at all, which is quicker than a look at every pixel.
  const bool exact = !beforeKey_.empty();
  const bool drawn = screen_ && (exact ? !std::equal(beforeKey_.begin(), beforeKey_.end(), screen_->pixels().begin(),
                                                     screen_->pixels().end())
                                       : screen_->generation() != generationAtKey_);
  if (drawn || playedSince_) lastActed_ = lastKey_;
}

std::optional<std::size_t> SessionHost::lastActedKeyLine() {
  settleLastKey();
  return lastActed_;
}

void SessionHost::key(std::int64_t at, std::string_view key) {
  settleLastKey();
  if (replaying_) {
    lastKey_ = delivering_;
  } else if (journal_) {
    journal_->key(at, key);
    lastKey_ = journal_->lines().size() - 1;
  }
  playedSince_ = false;
  beforeKey_.clear();
  generationAtKey_ = screen_ ? screen_->generation() : 0;
  if (screen_ && (!replaying_ || keys_.size() < kExactKeys))
    beforeKey_.assign(screen_->pixels().begin(), screen_->pixels().end());
}

void SessionHost::file(std::int64_t at, const FileResult& result) {
  if (!replaying_ && journal_) journal_->file(at, result);
}

std::optional<FileResult> SessionHost::recorded(FileResult::Op op) {
  if (!replaying_) return std::nullopt;
  if (files_.empty() || files_.front().op != op)
    throw JournalMismatch("the journal does not hold what the program asked of the files at that point");
  FileResult r = std::move(files_.front());
  files_.pop_front();
  return r;
}

}  // namespace brindell
