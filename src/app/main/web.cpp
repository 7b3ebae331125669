// Brindell in a web page. The page puts the data file in /data and the
// browser's stored layout files in /layouts before this runs, and stores
// each layout file the program writes. Each tree is kept as a journal,
// line by line, in the page's storage; the page offers
// the newest (or one named by ?tree=URL) to go on from, and undo, redo, a
// new tree or a journal opened from the disk start the program again from
// another journal, replayed in a moment.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/brindell.h"
#include "host/page/page_facts.h"
#include "host/page/web_host.h"
#include "machine/program_end.h"
#include "session/journal.h"
#include "session/journal_store.h"
#include "session/session.h"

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
// A journal begins in the page's storage: a record of its own (a new
// tree), or the current one written again (an undo, a redo).
EM_JS(void, web_journal_begin, (int fresh), { Module.page.journalBegin(fresh !== 0); });
EM_JS(void, web_journal_line, (const char* text, int size), {
  Module.page.journalLine(UTF8ToString(text, size));
});
EM_JS(void, web_ended, (int status), { Module.page.ended(status); });
// A layout file the program has written, for the page to keep.
EM_JS(void, web_layout_written, (const char* name), { Module.page.layoutChanged(UTF8ToString(name)); });
// clang-format on

// The last line of a journal the page downloads: the moment `at` the
// session has reached, so that it replays to the screen as it is. The
// page's downloads have always given the moment's microseconds, none too.
extern "C" EMSCRIPTEN_KEEPALIVE int brindell_journal_end(double at, char* out, int size) {
  const auto micros = static_cast<std::int64_t>(std::max(0.0, at));
  std::string line = brindell::atLine(micros);
  if (micros % 1000 == 0) line += ".000";
  if (size <= 0 || line.size() >= static_cast<std::size_t>(size)) return 0;
  std::memcpy(out, line.c_str(), line.size() + 1);
  return static_cast<int>(line.size());
}

namespace {

using namespace brindell;

struct Request {
  PageRequest kind;
  std::string name, text, why;
};

std::optional<Request> nextRequest() {
  char* name = nullptr;
  char* text = nullptr;
  char* why = nullptr;
  const int kind = web_next_request(&name, &text, &why);
  if (kind == 0) return std::nullopt;
  Request r{static_cast<PageRequest>(kind), name ? name : "", text ? text : "", why ? why : ""};
  std::free(name);
  std::free(text);
  std::free(why);
  return r;
}

// The page's status line speaks in sentences; one that begins with a file's
// name keeps the name as it is.
std::string sentence(std::string text) {
  const std::string_view first = std::string_view(text).substr(0, text.find(' '));
  if (!text.empty() && first.find('.') == std::string_view::npos)
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// The page offers what to go on from: the tree of ?tree=URL, then the
// newest journal it keeps. One that is not a journal is passed over, said
// in `said`; nullopt for a new tree.
std::optional<Journal> nextOffered(std::string& said) {
  while (auto offer = nextRequest()) {
    if (offer->kind != PageRequest::Offered) continue;
    std::string why = offer->why;
    std::optional<Journal> journal;
    if (why.empty()) journal = journalToContinue(offer->text, why);
    if (!journal) {
      said += sentence("could not open " + printable(offer->name) + ": " + why) + " ";
      continue;
    }
    said += "Continuing " + printable(offer->name);
    return journal;
  }
  return std::nullopt;
}

class PageFront final : public SessionFront {
 public:
  explicit PageFront(WebHost& host) : host_(host) {}
  std::optional<SessionRequest> request(std::int64_t t) override {
    host_.setMoment(t);
    if (!host_.news()) return std::nullopt;
    while (auto r = nextRequest()) {
      switch (r->kind) {
        case PageRequest::Undo: return SessionRequest{SessionRequest::Kind::Undo, {}, {}};
        case PageRequest::Redo: return SessionRequest{SessionRequest::Kind::Redo, {}, {}};
        case PageRequest::NewTree: return SessionRequest{SessionRequest::Kind::NewTree, {}, {}};
        case PageRequest::Open: return SessionRequest{SessionRequest::Kind::Open, r->name, r->text};
        case PageRequest::Offered: break;
      }
    }
    return std::nullopt;
  }
  void note(const std::string& text) override { host_.note(sentence(text)); }
  std::vector<std::string> takeSavedShots() override { return host_.takeSavedShots(); }
  double timeOfDayNow() override { return WebHost::timeOfDayNow(); }
  // A long journal replays without freezing the page, and says how far it
  // is once it has taken a moment. Each giving way unwinds the program's
  // stack, so a replay does it less often than the live program: a tenth
  // of a second held is not felt.
  void replaying(std::int64_t done, std::int64_t total) override {
    host_.keepPageAlive(100);
    const double now = emscripten_get_now();
    if (done < lastDone_ || now - lastCall_ > 1000) began_ = now;  // another replay
    lastDone_ = done;
    lastCall_ = now;
    if (now - began_ < 500 || now - said_ < 250 || total <= 0) return;
    said_ = now;
    const auto percent = static_cast<int>(std::min<std::int64_t>(99, done * 100 / total));
    host_.note("Replaying the tree: " + std::to_string(percent) + " %");
  }

 private:
  WebHost& host_;
  double began_ = 0, said_ = 0, lastCall_ = 0;
  std::int64_t lastDone_ = 0;
};

// The layout files the program writes go to the page's storage too.
class PageLayouts final : public MachineListener {
 public:
  void fileWritten(const std::filesystem::path& file) override {
    if (file.parent_path() == std::filesystem::path(kPageLayoutsFolder)) web_layout_written(file.filename().c_str());
  }
};

}  // namespace

int main() {
  int status = 0;
  try {
    WebHost host;
    SessionSetup setup{std::filesystem::path(kPageLayoutsFolder),
                       [](Machine& m) { return brindellMain(m, std::filesystem::path(kPageDataFolder)); },
                       freshJournal(host.startTimeOfDay()),
                       true,
                       {}};
    std::string said;
    if (auto journal = nextOffered(said)) {
      setup.journal = std::move(*journal);
      setup.newTree = false;
    }
    setup.note = said;
    setup.confined = true;  // the layouts folder is the one the page keeps
    PageLayouts layouts;
    setup.files = &layouts;
    // A shared tree that does not replay here gives way to the person's own.
    setup.otherwise = [](std::string& note) {
      std::string more;
      auto journal = nextOffered(more);
      while (!more.empty() && more.back() == ' ') more.pop_back();
      note = sentence(note) + (more.empty() ? "" : " " + more);
      return journal;
    };
    SinkJournal store({[](bool fresh) { web_journal_begin(fresh ? 1 : 0); },
                       [](const std::string& line) { web_journal_line(line.data(), static_cast<int>(line.size())); }});
    PageFront front(host);
    status = runSession(host, front, store, std::move(setup));
  } catch (const ProgramEnd& end) { status = end.status; }
  web_ended(status);
  return status;
}
