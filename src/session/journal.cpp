/*
 * Reads and writes the text form of a session and computes the screen checks stored in it. Reading
 * goes through JournalReader, which judges the header, drops an unfinished last line and then
 * passes on script events while holding them to one Start that comes first. Writing turns each
 * event back into script lines, with the time written only when it changes. The screen check keeps
 * a hash for each row between calls, so it depends on the screen's generation numbers to know
 * which rows are stale.
 */
#include "session/journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/keys.h"
#include "machine/screen.h"
#include "version.h"

namespace brindell {

namespace {

std::string_view roleName(KeyRole role) {
  switch (role) {
    case KeyRole::Done: return "done";
    case KeyRole::Move: return "move";
    case KeyRole::Stroke: return "stroke";
  }
  return {};
}

// Zeros fill the width, so 0x1f is written 0000001f.
std::string hex8(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string journalHeader() {
  return std::string(kJournalMark) + std::to_string(kJournalVersion) + " brindell " + std::string(kVersion);
}

bool looksLikeJournal(std::string_view text) { return text.starts_with(kJournalMark); }

bool Journal::ended() const {
  return std::any_of(events.begin(), events.end(),
                     [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Ended; });
}

std::string JournalFault::text() const { return line > 0 ? "line " + std::to_string(line) + ": " + message : message; }

JournalReader::JournalReader(std::string_view text) {
  const std::string_view header = text.substr(0, text.find('\n'));
  if (!header.starts_with(kJournalMark)) {
    fault_ = JournalFault{0, "it does not begin as a journal does"};
    return;
  }
  // Version 1 named no program; version 2 names the one that wrote it.
  const std::string_view rest = header.substr(kJournalMark.size());
  // Version 1 must be the whole rest of the line. The space after the current version keeps "20
  // ..." from passing as version 2.
  if (rest != "1" && !rest.starts_with(std::to_string(kJournalVersion) + " ")) {
    fault_ = JournalFault{1, "a journal of a version this program does not know"};
    return;
  }
  // A crash or a full disk may leave the last line cut short: the journal
  // goes on from the line before it.
  if (!text.ends_with('\n')) {
    // With no line end at all, rfind gives npos, and adding 1 wraps to 0, which leaves an empty
    // text.
    text = text.substr(0, text.rfind('\n') + 1);
    cut_ = true;
  }
  reader_.emplace(text);
}

// Once it has returned false it goes on doing so. The event may have been overwritten even then,
// so a caller must not use it after false.
bool JournalReader::next(ScriptEvent& e) {
  if (!reader_ || fault_ || done_) return false;
  if (!reader_->next(e)) {
    // The script reader returns false both at the end of the text and at an error; only its error
    // tells them apart.
    if (const auto& error = reader_->error()) fault_ = JournalFault{error->line, error->message};
    return false;
  }
  if (e.kind == ScriptEvent::Kind::Start) {
    if (started_) {
      fault_ = JournalFault{e.line, "a journal starts only once"};
      return false;
    }
    started_ = true;
  } else if (!started_) {
    fault_ = JournalFault{e.line, "it does not say when the session started"};
    return false;
  }
  // End itself is still handed over; the next call is the one that stops.
  if (e.kind == ScriptEvent::Kind::End) done_ = true;
  return true;
}

std::optional<Journal> readJournal(std::string_view text, JournalFault& fault) {
  JournalReader reader(text);
  Journal journal;
  for (ScriptEvent e; reader.next(e);) {
    if (e.kind == ScriptEvent::Kind::Start) journal.startTimeOfDay = e.timeOfDay;
    journal.events.push_back(std::move(e));
  }
  // The loop ends the same way for a fault as for a full read, so this must be asked before the
  // journal is returned. Events read ahead of a fault are dropped, and the caller's fault is set
  // only here.
  if (reader.fault()) {
    fault = *reader.fault();
    return std::nullopt;
  }
  journal.cut = reader.cut();
  return journal;
}

Journal freshJournal(double startTimeOfDay) {
  Journal journal;
  journal.startTimeOfDay = startTimeOfDay;
  ScriptEvent start{ScriptEvent::Kind::Start, 0, {}};
  start.timeOfDay = startTimeOfDay;
  journal.events = {start, ScriptEvent{ScriptEvent::Kind::End, 0, {}}};
  return journal;
}

namespace {

// One row's pixels, eight bytes at a time in four lanes (so that the
// multiplications overlap), mixed as a good hash does: any change of a
// pixel shows.
std::uint64_t rowHash(const std::uint8_t* px) {
  // Each turn of the loop takes 32 pixels, so a width that is not a multiple of 32 would be read
  // past the row's end.
  static_assert(kScreenWidth % 32 == 0);
  std::uint64_t lane[4] = {1, 2, 3, 4};
  for (int i = 0; i < kScreenWidth; i += 32)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t w;
      // Copied because a row's bytes need not be aligned for a 64-bit read.
      std::memcpy(&w, px + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
      // A product carries a change only towards the higher bits; the shift brings it back down for
      // the next multiplication to spread.
      lane[k] ^= lane[k] >> 29;
    }
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const std::uint64_t l : lane) h = (h ^ l) * 0xFF51AFD7ED558CCDull;
  return h;
}

}  // namespace

// The result is written into journals, so a change to the constants, the lanes or the mixing order
// gives the same picture another check than the one already recorded.
std::uint32_t ScreenCheck::operator()(const Screen& screen) {
  // Another screen, or one drawn afresh, is hashed whole.
  const bool whole = screen_ != &screen || screen.generation() < seen_;
  const std::uint8_t* px = screen.pixels().data();
  for (int y = 0; y < kScreenHeight; ++y)
    if (whole || screen.rowGeneration(y) > seen_)
      rows_[static_cast<std::size_t>(y)] = rowHash(px + static_cast<std::size_t>(y) * kScreenWidth);
  screen_ = &screen;
  // Set after the loop, which compares rows with the previous value: with 7 seen before, a row at
  // 9 is hashed again and a row at 5 keeps its stored hash.
  seen_ = screen.generation();
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  // Kept and fresh row hashes are mixed alike, in row order, so the result is the same as if the
  // whole screen had been hashed.
  for (const std::uint64_t r : rows_) {
    h = (h ^ r) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  // Folds the upper half into the lower, so that all 64 bits count in the 32 kept.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint32_t screenCheck(const Screen& screen) { return ScreenCheck{}(screen); }

std::string scriptQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A line end or another control byte in a name: the line stays one line.
    if (c == '"' || c == '\\') out += '\\';
    out += printable(std::string_view(&c, 1));
  }
  return out + "\"";
}

// A key as the script language writes it: a printable character quoted, a
// key with a name in angle brackets, anything else by its codes.
std::string keyToken(std::string_view key) {
  // The name is tried first, so a named key is never written in another form. Otherwise a zero
  // byte and 59 give <code 59>, and the single byte 200 gives <char 200>; the unsigned casts keep
  // that from becoming negative. A key of any other shape gives an empty token.
  if (const auto name = keyName(key)) return "<" + std::string(*name) + ">";
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) < 127)
    return scriptQuoted(key);
  if (key.size() == 2 && key[0] == '\0') return "<code " + std::to_string(static_cast<unsigned char>(key[1])) + ">";
  if (key.size() == 1) return "<char " + std::to_string(static_cast<unsigned char>(key[0])) + ">";
  return {};
}

