// Brindell in a window, with sound when the computer has it. Each session
// is written down as a journal; --continue goes on from one, and undo and
// redo start the program again from the journal without (or with again)
// its last keys, replayed in a moment on the virtual clock.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/brindell.h"
#include "app/command_line.h"
#include "platform/host/common/host_clock.h"
#include "platform/host/common/journal.h"
#include "platform/host/common/places.h"
#include "platform/host/common/screen_text.h"
#include "platform/host/common/script.h"
#include "platform/host/common/session_host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/keys.h"
#include "platform/program_end.h"

namespace {

namespace fs = std::filesystem;
using namespace brindell;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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

// What the session has been, for undo and redo: the journal's lines, and
// the parts undo took back, newest last.
struct History {
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> undone;
  std::size_t undoneAt = 0;  // the journal's length when undo last took a part

  Rewind step(SessionHost& session, int step) {
    const std::vector<std::string>& now = session.journal()->lines();
    // A key pressed since an undo makes a new history: nothing to redo.
    if (now.size() != undoneAt) undone.clear();
    if (step < 0) {
      const auto key = session.lastActedKeyLine();
      if (!key || *key >= now.size()) return Rewind{{}, "nothing to undo"};
      std::vector<std::string> kept(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(*key));
      std::vector<std::string> taken(now.begin() + static_cast<std::ptrdiff_t>(*key), now.end());
      // Redo comes back to where the session had got to.
      taken.push_back("at " + std::to_string(session.lastMeeting() / 1000));
      const std::string note = "Undone: " + describeKey(now[*key], session.screen());
      undone.push_back(std::move(taken));
      undoneAt = kept.size();
      return Rewind{std::move(kept), note};
    }
    if (undone.empty()) return Rewind{{}, "nothing to redo"};
    std::vector<std::string> again = now;
    const std::vector<std::string> back = std::move(undone.back());
    undone.pop_back();
    again.insert(again.end(), back.begin(), back.end());
    const auto key = std::find_if(back.begin(), back.end(),
                                  [](const std::string& l) { return l.starts_with("\"") || l.starts_with("<"); });
    const std::string note =
        "Redone: " + (key != back.end() ? describeKey(*key, nullptr) : std::string("the last step"));
    undoneAt = again.size();
    return Rewind{std::move(again), note};
  }
};

// The journal in `lines`, read back; nullopt and `why` when it is not one
// that replays.
std::optional<ParsedJournal> parse(const std::vector<std::string>& lines, std::string& why) {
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
    if (lines[i].starts_with("\"") || lines[i].starts_with("<")) (event++)->line = i;
  }
  return parsed;
}

std::vector<std::string> freshJournal(double startTimeOfDay) {
  return {std::string(kJournalHeader), "gap 0", startLine(startTimeOfDay)};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 0 ? fs::path(argv[0]).filename().string() : "brindell";
  const std::vector<std::string> args(argv + (argc > 0), argv + argc);
  if (auto answer = answerCommandLine(name, args)) {
    (answer->status == 0 ? std::cout : std::cerr) << answer->text;
    return answer->status;
  }
  std::error_code ec;
  const Environment env = processEnvironment();
  const Places places = findPlaces(fs::current_path(ec), executableFolder(), BRINDELL_DATA_FROM_BIN, env);
  const fs::path journals = journalFolder(env);
  SdlHost host;

  History history;
  std::string note;
  if (const auto from = continueFrom(args)) {
    const std::optional<fs::path> file = from->empty() ? newestJournal(journals) : std::optional<fs::path>(*from);
    if (file) {
      std::ifstream in(*file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      history.lines = linesOf(text.str());
      std::string why;
      if (!in && !fs::exists(*file)) why = "no such journal";
      if (why.empty()) parse(history.lines, why);
      if (!why.empty()) {
        note = "could not continue " + file->filename().string() + ": " + why;
        std::cerr << "brindell: " << note << "\n";
        history.lines.clear();
      }
    }
  }
  if (history.lines.empty()) history.lines = freshJournal(host.startTimeOfDay());

  std::unique_ptr<JournalWriter> journal;
  int status = 0;
  for (;;) {
    std::string why;
    std::optional<ParsedJournal> replay = parse(history.lines, why);
    if (!replay) {  // only an undo's or a redo's own journal could come here
      history.lines = freshJournal(host.startTimeOfDay());
      replay = parse(history.lines, why);
    }
    journal = journal ? JournalWriter::rewrite(std::move(journal), history.lines)
                      : JournalWriter::open(journals, localTime(std::time(nullptr)), history.lines);
    SessionHost::Hooks hooks;
    hooks.rewind = [&host, &history](SessionHost& session) -> std::optional<Rewind> {
      for (int step : host.takeHistorySteps()) {
        Rewind r = history.step(session, step);
        if (!r.lines.empty()) return r;
        host.noteInTitle(r.note);
      }
      return std::nullopt;
    };
    hooks.savedShots = [&host] { return host.takeSavedShots(); };
    SessionHost session(host, std::move(*replay), std::move(journal), hooks);
    if (!note.empty()) host.noteInTitle(std::exchange(note, {}));
    try {
      Machine machine(session, places.folder);
      machine.setInputs(&session);
      status = brindellMain(machine, places.data.value_or(fs::path()));
      journal = session.releaseJournal();
      if (journal) journal->reached(session.lastMeeting());
      break;
    } catch (const Rewind& rewind) {
      history.lines = rewind.lines;
      note = rewind.note;
      journal = session.releaseJournal();
    } catch (const JournalMismatch& mismatch) {
      note = std::string("could not continue: ") + mismatch.what();
      history.lines = freshJournal(host.startTimeOfDay());
      journal = session.releaseJournal();
    } catch (const ProgramEnd& end) {  // e.g. no display to open a window on
      status = end.status;
      break;
    }
  }
  if (status != 0) host.showFailure();
  return status;
}
