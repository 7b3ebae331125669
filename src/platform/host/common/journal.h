#pragma once
// The session journal: what went into the machine from outside, written
// down as it happens, one event a line, in the key-script language that
// brindell-replay reads. Each line is flushed to disk as it is written, so
// a crash or a power cut loses at most the last key. The lines are also
// kept, so that undo can replay the session without its last key.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/common/places.h"
#include "platform/inputs.h"

namespace brindell {

// The folder journals go to: $XDG_STATE_HOME/brindell, else
// ~/.local/state/brindell; empty when neither can be named.
std::filesystem::path journalFolder(const Environment& env);
// The newest journal there, if any.
std::optional<std::filesystem::path> newestJournal(const std::filesystem::path& folder);

// Why a text cannot be a whole journal (no header, no start, cut short in a
// line), or nullopt when it may be one.
std::optional<std::string> journalFault(std::string_view text);

// The lines a journal is written in.
std::string scriptQuoted(std::string_view text);
std::string keyToken(std::string_view key);
std::string fileLine(const FileResult& result);
std::string startLine(double timeOfDay);
// "at MS", with ".UUU" when there are microseconds.
std::string atLine(std::int64_t at);
inline constexpr std::string_view kJournalHeader = "# brindell journal 1";

class JournalWriter final : public Inputs {
 public:
  // How many journals a folder keeps; the oldest go.
  static constexpr std::size_t kKept = 20;

  // A new journal in `folder` (created if need be), named by the session's
  // start, beginning with `lines` (those of a journal it goes on from);
  // nullptr when it cannot be written.
  static std::unique_ptr<JournalWriter> open(const std::filesystem::path& folder, const std::tm& start,
                                             std::vector<std::string> lines);
  // The same journal, its lines replaced by `lines` at once (an undo or a
  // redo), going on from them; nullptr when it cannot be written.
  static std::unique_ptr<JournalWriter> rewrite(std::unique_ptr<JournalWriter> journal, std::vector<std::string> lines);
  // A journal kept elsewhere (a web page's storage): each line, `lines`
  // first, is handed to `sink` as it is written.
  using LineSink = std::function<void(const std::string& line)>;
  static std::unique_ptr<JournalWriter> toSink(LineSink sink, std::vector<std::string> lines);
  ~JournalWriter() override;
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  void key(std::int64_t at, std::string_view key) override;
  void file(std::int64_t at, const FileResult& result) override;
  void shot(std::int64_t at, std::string_view name);
  // Marks how far the session went (as it ends, or before an undo).
  void reached(std::int64_t at);

  const std::filesystem::path& path() const { return path_; }
  // Nothing went into the session but its start: no key, file or shot.
  bool holdsNothing() const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  JournalWriter(std::filesystem::path path, std::FILE* file) : path_(std::move(path)), file_(file) {}
  void moment(std::int64_t at);
  void write(std::string line);
  void writeAll(std::vector<std::string> lines);

  std::filesystem::path path_;
  std::FILE* file_;
  LineSink sink_;
  std::vector<std::string> lines_;
  std::int64_t last_ = -1;
};

}  // namespace brindell
