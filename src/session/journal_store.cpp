#include "session/journal_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

namespace brindell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".journal";

// The journals in a folder, the tree worked on last at the end.
std::vector<KeptJournal> journalsIn(const fs::path& folder) {
  std::vector<KeptJournal> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    if (!name.starts_with("brindell-") || !name.ends_with(kSuffix) || !entry.is_regular_file(kind)) continue;
    const auto written = fs::last_write_time(entry.path(), kind);
    found.push_back({entry.path(), kind ? fs::file_time_type::min() : written});
  }
  std::sort(found.begin(), found.end(), [](const KeptJournal& a, const KeptJournal& b) {
    return a.worked != b.worked ? a.worked < b.worked : a.path < b.path;
  });
  return found;
}

std::string reason(int error) { return std::strerror(error); }

// A running window holds a lock on its tree's journal, so that another
// window's rotation passes it by.
void hold(int fd) { static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB)); }

bool heldElsewhere(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Every byte of `text`, or the error number of the write that failed.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

fs::path journalFolder(const Environment& env) {
  if (const char* state = env("XDG_STATE_HOME"); state && *state == '/') return fs::path(state) / "brindell";
  const fs::path home = homeFolder(env);
  return home.empty() ? fs::path() : home / ".local" / "state" / "brindell";
}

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
  if (!folder_.empty()) static_cast<void>(::chmod(folder_.c_str(), 0700));
  if (existing) {
    held_ = ::open(existing->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
  if (fd_ >= 0) ::close(fd_);
  if (held_ >= 0) ::close(held_);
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (held_ >= 0) ::close(std::exchange(held_, -1));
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
  ::unlink(scratch.c_str());
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return failed("cannot write " + scratch.string() + ": " + reason(errno));
  int error = writeAll(fd, joined(work.lines));
  if (!error && ::fdatasync(fd) != 0) error = errno;
  if (error) {
    ::close(fd);
    ::unlink(scratch.c_str());
    return failed("cannot write " + path_.string() + ": " + reason(error) + "; the journal there is as it was");
  }
  hold(fd);  // before it has the journal's name
  if (::rename(scratch.c_str(), path_.c_str()) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(scratch.c_str());
    return failed("cannot replace " + path_.string() + ": " + reason(e));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  if (held_ >= 0) ::close(std::exchange(held_, -1));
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
  int error = writeAll(fd_, text);
  if (!error && ::fdatasync(fd_) != 0) error = errno;
  if (error) failed("cannot write " + path_.string() + ": " + reason(error));
}

bool FolderJournal::create() {
  if (folder_.empty()) {
    failed("no folder for journals (no home folder)");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "brindell-%Y%m%d-%H%M%S", &local);
  // Made exclusively, so that two windows started in one second each get
  // a journal of their own.
  for (int n = 1; n < 100; ++n) {
    const fs::path path =
        folder_ / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + std::string(kSuffix));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      failed("cannot write " + path.string() + ": " + reason(errno));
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
      if (all[i].path != path && !heldElsewhere(all[i].path)) fs::remove(all[i].path, ec);
    return true;
  }
  failed("cannot name a new journal in " + folder_.string());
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
