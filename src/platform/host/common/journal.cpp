/*
 * Keeps a session as lines of script, held in memory and also written to a file or handed to a
 * sink. open and rewrite put their first lines down in one go with writeAll, while toSink passes
 * them singly to write. After that key, file and shot call moment, which adds an "at" line when
 * the time has changed, and then write their own line. The free functions find the folder and its
 * journals, check a journal's text and build the lines.
 */
#include "platform/host/common/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/keys.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".journal";

std::string opName(FileResult::Op op) {
  switch (op) {
    case FileResult::Op::Load: return "load";
    case FileResult::Op::Save: return "save";
    case FileResult::Op::List: return "list";
    case FileResult::Op::Folder: return "folder";
    case FileResult::Op::Free: return "free";
  }
  return {};
}

std::vector<fs::path> journalsIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  // With an error code given, a folder that is missing or cannot be read yields no entries instead
  // of throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    if (name.starts_with("brindell-") && name.ends_with(kSuffix) && entry.is_regular_file(kind))
      found.push_back(entry.path());
  }
  // Named by their start, so by name is by age.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

fs::path journalFolder(const Environment& env) {
  // A relative path is ignored and the home folder used instead.
  if (const char* state = env("XDG_STATE_HOME"); state && *state == '/') return fs::path(state) / "brindell";
  const fs::path home = homeFolder(env);
  return home.empty() ? fs::path() : home / ".local" / "state" / "brindell";
}

std::optional<fs::path> newestJournal(const fs::path& folder) {
  const auto all = journalsIn(folder);
  if (all.empty()) return std::nullopt;
  return all.back();
}

std::optional<std::string> journalFault(std::string_view text) {
  if (!text.starts_with(kJournalHeader)) return "it does not begin as a journal does";
  // Each line is written with its newline, so a text without a final one broke off in the middle
  // of a line.
  if (!text.ends_with("\n")) return "it is cut short: its last line is not whole";
  if (text.find("\nstart ") == std::string_view::npos) return "it does not say when the session started";
  return std::nullopt;
}

std::string scriptQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A key as the script language writes it: a printable character quoted, a
// key with a name in angle brackets, anything else by its codes.
std::string keyToken(std::string_view key) {
  // Names are tried first, so a key that has one is never written as a character or a code.
  if (const auto name = keyName(key)) return "<" + std::string(*name) + ">";
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) < 127)
    return scriptQuoted(key);
  // A zero byte followed by 59 becomes <code 59>.
  if (key.size() == 2 && key[0] == '\0') return "<code " + std::to_string(static_cast<unsigned char>(key[1])) + ">";
  if (key.size() == 1) return "<char " + std::to_string(static_cast<unsigned char>(key[0])) + ">";
  // Any other key has no written form; the empty result tells JournalWriter::key to leave it out.
  return {};
}

