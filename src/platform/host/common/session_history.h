#pragma once
// What a window session has been, for undo and redo: the journal's lines,
// and the parts undo took back. Undo starts the program again from the
// journal without its last key that did something; redo puts back what undo
// took, while no other key has come since.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/common/session_host.h"

namespace brindell {

// A journal's lines read back for a replay; nullopt, and `why`, when they
// are not a whole journal.
std::optional<ParsedJournal> parseJournal(const std::vector<std::string>& lines, std::string& why);
// The first lines of a new session's journal.
std::vector<std::string> freshJournal(double startTimeOfDay);

struct SessionHistory {
  std::vector<std::string> lines;
  // What each undo took, newest last: how many lines it kept, and the rest.
  std::vector<std::pair<std::size_t, std::vector<std::string>>> undone;
  std::size_t undoneAt = 0;  // the journal's keys when undo or redo last changed it

  // An undo (step < 0) or a redo: the journal to go on from and the title's
  // note, or no lines and a note when there is nothing to take or put back.
  Rewind step(SessionHost& session, int step);
};

}  // namespace brindell
