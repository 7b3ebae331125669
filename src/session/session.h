#pragma once
// The one session loop the window and the page both run: a machine on the
// journal player, the live part recorded into the tree's journal as it
// comes, and undo, redo, a new tree or an opened journal as a new machine
// from another journal, shown whole at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/host.h"
#include "session/journal.h"
#include "session/journal_store.h"

namespace brindell {

class Machine;

struct SessionRequest {
  // Clip: the journal of the next `micros`, once they are recorded (for a
  // video of them).
  enum class Kind { Undo, Redo, NewTree, Open, Clip } kind;
  std::string name;  // Open: the journal's name
  std::string text;  // Open: its text
  std::int64_t micros = 0;
};

// What a host adds to a session.
class SessionFront {
 public:
  virtual ~SessionFront() = default;
  // What the person asks of the session, looked at every live meeting (t).
  virtual std::optional<SessionRequest> request(std::int64_t t) = 0;
  // A line for the person (the window's title, the page's status line).
  virtual void note(const std::string& text) = 0;
  // The screenshots saved since the last call, by name.
  virtual std::vector<std::string> takeSavedShots() = 0;
  // Seconds since midnight now, for a new tree's start.
  virtual double timeOfDayNow() = 0;
  // A replay unseen is at `done` of `total` emulated microseconds: a host
  // whose own events wait on this thread (the page) lets them run, and may
  // say how far it is.
  virtual void replaying(std::int64_t /*done*/, std::int64_t /*total*/) {}
  // A clip asked for is recorded: the tree's journal from its start to the
  // clip's end (its End), the clip starting at emulated moment `from`. It
  // ends sooner than asked when the session turns to another journal first
  // (undo, redo, a new tree, an opened one); the session ending first
  // drops it. One clip at a time: another asked meanwhile is not taken.
  virtual void clipped(const Journal& /*journal*/, std::int64_t /*from*/) {}
};

struct SessionSetup {
  std::filesystem::path folder;  // the program's current folder
  // The program, run on each new machine: its exit status.
  std::function<int(Machine&)> program;
  Journal journal;      // what to go on from (a fresh one for a new tree)
  bool newTree = true;  // false: the store holds this journal already
  std::string note;     // said as the session goes live
  // When `journal` does not replay here: another to go on from (the page's
  // own last tree, when a shared one fails), adding what it says to `note`;
  // nullopt for a new tree.
  std::function<std::optional<Journal>(std::string& note)> otherwise = {};
  // The program's files stay within `folder` (the page keeps no other).
  bool confined = false;
  // Told of each file the program writes (the page copies its layout files).
  MachineListener* files = nullptr;
};

// Runs the program until it ends; its exit status.
int runSession(Host& host, SessionFront& front, JournalStore& store, SessionSetup setup);

// A person's journal read for a continue, cut where it ended; nullopt and
// `why` when it will not do.
std::optional<Journal> journalToContinue(std::string_view text, std::string& why);

}  // namespace brindell
