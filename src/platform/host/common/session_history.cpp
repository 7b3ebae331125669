#include "platform/host/common/session_history.h"

#include <algorithm>
#include <cctype>

#include "platform/host/common/journal.h"
#include "platform/host/common/screen_text.h"
#include "platform/host/common/script.h"
#include "platform/keys.h"

namespace brindell {

namespace {

// How the title names a key that was taken back: "P (place light)".
std::string describeKey(const std::string& line, const Screen* screen) {
  std::string key = line;
  if (line.size() == 3 && line.front() == '"') key = std::string(1, line[1]);
  else if (line.size() == 4 && line.front() == '"') key = std::string(1, line[2]);  // an escaped quote
  else if (line.size() > 2 && line.front() == '<') key = line.substr(1, line.size() - 2);
  key = upperCase(key);
  if (screen && key.size() == 1)
    if (auto label = menuLabel(*screen, key)) {
      for (char& c : *label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return key + " (" + *label + ")";
    }
  return key;
}

bool isKeyLine(const std::string& line) { return line.starts_with("\"") || line.starts_with("<"); }

// Keys, not screenshots or moments: a screenshot after an undo keeps the redo.
std::size_t keyCount(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), isKeyLine));
}

}  // namespace

Rewind SessionHistory::step(SessionHost& session, int step) {
  const std::vector<std::string>& now = session.journal()->lines();
  // A key pressed since an undo makes a new history: nothing to redo.
  if (keyCount(now) != undoneAt) undone.clear();
  if (step < 0) {
    const auto key = session.lastActedKeyLine();
    if (!key || *key >= now.size()) return Rewind{{}, "nothing to undo"};
    std::vector<std::string> kept(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(*key));
    std::vector<std::string> taken(now.begin() + static_cast<std::ptrdiff_t>(*key), now.end());
    // Redo comes back to where the session had got to.
    taken.push_back(atLine(session.lastMeeting()));
    const std::string note = "Undone: " + describeKey(now[*key], session.screen());
    undone.push_back({kept.size(), std::move(taken)});
    undoneAt = keyCount(kept);
    return Rewind{std::move(kept), note};
  }
  if (undone.empty()) return Rewind{{}, "nothing to redo"};
  // The journal as it was before that undo: what it kept, then what it took.
  // What came after the undo without a key (screenshots, time) goes.
  const auto [keptLines, back] = std::move(undone.back());
  undone.pop_back();
  std::vector<std::string> again(now.begin(),
                                 now.begin() + static_cast<std::ptrdiff_t>(std::min(keptLines, now.size())));
  again.insert(again.end(), back.begin(), back.end());
  const auto key = std::find_if(back.begin(), back.end(), isKeyLine);
  const std::string note = "Redone: " + (key != back.end() ? describeKey(*key, nullptr) : std::string("the last step"));
  undoneAt = keyCount(again);
  return Rewind{std::move(again), note};
}

// The journal in `lines`, read back; nullopt and `why` when it is not one
// that replays.
std::optional<ParsedJournal> parseJournal(const std::vector<std::string>& lines, std::string& why) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  if (const auto fault = journalFault(text)) {
    why = *fault;
    return std::nullopt;
  }
  ParsedJournal parsed;
  ScriptReader reader(text);
  for (ScriptEvent e; reader.next(e);) {
    switch (e.kind) {
      case ScriptEvent::Kind::Start: parsed.startTimeOfDay = e.timeOfDay; break;
      case ScriptEvent::Kind::Key:
        parsed.events.push_back({JournalEvent::Kind::Key, e.at, 0, std::move(e.value), {}});
        break;
      case ScriptEvent::Kind::File:
        parsed.events.push_back({JournalEvent::Kind::File, e.at, 0, {}, std::move(e.file)});
        break;
      case ScriptEvent::Kind::Shot: break;
      case ScriptEvent::Kind::End: parsed.end = e.at; break;
    }
  }
  if (const auto& error = reader.error()) {
    why = "line " + std::to_string(error->line) + ": " + error->message;
    return std::nullopt;
  }
  // Each key's line, for undo: a key line is a quoted key or a named one.
  auto event = parsed.events.begin();
  for (std::size_t i = 0; i < lines.size() && event != parsed.events.end(); ++i) {
    while (event != parsed.events.end() && event->kind != JournalEvent::Kind::Key) ++event;
    if (event == parsed.events.end()) break;
    if (isKeyLine(lines[i])) (event++)->line = i;
  }
  return parsed;
}

std::vector<std::string> freshJournal(double startTimeOfDay) {
  return {std::string(kJournalHeader), "gap 0", startLine(startTimeOfDay)};
}

}  // namespace brindell
