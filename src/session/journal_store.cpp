#include "session/journal_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "system/os.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// The journals in a folder, the tree worked on last at the end.
std::vector<KeptJournal> journalsIn(const fs::path& folder) {
  std::vector<KeptJournal> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = os::text(entry.path().filename());
    std::error_code kind;
    if (!name.starts_with("brindell-") || !name.ends_with(kJournalSuffix) || !entry.is_regular_file(kind)) continue;
    const auto written = os::writtenAt(entry.path());
    const auto worked = fs::last_write_time(entry.path(), kind);
    found.push_back({entry.path(), kind ? fs::file_time_type::min() : worked,
                     written.value_or(std::numeric_limits<std::int64_t>::min())});
  }
  std::sort(found.begin(), found.end(), [](const KeptJournal& a, const KeptJournal& b) {
    return a.written != b.written ? a.written < b.written : a.path < b.path;
  });
  return found;
}

std::string reason(int error) { return std::strerror(error); }

// A running window holds a lock on its tree's journal, so that another
// window's rotation passes it by.
void hold(int fd) { os::holdLock(fd); }

void closeIfOpen(int& fd) {
  if (fd >= 0) static_cast<void>(os::closeFile(std::exchange(fd, -1)));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

fs::path journalFolder(const Environment& env) { return programFolder(ProgramFolder::Journals, env); }

std::optional<fs::path> newestJournal(const fs::path& folder) {
  const auto all = journalsIn(folder);
  if (all.empty()) return std::nullopt;
  return all.back().path;
}

// At most this much of a file is read as a journal: far more than weeks of
// keys, and a bound for whatever else is named.
constexpr std::uintmax_t kLargestJournal = 256u << 20;

std::optional<std::string> readJournalFile(const fs::path& file, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = fs::exists(file, ec) ? "it is not a file" : "no such journal";
    return std::nullopt;
  }
  if (fs::file_size(file, ec) > kLargestJournal) {
    why = "it is far larger than a journal";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    why = "it cannot be read";
    return std::nullopt;
  }
  return text.str();
}

std::vector<KeptJournal> keptJournals(const fs::path& folder) {
  std::vector<KeptJournal> all = journalsIn(folder);
  std::reverse(all.begin(), all.end());
  return all;
}

FolderJournal::FolderJournal(fs::path folder, const std::optional<fs::path>& existing)
    : folder_(std::move(folder)), path_(existing.value_or(fs::path())) {
  // What a person did is theirs alone, however the folder was found.
  if (!folder_.empty()) os::keepPersonal(folder_);
  if (existing) {
    held_ = os::openRegularFile(*existing);
    if (held_ >= 0) hold(held_);
  }
  thread_ = std::thread([this] { run(); });
}

FolderJournal::~FolderJournal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  closeIfOpen(fd_);
  closeIfOpen(held_);
}

void FolderJournal::replace(std::vector<std::string> lines, bool newTree) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({Work::Replace, std::move(lines), newTree});
  }
  changed_.notify_all();
}

void FolderJournal::append(std::vector<std::string> lines) {
  if (lines.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty() && queue_.back().kind == Work::Append) {
      auto& to = queue_.back().lines;
      to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    } else {
      queue_.push_back({Work::Append, std::move(lines)});
    }
  }
  changed_.notify_all();
}

std::optional<std::string> FolderJournal::takeFault() {
  std::lock_guard lock(mutex_);
  if (!fault_ || faultSaid_) return std::nullopt;
  faultSaid_ = true;
  return fault_;
}

fs::path FolderJournal::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void FolderJournal::flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void FolderJournal::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything written
    std::vector<Work> work = std::exchange(queue_, {});
    busy_ = true;
    lock.unlock();
    for (Work& w : work) {
      if (w.kind == Work::Replace) doReplace(w);
      else doAppend(w.lines);
    }
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void FolderJournal::failed(const std::string& what) {
  std::lock_guard lock(mutex_);
  broken_ = true;
  if (!fault_) fault_ = what;
}

