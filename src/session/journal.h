#pragma once
// The session journal as a file format: what went into the machine from
// outside, one event a line, in the key-script language (session/script.h),
// under a header that names the format's version and the program that wrote
// it. A journal is read by one reader (readJournal) and its lines are made
// by one writer (JournalLines); in memory it is the list of its events.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/inputs.h"
#include "machine/screen.h"
#include "session/script.h"

namespace brindell {

// "# brindell journal 2 brindell 0.1.0": version 1 had no program and no
// checks, and still replays.
inline constexpr std::string_view kJournalMark = "# brindell journal ";
inline constexpr int kJournalVersion = 2;
std::string journalHeader();
bool looksLikeJournal(std::string_view text);

struct Journal {
  double startTimeOfDay = 12 * 3600.0;
  // Start, keys, checks, file results, shots, Ended; the last event, End,
  // marks the moment the session reached.
  std::vector<ScriptEvent> events;
  // The last line was not whole (a crash, a full disk) and was left out.
  bool cut = false;

  std::int64_t end() const { return events.empty() ? 0 : events.back().at; }
  bool ended() const;
};

struct JournalFault {
  int line = 0;  // 0: the journal as a whole
  std::string message;
  std::string text() const;
};

// Reads a journal an event at a time, so that a long one needs no more
// memory than its text: a last line cut short is left out (and said by
// `cut`), anything else malformed is a fault at its line.
class JournalReader {
 public:
  explicit JournalReader(std::string_view text);
  // The next event; false after the last (End) or at a fault.
  bool next(ScriptEvent& event);
  const std::optional<JournalFault>& fault() const { return fault_; }
  bool cut() const { return cut_; }

 private:
  std::optional<ScriptReader> reader_;
  std::optional<JournalFault> fault_;
  bool cut_ = false;
  bool started_ = false;
  bool done_ = false;
};

std::optional<Journal> readJournal(std::string_view text, JournalFault& fault);

// A new session's journal: its start, and its end at the start.
Journal freshJournal(double startTimeOfDay);

// A short check of the screen's pixels, recorded after each key that acted:
// a hash of its rows' hashes. Kept for one machine's screen, it hashes again
// only the rows drawn on since it last looked, so that checking every key
// of a long replay costs next to nothing.
class ScreenCheck {
 public:
  std::uint32_t operator()(const Screen& screen);

 private:
  const Screen* screen_ = nullptr;
  std::uint64_t seen_ = 0;
  std::array<std::uint64_t, kScreenHeight> rows_{};
};

// The check of a screen looked at once.
std::uint32_t screenCheck(const Screen& screen);

// The lines of a journal, made one event at a time.
class JournalLines {
 public:
  // The header, then "gap 0", which every journal's keys are read with.
  static std::vector<std::string> header();
  // The event's lines: an "at" line first when its moment is new. End
  // makes only the moment.
  void add(const ScriptEvent& event, std::vector<std::string>& out);
  static std::vector<std::string> of(const Journal& journal);

 private:
  std::int64_t last_ = 0;
};

// The pieces of the lines, for tools that write scripts.
std::string scriptQuoted(std::string_view text);
std::string keyToken(std::string_view key);
std::string fileLine(const FileResult& result);
std::string atLine(std::int64_t at);

}  // namespace brindell