std::string fileLine(const FileResult& r) {
  std::string line = std::string(fileOpWord(r.op)) + " " + std::to_string(r.error);
  switch (r.op) {
    case FileResult::Op::Load: {
      if (r.error != 0) break;
      static constexpr char kHex[] = "0123456789abcdef";
      line += " ";
      for (unsigned char b : r.payload) {
        line += kHex[b >> 4];
        line += kHex[b & 15];
      }
      // The dash keeps a field on the line for an empty file; bytes 0x41 0x0a would give 410a.
      if (r.payload.empty()) line += "-";
      break;
    }
    case FileResult::Op::Save: break;
    // Written whatever the error, unlike the results of the other operations. A slash inside the
    // quotes marks a folder.
    case FileResult::Op::List:
      line += " " + std::to_string(r.freeBytes) + " " + scriptQuoted(r.folder);
      for (const ListedEntry& e : r.entries) line += " " + scriptQuoted(e.folder ? e.name + "/" : e.name);
      break;
    case FileResult::Op::Folder:
      if (r.error == 0) line += " " + scriptQuoted(r.folder);
      break;
    case FileResult::Op::Free:
      if (r.error == 0) line += " " + std::to_string(r.freeBytes);
      break;
  }
  return line;
}

std::string atLine(std::int64_t at) {
  std::string line = "at " + std::to_string(at / 1000);
  if (at % 1000 != 0) {
    char micros[8];
    // Three digits with leading zeros, as 5 microseconds must read .005: 1'234'050 becomes "at
    // 1234.050", while 2'000'000 stays "at 2000".
    std::snprintf(micros, sizeof micros, ".%03d", static_cast<int>(at % 1000));
    line += micros;
  }
  return line;
}

std::vector<std::string> JournalLines::header() { return {journalHeader(), "gap 0"}; }

void JournalLines::add(const ScriptEvent& e, std::vector<std::string>& out) {
  // The last moment begins at 0, so events at the very start get no time line.
  if (e.at != last_) {
    last_ = e.at;
    out.push_back(atLine(e.at));
  }
  switch (e.kind) {
    case ScriptEvent::Kind::Start: {
      char text[48];
      std::snprintf(text, sizeof text, "start %.6f", e.timeOfDay);
      out.emplace_back(text);
      break;
    }
    case ScriptEvent::Kind::Key:
      // A key with no written form is left out, though a new moment's time line has already been
      // added.
      if (std::string token = keyToken(e.value); !token.empty()) out.push_back(std::move(token));
      break;
    case ScriptEvent::Kind::File: out.push_back(fileLine(e.file)); break;
    case ScriptEvent::Kind::Shot: out.push_back("shot " + e.value); break;
    case ScriptEvent::Kind::Check: {
      std::string line = "check " + hex8(e.check) + " " + std::string(roleName(e.role));
      if (!e.value.empty()) line += " " + scriptQuoted(e.value);
      out.push_back(std::move(line));
      break;
    }
    case ScriptEvent::Kind::Ended: out.push_back("ended " + std::to_string(e.status)); break;
    // A session that went on after its last event thus ends in a bare time line, which holds the
    // moment it reached.
    case ScriptEvent::Kind::End: break;
  }
}

std::vector<std::string> JournalLines::of(const Journal& journal) {
  std::vector<std::string> out = header();
  JournalLines lines;
  for (const ScriptEvent& e : journal.events) lines.add(e, out);
  return out;
}

}  // namespace brindell
