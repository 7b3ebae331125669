#include "session/session.h"

#include <algorithm>

#include "host/live/screen_text.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "session/history.h"
#include "session/player.h"

namespace brindell {

namespace {

// Thrown out of the program's run to start it again from another journal.
struct RewindTo {
  Rewind rewind;
  std::string opened;  // a journal the person opened, not this tree's own
};

// What a key is, read off the screen it came to: a choice of the menu shown
// is a thing done; a digit the menu does not name moves a cursor, or, in
// the outline editor while it draws, is a piece of a stroke.
KeyRole roleOf(const Screen& screen, std::string_view key, std::string& label) {
  label.clear();
  if (key.size() != 1) return KeyRole::Done;
  if (auto named = menuLabel(screen, upperCase(key))) {
    label = *named;
    return KeyRole::Done;
  }
  if (key[0] < '0' || key[0] > '9') return KeyRole::Done;
  const auto draw = menuLabel(screen, "D");
  return draw && draw->starts_with("Draw mode off") ? KeyRole::Stroke : KeyRole::Move;
}

// The live part of a session: every input written into the tree's journal
// as it comes, with a check of the screen after each key that acted; and
// what the person asks of the session, at each meeting.
class Recorder final : public LiveInputs {
 public:
  Recorder(Journal journal, JournalStore& store, SessionFront& front, SessionHistory& history, Host& host, bool newTree,
           std::string note)
      : journal_(std::move(journal)),
        store_(store),
        front_(front),
        history_(history),
        host_(host),
        newTree_(newTree),
        note_(std::move(note)) {
    std::erase_if(journal_.events, [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::End; });
  }

  // The session so far, up to the moment it reached.
  Journal snapshot() const {
    Journal j = journal_;
    j.events.push_back(ScriptEvent{ScriptEvent::Kind::End, std::max(reached_, j.end()), {}});
    return j;
  }

  void live(std::int64_t t, const Screen*) override {
    reached_ = t;
    // Only now is the tree's journal replaced: one that does not replay
    // leaves what was kept as it was.
    std::vector<std::string> lines = JournalLines::header();
    lines_ = {};
    for (ScriptEvent& e : journal_.events) {
      lines_.add(e, lines);
      e.line = static_cast<int>(lines.size());
    }
    lineCount_ = lines.size();
    store_.replace(std::move(lines), newTree_);
    // A new tree is kept from its first key: a session that ends before one
    // (a start that fails, a window closed at once) leaves nothing.
    unkept_ = newTree_ && std::none_of(journal_.events.begin(), journal_.events.end(),
                                       [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Key; });
    if (!note_.empty()) front_.note(std::exchange(note_, {}));
  }

  void key(std::int64_t at, std::string_view key, const Screen* screen) override {
    const std::uint32_t check = screen ? check_(*screen) : 0;
    settle(at, check);
    ScriptEvent e{ScriptEvent::Kind::Key, at, std::string(key)};
    add(std::move(e));
    pending_ = true;
    checkAtKey_ = check;
    sounded_ = false;
    role_ = screen ? roleOf(*screen, key, label_) : KeyRole::Done;
  }

  void file(std::int64_t at, const FileResult& result) override {
    ScriptEvent e{ScriptEvent::Kind::File, at, {}};
    e.file = result;
    add(std::move(e));
  }

  void sounded() override { sounded_ = true; }

  // A screenshot is of the screen shown last: the one of this meeting, or,
  // taken while the host waited for it, the screen this meeting comes to.
  void shown(std::int64_t t) override { takeShots(t); }

  void meeting(std::int64_t t, const Screen* screen) override {
    reached_ = t;
    takeShots(t);
    if (clip_ && t >= clip_->to) endClip(clip_->to);
    if (auto fault = store_.takeFault()) {
      host_.errorLine("brindell: " + *fault);
      front_.note("not kept on disk: " + *fault);
    }
    while (auto asked = front_.request(t)) answer(*asked, t, screen);
  }

  // The host closed the session at its last meeting.
  void closed(std::int64_t t, const Screen* screen) {
    if (screen) settle(t, check_(*screen));
    add(ScriptEvent{ScriptEvent::Kind::End, t, {}});
  }
  // The clip being recorded, if any, ends at `to` (at the latest now).
  void endClip(std::optional<std::int64_t> to = std::nullopt) {
    if (!clip_) return;
    const Clip clip = *std::exchange(clip_, std::nullopt);
    const std::int64_t end = std::min(to.value_or(reached_), clip.to);
    Journal j;
    j.startTimeOfDay = journal_.startTimeOfDay;
    for (const ScriptEvent& e : journal_.events)
      if (e.at <= end) j.events.push_back(e);
    j.events.push_back(ScriptEvent{ScriptEvent::Kind::End, end, {}});
    front_.clipped(j, clip.from);
  }

  // The program ended of itself.
  void ended(std::int64_t at, int status) {
    ScriptEvent e{ScriptEvent::Kind::Ended, at, {}};
    e.status = status;
    add(std::move(e));
  }

 private:
  // The key before acted if the screen is not what it was as the key came,
  // or a sound has played since: then the journal says so, with the check.
  void settle(std::int64_t at, std::uint32_t check) {
    if (!pending_) return;
    pending_ = false;
    if (check == checkAtKey_ && !sounded_) return;
    ScriptEvent e{ScriptEvent::Kind::Check, at, label_};
    e.check = check;
    e.role = role_;
    add(std::move(e));
  }

  void takeShots(std::int64_t t) {
    for (std::string& name : front_.takeSavedShots()) add(ScriptEvent{ScriptEvent::Kind::Shot, t, std::move(name)});
  }

