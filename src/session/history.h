#pragma once
// Undo and redo by what a person did. The journal says which keys acted
// and what each was (a thing done, a cursor step, a piece of an outline
// stroke); one undo takes back the last thing done with the cursor steps
// that brought it there and any since, or the last stroke (drawing keys in
// a row, none a second or more after the one before). Cursor steps alone
// are never a step. Redo puts back what undo took while no key has come
// since.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/journal.h"

namespace brindell {

// The journal to go on from, and what the title says of it.
struct Rewind {
  Journal journal;
  std::string note;
  bool newTree = false;
};

// Where the last thing done begins among the events, and its note
// ("P (place light)"); none when there is nothing to take back.
struct StepStart {
  std::size_t event;
  std::string what;
};
std::optional<StepStart> lastStep(const std::vector<ScriptEvent>& events);

// A journal whose program ended (Q, then the closing screen) goes on from
// the moment before the quitting key; any other is as it is.
Journal beforeTheEnd(Journal journal);
// The journal cut at the moment before its quitting key; none without keys.
std::optional<Journal> beforeTheQuit(Journal journal);

class SessionHistory {
 public:
  // `events`: the session so far, without its End; `reached`: its moment.
  // The journal without (undo) or with again (redo) a step, or the note
  // that says there is none.
  std::pair<std::optional<Rewind>, std::string> undo(const Journal& now, std::int64_t reached);
  std::pair<std::optional<Rewind>, std::string> redo(const Journal& now);

 private:
  struct Undone {
    std::size_t kept;                // events kept
    std::vector<ScriptEvent> taken;  // the rest, End included
    std::string what;
  };
  std::vector<Undone> undone_;
  std::size_t keysAtRewind_ = 0;  // the journal's keys when undo or redo last changed it
};

}  // namespace brindell
