#pragma once
// Where a tree's journal is kept. A tree is one journal: continuing it, an
// undo or a redo replace that journal's lines (atomically); a session's keys
// are added as they come. The window keeps journals as files in a folder of
// its own, written on a thread of their own so that no key waits for the
// disk; the page keeps them in its storage.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system/places.h"

namespace brindell {

class JournalStore {
 public:
  virtual ~JournalStore() = default;
  // The journal is these lines from now on: a new tree's own (`newTree`),
  // or the same tree's again.
  virtual void replace(std::vector<std::string> lines, bool newTree) = 0;
  virtual void append(std::vector<std::string> lines) = 0;
  // A failure to keep the journal, said once; none while all is well.
  virtual std::optional<std::string> takeFault() = 0;
};

// A journal is named by the local time its tree began (strftime's codes),
// with -2, -3, ... when that name is taken, and this suffix.
inline constexpr char kJournalStamp[] = "brindell-%Y%m%d-%H%M%S";
inline constexpr std::string_view kJournalSuffix = ".journal";

// The folder journals go to (ProgramFolder::Journals): $XDG_STATE_HOME/brindell,
// else ~/.local/state/brindell, or %LOCALAPPDATA%\Brindell on Windows; empty
// when none can be named.
std::filesystem::path journalFolder(const Environment& env);
// The journal there whose tree was worked on last, if any.
std::optional<std::filesystem::path> newestJournal(const std::filesystem::path& folder);
// A journal's text from a file a person named, bounded in size; nullopt and
// `why` when it cannot be.
std::optional<std::string> readJournalFile(const std::filesystem::path& file, std::string& why);

// Every journal there, the tree worked on last first, with when it was.
struct KeptJournal {
  std::filesystem::path path;
  std::filesystem::file_time_type worked;  // to be shown
  std::int64_t written;                    // to order by, to the file system's finest step
};
std::vector<KeptJournal> keptJournals(const std::filesystem::path& folder);

class FolderJournal final : public JournalStore {
 public:
  // How many trees a folder keeps; the oldest go when a new one begins.
  static constexpr std::size_t kKept = 20;

  // A tree's journal in `folder`: `existing` when it goes on from one, else
  // a new file named by the time the tree began, made with its first key.
  FolderJournal(std::filesystem::path folder, const std::optional<std::filesystem::path>& existing);
  ~FolderJournal() override;
  FolderJournal(const FolderJournal&) = delete;
  FolderJournal& operator=(const FolderJournal&) = delete;

  void replace(std::vector<std::string> lines, bool newTree) override;
  void append(std::vector<std::string> lines) override;
  std::optional<std::string> takeFault() override;
  // Waits until everything handed over is on the disk (or has failed).
  void flush();
  std::filesystem::path path() const;

 private:
  struct Work {
    enum Kind { Replace, Append } kind;
    std::vector<std::string> lines;
    bool newTree = false;
  };
  void run();
  void doReplace(Work& work);
  void doAppend(const std::vector<std::string>& lines);
  bool create();  // the new tree's file, exclusively, and the rotation
  void failed(const std::string& what);

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Work> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  // The writer's own, under mutex_ where the program's thread reads them.
  std::filesystem::path path_;
  int fd_ = -1;                       // the journal, locked while this window has it
  int held_ = -1;                     // the journal gone on from, locked until fd_ takes its place
  bool broken_ = false;               // a write failed: nothing more is added
  std::vector<std::string> pending_;  // a new tree's lines, until its first key
  std::optional<std::string> fault_;
  bool faultSaid_ = false;
  std::thread thread_;
};

// The page's store: every line handed to the page as it comes.
class SinkJournal final : public JournalStore {
 public:
  struct Sink {
    std::function<void(bool newTree)> begin;
    std::function<void(const std::string&)> line;
  };
  explicit SinkJournal(Sink sink) : sink_(std::move(sink)) {}
  void replace(std::vector<std::string> lines, bool newTree) override;
  void append(std::vector<std::string> lines) override;
  std::optional<std::string> takeFault() override { return std::nullopt; }

 private:
  Sink sink_;
};

}  // namespace brindell
