#include "session/history.h"

#include <algorithm>
#include <cctype>

#include "machine/keys.h"

namespace brindell {

namespace {

// Keys a second or more apart are two strokes.
constexpr std::int64_t kStrokePause = 1'000'000;

struct KeyAt {
  std::size_t event;
  bool acted = false;
  KeyRole role = KeyRole::Done;
  std::string label;
};

std::vector<KeyAt> keysOf(const std::vector<ScriptEvent>& events) {
  std::vector<KeyAt> keys;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == ScriptEvent::Kind::Key) {
      keys.push_back({i, false, KeyRole::Done, {}});
    } else if (events[i].kind == ScriptEvent::Kind::Check && !keys.empty()) {
      keys.back().acted = true;
      keys.back().role = events[i].role;
      keys.back().label = events[i].value;
    }
  }
  return keys;
}

std::size_t keyCount(const std::vector<ScriptEvent>& events) {
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(),
                                                [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Key; }));
}

// "P (place light)", "1 (Style 1)": the key by the menu line it was pressed
// at, a name with a number in it as the menu writes it.
std::string describe(const ScriptEvent& key, const KeyAt& at) {
  if (at.role == KeyRole::Stroke) return "a stroke of the outline";
  std::string name = key.value.size() == 1 && key.value[0] > ' ' && key.value[0] < 127
                         ? upperCase(key.value)
                         : std::string(keyName(key.value).value_or("a key"));
  if (at.label.empty()) return name;
  std::string label = at.label;
  if (std::none_of(label.begin(), label.end(), [](unsigned char c) { return std::isdigit(c); }))
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + " (" + label + ")";
}

ScriptEvent endAt(std::int64_t at) { return ScriptEvent{ScriptEvent::Kind::End, at, {}}; }

}  // namespace

std::optional<StepStart> lastStep(const std::vector<ScriptEvent>& events) {
  const std::vector<KeyAt> keys = keysOf(events);
  std::size_t u = keys.size();
  while (u > 0 && !(keys[u - 1].acted && keys[u - 1].role != KeyRole::Move)) --u;
  if (u == 0) return std::nullopt;
  const std::size_t doing = --u;
  if (keys[u].role == KeyRole::Stroke)
    while (u > 0 && keys[u - 1].acted && keys[u - 1].role == KeyRole::Stroke &&
           events[keys[u].event].at - events[keys[u - 1].event].at < kStrokePause)
      --u;
  // The cursor steps that brought it there, and keys that did nothing.
  while (u > 0 && (!keys[u - 1].acted || keys[u - 1].role == KeyRole::Move)) --u;
  return StepStart{keys[u].event, describe(events[keys[doing].event], keys[doing])};
}

std::optional<Journal> beforeTheQuit(Journal journal) {
  auto& events = journal.events;
  const std::vector<KeyAt> keys = keysOf(events);
  if (keys.empty()) return std::nullopt;
  // The Q of a menu's "(Q) Quit" line; from a program that did not say
  // what its keys were, the last Q; else the last key.
  auto quit = std::find_if(keys.rbegin(), keys.rend(), [](const KeyAt& k) { return k.acted && k.label == "Quit"; });
  if (quit == keys.rend())
    quit = std::find_if(keys.rbegin(), keys.rend(),
                        [&](const KeyAt& k) { return upperCase(events[k.event].value) == "Q"; });
  const std::size_t cut = quit != keys.rend() ? quit->event : keys.back().event;
  const std::int64_t at = events[cut].at;
  events.resize(cut);
  events.push_back(endAt(at));
  return journal;
}

Journal beforeTheEnd(Journal journal) {
  if (!journal.ended()) return journal;
  if (auto cut = beforeTheQuit(journal)) return std::move(*cut);
  std::erase_if(journal.events, [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Ended; });
  return journal;
}

std::pair<std::optional<Rewind>, std::string> SessionHistory::undo(const Journal& now, std::int64_t reached) {
  // A key pressed since an undo makes a new history: nothing to redo.
  if (keyCount(now.events) != keysAtRewind_) undone_.clear();
  const auto step = lastStep(now.events);
  if (!step) return {std::nullopt, "nothing to undo"};
  Journal kept = now;
  kept.events.resize(step->event);
  kept.events.push_back(endAt(now.events[step->event].at));
  std::vector<ScriptEvent> taken(now.events.begin() + static_cast<std::ptrdiff_t>(step->event), now.events.end());
  // Redo comes back to where the session had got to.
  taken.push_back(endAt(std::max(reached, taken.back().at)));
  undone_.push_back({step->event, std::move(taken), step->what});
  keysAtRewind_ = keyCount(kept.events);
  return {Rewind{std::move(kept), "Undone: " + step->what}, {}};
}

std::pair<std::optional<Rewind>, std::string> SessionHistory::redo(const Journal& now) {
  if (keyCount(now.events) != keysAtRewind_) undone_.clear();
  if (undone_.empty()) return {std::nullopt, "nothing to redo"};
  Undone u = std::move(undone_.back());
  undone_.pop_back();
  Journal again = now;
  const std::size_t kept = std::min(u.kept, again.events.size());
  // Screenshots taken while the step was undone stay in the journal, at
  // the moment the redo goes back to.
  std::vector<ScriptEvent> shots;
  for (std::size_t i = kept; i < again.events.size(); ++i)
    if (again.events[i].kind == ScriptEvent::Kind::Shot) shots.push_back(again.events[i]);
  again.events.resize(kept);
  const std::int64_t end = u.taken.back().at;
  u.taken.pop_back();
  again.events.insert(again.events.end(), u.taken.begin(), u.taken.end());
  for (ScriptEvent& s : shots) {
    s.at = end;
    again.events.push_back(std::move(s));
  }
  again.events.push_back(endAt(end));
  keysAtRewind_ = keyCount(again.events);
  return {Rewind{std::move(again), "Redone: " + u.what}, {}};
}

}  // namespace brindell