  void add(ScriptEvent e) {
    if (e.at > kLongestScriptMs * 1000) {
      // As far as a journal reaches: what follows could not be read back.
      if (!tooLong_) front_.note("not kept on disk from here: the session has run for a year");
      tooLong_ = true;
      return;
    }
    std::vector<std::string> lines;
    lines_.add(e, lines);
    lineCount_ += lines.size();
    e.line = static_cast<int>(lineCount_);
    if (unkept_ && e.kind != ScriptEvent::Kind::Key) {
      held_.insert(held_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    } else {
      if (unkept_)
        lines.insert(lines.begin(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
      unkept_ = false;
      held_.clear();
      store_.append(std::move(lines));
    }
    if (e.kind != ScriptEvent::Kind::End) journal_.events.push_back(std::move(e));
  }

  void answer(const SessionRequest& asked, std::int64_t t, const Screen* screen) {
    switch (asked.kind) {
      case SessionRequest::Kind::Undo:
      case SessionRequest::Kind::Redo: {
        if (screen) settle(t, check_(*screen));
        auto [rewind, none] =
            asked.kind == SessionRequest::Kind::Undo ? history_.undo(journal_, t) : history_.redo(journal_);
        if (rewind) throw RewindTo{std::move(*rewind), {}};
        front_.note(none);
        return;
      }
      case SessionRequest::Kind::Clip:
        if (!clip_) clip_ = Clip{t, t + asked.micros};
        return;
      case SessionRequest::Kind::NewTree:
        throw RewindTo{Rewind{freshJournal(front_.timeOfDayNow()), "A new tree", true}, {}};
      case SessionRequest::Kind::Open: {
        const std::string name = printable(asked.name);
        std::string why;
        auto opened = journalToContinue(asked.text, why);
        if (!opened) {
          front_.note(name + " is not a journal of a tree (" + why + "): nothing was opened");
          return;
        }
        throw RewindTo{Rewind{std::move(*opened), "Continuing " + name, true}, name};
      }
    }
  }

  struct Clip {
    std::int64_t from, to;
  };

  Journal journal_;
  JournalStore& store_;
  SessionFront& front_;
  SessionHistory& history_;
  Host& host_;
  bool newTree_;
  std::string note_;
  ScreenCheck check_;
  JournalLines lines_;
  std::size_t lineCount_ = 0;
  std::int64_t reached_ = 0;
  bool pending_ = false;  // the last key, not yet judged
  bool tooLong_ = false;
  bool unkept_ = false;            // a new tree without a key yet
  std::vector<std::string> held_;  // its lines until then
  std::uint32_t checkAtKey_ = 0;
  bool sounded_ = false;
  KeyRole role_ = KeyRole::Done;
  std::string label_;
  std::optional<Clip> clip_;  // being recorded
};

}  // namespace

std::optional<Journal> journalToContinue(std::string_view text, std::string& why) {
  JournalFault fault;
  auto journal = readJournal(text, fault);
  if (!journal) {
    why = fault.text();
    return std::nullopt;
  }
  return beforeTheEnd(std::move(*journal));
}

int runSession(Host& host, SessionFront& front, JournalStore& store, SessionSetup setup) {
  SessionHistory history;
  Journal journal = std::move(setup.journal);
  bool newTree = setup.newTree;
  std::string note = std::move(setup.note);
  if (journal.cut) note += (note.empty() ? "" : "; ") + std::string("its last line was cut short and is left out");
  // While an opened journal replays: the tree it would replace, to go back
  // to should it not replay here.
  std::optional<Journal> before;
  std::string opened;
  bool fromSetup = true;  // the journal replaying is the one the host gave
  for (;;) {
    Recorder recorder(journal, store, front, history, host, newTree, note);
    JournalPlayer player(host, JournalPlayer::Mode::Unseen, JournalPlayer::play(journal.events),
                         journal.startTimeOfDay);
    player.liveTo(&recorder);
    player.onProgress([&front, total = journal.end()](std::int64_t t) { front.replaying(t, total); });
    try {
      Machine machine(player, setup.folder);
      if (setup.confined) machine.confine(setup.folder);
      machine.setInputs(&player);
      if (setup.files) machine.listen(*setup.files);
      const int status = setup.program(machine);
      if (player.replaying() && status == 0) {
        // The program ended within the journal: it goes on from before.
        auto again = beforeTheQuit(journal);
        if (!again) return status;
        journal = std::move(*again);
        note = "continued from before its end";
        continue;
      }
      if (player.closedByHost()) recorder.closed(player.lastMeeting(), &machine.screen());
      else recorder.ended(machine.elapsed(), status);
      return status;
    } catch (RewindTo& to) {
      recorder.endClip();
      fromSetup = false;
      before.reset();
      if (!to.opened.empty()) before = recorder.snapshot();
      opened = to.opened;
      if (to.rewind.newTree) history = {};
      journal = std::move(to.rewind.journal);
      note = std::move(to.rewind.note);
      newTree = to.rewind.newTree;
    } catch (const JournalMismatch& mismatch) {
      if (before) {
        note = opened + " does not replay (" + std::string(mismatch.what()) + "): your tree is as it was";
        journal = std::move(*before);
        before.reset();
        newTree = false;
      } else {
        note = std::string("could not continue: ") + mismatch.what();
        auto other = fromSetup && setup.otherwise ? setup.otherwise(note) : std::nullopt;
        newTree = !other;
        journal = other ? std::move(*other) : freshJournal(front.timeOfDayNow());
        history = {};
      }
    }
  }
}

}  // namespace brindell
