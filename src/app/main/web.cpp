// Brindell in a web page. The page puts the data file in /data and the
// browser's stored layout files in /layouts before this runs. Each session
// is written down as a journal, line by line, into the page's storage; the
// page offers the newest (or one named by ?tree=URL) to go on from, and
// undo, redo, a new tree or a journal opened from the disk start the
// program again from another journal, replayed in a moment.
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/brindell.h"
#include "platform/host/common/journal.h"
#include "platform/host/common/session_history.h"
#include "platform/host/common/session_host.h"
#include "platform/host/web/web_host.h"
#include "platform/program_end.h"

// What the page asks of the session, and the journals it hands over; each
// string is the page's malloc, freed here.
// clang-format off
EM_JS(int, web_next_request, (char** name, char** text, char** why), {
  const r = Module.page.nextRequest();
  if (!r) return 0;
  const put = (s, at) => {
    const bytes = new TextEncoder().encode(s || "");
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAPU8[p + bytes.length] = 0;
    HEAPU32[at >> 2] = p;
  };
  put(r.name, name);
  put(r.text, text);
  put(r.why, why);
  return r.kind;
});
// A journal begins in the page's storage: a record of its own (fresh), or
// the current one written again (an undo, a redo).
EM_JS(void, web_journal_begin, (int fresh), { Module.page.journalBegin(fresh !== 0); });
EM_JS(void, web_journal_line, (const char* text, int size), {
  Module.page.journalLine(UTF8ToString(text, size));
});
EM_JS(void, web_ended, (int status), { Module.page.ended(status); });
// clang-format on

namespace {

using namespace brindell;

// The kinds of the page's requests, as brindell-page.js numbers them.
enum Kind { kUndo = 1, kRedo = 2, kNewTree = 3, kOpen = 4, kOffered = 5 };

struct Request {
  int kind;
  std::string name, text, why;
};

std::optional<Request> nextRequest() {
  char* name = nullptr;
  char* text = nullptr;
  char* why = nullptr;
  const int kind = web_next_request(&name, &text, &why);
  if (kind == 0) return std::nullopt;
  Request r{kind, name ? name : "", text ? text : "", why ? why : ""};
  std::free(name);
  std::free(text);
  std::free(why);
  return r;
}

// A journal's text as its lines, or nullopt and `why` when it is not one
// that replays: nothing of it is taken then.
std::optional<std::vector<std::string>> journalLines(std::string_view text, std::string& why) {
  if (const auto fault = journalFault(text)) {
    why = *fault;
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  if (!parseJournal(lines, why)) return std::nullopt;
  return lines;
}

std::string sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

int main() {
  int status = 0;
  try {
    WebHost host;
    SessionHistory history;
    std::string note;
    // The page offers what to go on from: the tree of ?tree=URL, then the
    // newest journal it keeps. One that is not a journal is passed over.
    while (auto offer = nextRequest()) {
      if (offer->kind != kOffered) continue;
      std::string why = offer->why;
      std::optional<std::vector<std::string>> lines;
      if (why.empty()) lines = journalLines(offer->text, why);
      if (!lines) {
        note += "Could not open " + offer->name + ": " + why + ". ";
        continue;
      }
      history.lines = std::move(*lines);
      note += "Continuing " + offer->name + ".";
      break;
    }
    if (history.lines.empty()) history.lines = freshJournal(host.startTimeOfDay());

    bool fresh = true;  // the next journal is a record of its own
    // While an opened journal replays: the session it replaced, to go back
    // to should the journal not replay after all.
    std::optional<SessionHistory> before;
    std::string opened;
    for (;;) {
      std::string why;
      std::optional<ParsedJournal> replay = parseJournal(history.lines, why);
      if (!replay) {  // only an undo's or a redo's own journal could come here
        history.lines = freshJournal(WebHost::timeOfDayNow());
        replay = parseJournal(history.lines, why);
      }
      web_journal_begin(std::exchange(fresh, false) ? 1 : 0);
      auto journal = JournalWriter::toSink(
          [](const std::string& line) { web_journal_line(line.data(), static_cast<int>(line.size())); }, history.lines);
      SessionHost::Hooks hooks;
      hooks.rewind = [&](SessionHost& session) -> std::optional<Rewind> {
        before.reset();  // live: the journal replayed whole
        host.setMoment(session.lastMeeting());
        if (!host.news()) return std::nullopt;
        while (auto r = nextRequest()) {
          switch (r->kind) {
            case kUndo:
            case kRedo: {
              Rewind back = history.step(session, r->kind == kUndo ? -1 : 1);
              if (!back.lines.empty()) return back;
              host.note(sentence(back.note) + ".");
              break;
            }
            case kNewTree:
              history = {};
              fresh = true;
              return Rewind{freshJournal(WebHost::timeOfDayNow()), "A new tree."};
            case kOpen: {
              std::string fault;
              auto lines = journalLines(r->text, fault);
              if (!lines) {
                host.note(r->name + " is not a journal of a tree (" + fault + "): nothing was opened.");
                break;
              }
              before = history;
              before->lines = session.journal()->lines();
              opened = r->name;
              history = {};
              fresh = true;
              return Rewind{std::move(*lines), "Continuing " + r->name + "."};
            }
            default: break;
          }
        }
        return std::nullopt;
      };
      // The page's screenshots go into the journal as the window's do.
      hooks.savedShots = [&host] { return host.takeSavedShots(); };
      SessionHost session(host, std::move(*replay), std::move(journal), hooks);
      host.newSession();
      if (!note.empty()) host.note(std::exchange(note, {}));
      try {
        Machine machine(session, "/layouts");
        machine.setInputs(&session);
        status = brindellMain(machine, "/data");
        if (JournalWriter* j = session.journal()) j->reached(session.lastMeeting());
        break;
      } catch (const Rewind& rewind) {
        history.lines = rewind.lines;
        note = rewind.note;
      } catch (const JournalMismatch& mismatch) {
        if (before) {
          // An opened journal that does not replay here: back to the tree
          // as it was, written again into this record.
          note = opened + " does not replay (" + mismatch.what() + "): your tree is as it was.";
          history = std::move(*before);
          before.reset();
        } else {
          note = std::string("Could not continue: ") + mismatch.what() + ". A new tree.";
          history = {};
          history.lines = freshJournal(WebHost::timeOfDayNow());
        }
      }
    }
  } catch (const ProgramEnd& end) { status = end.status; }
  web_ended(status);
  return status;
}
