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
#include "platform/host/common/session_history.h"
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

  SessionHistory history;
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
      if (why.empty()) parseJournal(history.lines, why);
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
    std::optional<ParsedJournal> replay = parseJournal(history.lines, why);
    if (!replay) {  // only an undo's or a redo's own journal could come here
      history.lines = freshJournal(host.startTimeOfDay());
      replay = parseJournal(history.lines, why);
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
  // A session that never got going (no window, no key) leaves no journal.
  if (journal && journal->holdsNothing()) {
    const fs::path empty = journal->path();
    journal.reset();
    fs::remove(empty, ec);
  }
  if (status != 0) host.showFailure();
  return status;
}