// A new tree waits for its first lines added (the session adds none before
// its first key) before it has a file; the same tree's
// journal is written whole beside the old one, synced, and only then put
// in its place, so that a failure or a crash leaves one or the other whole.
void FolderJournal::doReplace(Work& work) {
  if (work.newTree) {
    closeIfOpen(fd_);
    closeIfOpen(held_);
    std::lock_guard lock(mutex_);
    path_.clear();
    broken_ = false;
  }
  if (path_.empty()) {
    pending_ = std::move(work.lines);
    return;
  }
  fs::path scratch = path_;
  scratch += ".new";
  std::error_code ec;
  fs::remove(scratch, ec);
  int error = 0;
  int fd = os::createNew(scratch, true, error);
  if (fd < 0) return failed("cannot write " + os::text(scratch) + ": " + reason(error));
  error = os::writeAll(fd, joined(work.lines));
  if (!error) error = os::syncData(fd);
  if (error) {
    closeIfOpen(fd);
    fs::remove(scratch, ec);
    return failed("cannot write " + os::text(path_) + ": " + reason(error) + "; the journal there is as it was");
  }
  if (os::renamesOpenFiles()) {
    hold(fd);  // before it has the journal's name
  } else {
    // Where no open file is renamed, the journal and the scratch file are
    // closed for the rename and the journal opened again after it.
    closeIfOpen(fd);
    closeIfOpen(fd_);
    closeIfOpen(held_);
  }
  if (const int e = os::replaceFile(scratch, path_); e != 0) {
    closeIfOpen(fd);
    fs::remove(scratch, ec);
    return failed("cannot replace " + os::text(path_) + ": " + reason(e));
  }
  if (fd < 0) {
    fd = os::openToAppend(path_, error);
    if (fd < 0) return failed("cannot write " + os::text(path_) + ": " + reason(error));
    hold(fd);
  }
  closeIfOpen(fd_);
  fd_ = fd;
  closeIfOpen(held_);
  std::lock_guard lock(mutex_);
  broken_ = false;
}

void FolderJournal::doAppend(const std::vector<std::string>& lines) {
  {
    std::lock_guard lock(mutex_);
    if (broken_) return;
  }
  std::string text;
  if (fd_ < 0) {
    if (!path_.empty() || !create()) return;
    text = joined(pending_);
    pending_.clear();
  }
  text += joined(lines);
  int error = os::writeAll(fd_, text);
  if (!error) error = os::syncData(fd_);
  if (error) failed("cannot write " + os::text(path_) + ": " + reason(error));
}

bool FolderJournal::create() {
  if (folder_.empty()) {
    failed("no folder for journals (no home folder)");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  os::keepPersonal(folder_);
  const std::tm local = os::localTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, kJournalStamp, &local);
  // Made exclusively, so that two windows started in one second each get
  // a journal of their own.
  for (int n = 1; n < 100; ++n) {
    const fs::path path =
        folder_ / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + std::string(kJournalSuffix));
    int error = 0;
    const int fd = os::createNew(path, true, error);
    if (fd < 0) {
      if (error == EEXIST) continue;
      failed("cannot write " + os::text(path) + ": " + reason(error));
      return false;
    }
    fd_ = fd;
    hold(fd_);
    {
      std::lock_guard lock(mutex_);
      path_ = path;
    }
    // The trees worked on last are kept; this one is the newest of all, and
    // one another window is working on stays too.
    auto all = journalsIn(folder_);
    for (std::size_t i = 0; i + kKept < all.size(); ++i)
      if (all[i].path != path && !os::lockedElsewhere(all[i].path)) fs::remove(all[i].path, ec);
    return true;
  }
  failed("cannot name a new journal in " + os::text(folder_));
  return false;
}

void SinkJournal::replace(std::vector<std::string> lines, bool newTree) {
  sink_.begin(newTree);
  for (const std::string& l : lines) sink_.line(l);
}

void SinkJournal::append(std::vector<std::string> lines) {
  for (const std::string& l : lines) sink_.line(l);
}

}  // namespace brindell