std::string fileLine(const FileResult& r) {
  std::string line = opName(r.op) + " " + std::to_string(r.error);
  switch (r.op) {
    case FileResult::Op::Load: {
      if (r.error != 0) break;
      static constexpr char kHex[] = "0123456789abcdef";
      line += " ";
      // The bytes are taken as unsigned so that those from 128 up still index kHex properly: 0x1f
      // adds "1f".
      for (unsigned char b : r.payload) {
        line += kHex[b >> 4];
        line += kHex[b & 15];
      }
      // The dash keeps an empty file apart from a line that lacks its contents.
      if (r.payload.empty()) line += "-";
      break;
    }
    case FileResult::Op::Save: break;
    case FileResult::Op::List:
      // Unlike the other operations, a listing writes its details even when error is not 0.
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

std::string startLine(double timeOfDay) {
  char text[48];
  std::snprintf(text, sizeof text, "start %.6f", timeOfDay);
  return text;
}

std::unique_ptr<JournalWriter> JournalWriter::open(const fs::path& folder, const std::tm& start,
                                                   std::vector<std::string> lines) {
  std::error_code ec;
  if (folder.empty()) return nullptr;
  // The error is not looked at here: if the folder could not be made, opening the file below fails
  // and gives nullptr.
  fs::create_directories(folder, ec);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &start);
  // Created exclusively, so a second window started in the same second
  // gets a journal of its own.
  for (int n = 1; n < 100; ++n) {
    const std::string name = std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + std::string(kSuffix);
    const fs::path path = folder / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a name already taken leads to the next number, from "-2" up to "-99"; any other
      // failure would just repeat.
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* file = fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds, so on failure it must be closed by
    // hand.
    if (!file) {
      ::close(fd);
      return nullptr;
    }
    std::unique_ptr<JournalWriter> journal(new JournalWriter(path, file));
    if (lines.empty()) lines = {std::string(kJournalHeader), "gap 0"};
    journal->writeAll(std::move(lines));
    // The newest are kept; this one is the newest of all.
    auto all = journalsIn(folder);
    // Adding kKept to i, rather than taking it from the size, avoids unsigned wrap-around when
    // there are fewer than 20. With 23 journals, i runs over 0, 1 and 2.
    for (std::size_t i = 0; i + kKept < all.size(); ++i)
      if (all[i] != path) fs::remove(all[i], ec);
    return journal;
  }
  return nullptr;
}

std::unique_ptr<JournalWriter> JournalWriter::rewrite(std::unique_ptr<JournalWriter> journal,
                                                      std::vector<std::string> lines) {
  if (!journal) return nullptr;
  const fs::path path = journal->path_;
  // The path is copied first because this destroys the object, closing its file. The caller has
  // given the writer up, so after a failure below it has none left, though the old file stays on
  // disk.
  journal.reset();
  // Written beside it and renamed over it, so a crash leaves one or the other.
  fs::path scratch = path;
  scratch += ".rewrite";
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  // The writer carries the final path while its file still has the scratch name. The open file
  // follows the rename, so later lines land in the journal.
  std::unique_ptr<JournalWriter> again(new JournalWriter(path, file));
  again->writeAll(std::move(lines));
  std::error_code ec;
  fs::rename(scratch, path, ec);
  if (ec) {
    fs::remove(scratch, ec);
    return nullptr;
  }
  return again;
}

std::unique_ptr<JournalWriter> JournalWriter::toSink(LineSink sink, std::vector<std::string> lines) {
  // With no file, write skips the disk and only calls the sink; writeAll must not be used here, as
  // it needs file_.
  std::unique_ptr<JournalWriter> journal(new JournalWriter({}, nullptr));
  journal->sink_ = std::move(sink);
  for (std::string& line : lines) journal->write(std::move(line));
  return journal;
}

JournalWriter::~JournalWriter() {
  if (file_) std::fclose(file_);
}

// The lines a journal begins with, on the disk at once.
void JournalWriter::writeAll(std::vector<std::string> lines) {
  // All the lines share one flush and sync, where write would do both for each.
  for (std::string& line : lines) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    lines_.push_back(std::move(line));
  }
  std::fflush(file_);
  ::fdatasync(fileno(file_));
}

void JournalWriter::write(std::string line) {
  if (file_) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    ::fdatasync(fileno(file_));
  }
  // The sink must see the line before it is moved into lines_.
  if (sink_) sink_(line);
  lines_.push_back(std::move(line));
}

std::string atLine(std::int64_t at) {
  std::string line = "at " + std::to_string(at / 1000);
  // Times are in microseconds: 1234567 gives "at 1234.567", 2000 gives "at 2", and the padding
  // makes 1005 "at 1.005".
  if (at % 1000 != 0) {
    char micros[8];
    std::snprintf(micros, sizeof micros, ".%03d", static_cast<int>(at % 1000));
    line += micros;
  }
  return line;
}

void JournalWriter::moment(std::int64_t at) {
  // Events at the same moment share one "at" line. last_ starts at -1, so time 0 still gets its
  // own.
  if (at == last_) return;
  last_ = at;
  write(atLine(at));
}

void JournalWriter::key(std::int64_t at, std::string_view key) {
  // Worked out before moment is called, so a key that cannot be written leaves no stray "at" line.
  const std::string token = keyToken(key);
  if (token.empty()) return;
  moment(at);
  write(token);
}

void JournalWriter::file(std::int64_t at, const FileResult& result) {
  moment(at);
  write(fileLine(result));
}

void JournalWriter::shot(std::int64_t at, std::string_view name) {
  moment(at);
  write("shot " + std::string(name));
}

void JournalWriter::reached(std::int64_t at) { moment(at); }

bool JournalWriter::holdsNothing() const {
  return std::all_of(lines_.begin(), lines_.end(), [](const std::string& l) {
    // A typed # is no comment here: it is stored in quotes, so its line starts with a quote and
    // counts as an event.
    return l.starts_with("#") || l.starts_with("gap ") || l.starts_with("start ") || l.starts_with("at ");
  });
}

}  // namespace brindell
