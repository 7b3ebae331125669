#pragma once
// A session as the window runs it, on the headless host: the engine's own
// loop with a journal kept in memory and a front whose requests (undo,
// redo) come at given moments. For the tests and the journal bench.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "session/journal.h"
#include "session/journal_store.h"
#include "session/session.h"

namespace brindell::testing {

// The program as the window runs it, its data file in its folder.
inline std::function<int(Machine&)> theProgram() {
  return [](Machine& m) { return brindellMain(m, {}); };
}

class MemoryJournal final : public JournalStore {
 public:
  void replace(std::vector<std::string> lines, bool) override { lines_ = std::move(lines); }
  void append(std::vector<std::string> lines) override { lines_.insert(lines_.end(), lines.begin(), lines.end()); }
  std::optional<std::string> takeFault() override { return std::nullopt; }
  std::string text() const {
    std::string out;
    for (const std::string& l : lines_) out += l + "\n";
    return out;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

class ScriptedFront final : public SessionFront {
 public:
  // Requests come by the live host's clock, as a person's keys do.
  explicit ScriptedFront(Host* clock = nullptr) : clock_(clock) {}
  // Asks for `kind` at the first live meeting at or after `at`.
  void ask(std::int64_t at, SessionRequest::Kind kind) { asks_.push_back({at, {kind, {}, {}}}); }
  void askOpen(std::int64_t at, std::string name, std::string text) {
    asks_.push_back({at, {SessionRequest::Kind::Open, std::move(name), std::move(text)}});
  }
  void askClip(std::int64_t at, std::int64_t micros) {
    asks_.push_back({at, {SessionRequest::Kind::Clip, {}, {}, micros}});
  }
  std::optional<SessionRequest> request(std::int64_t t) override {
    if (asks_.empty() || asks_.front().first > (clock_ ? clock_->now() : t)) return std::nullopt;
    SessionRequest r = std::move(asks_.front().second);
    asks_.pop_front();
    return r;
  }
  void note(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> takeSavedShots() override { return std::exchange(shots, {}); }
  double timeOfDayNow() override { return 12 * 3600.0; }
  void clipped(const Journal& journal, std::int64_t from) override { clips.push_back({journal, from}); }

  struct Clip {
    Journal journal;
    std::int64_t from;
  };
  std::vector<Clip> clips;
  std::vector<std::string> notes;
  std::vector<std::string> shots;  // "saved" at the next meeting

 private:
  Host* clock_;
  std::deque<std::pair<std::int64_t, SessionRequest>> asks_;
};

// Runs a session until the host's keys run out (or the program ends);
// its status, or -1 when the run was stopped.
inline int runUntilStopped(HeadlessHost& host, SessionFront& front, JournalStore& store, SessionSetup setup) {
  try {
    return runSession(host, front, store, std::move(setup));
  } catch (const RunStopped&) { return -1; }
}

}  // namespace brindell::testing
