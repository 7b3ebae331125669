/*
 * Carries out file, lock and process requests with POSIX system calls, turning a failure into an
 * errno value, -1 or an empty result where the caller is told of it. A descriptor used only inside
 * a function sits in a Descriptor, so early returns close it; one handed out comes raw and is the
 * caller's to close. Nothing is shared between calls but the process group and signal handlers
 * that endTogetherWithChildren sets up.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "system/os.h"

namespace brindell::os {

namespace fs = std::filesystem;

std::string text(const fs::path& path) { return path.string(); }

fs::path path(std::string_view text) { return fs::path(text); }

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + std::max(argc, 0)}; }

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::release() { return std::exchange(fd_, -1); }

int openRegularFile(const fs::path& file) {
  // What is checked is what was opened, so nothing swapped in after a look
  // at the name is read.
  Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  // O_NONBLOCK lets a pipe open without a writer, so it gets this far and is refused by its type;
  // `in` closes it on the way out.
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return in.release();
}

int createNew(const fs::path& file, bool personal, int& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, personal ? 0600 : 0666);
  if (fd < 0) error = errno;
  return fd;
}

int openToAppend(const fs::path& file, int& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) error = errno;
  return fd;
}

std::size_t readFully(int fd, unsigned char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int writeAll(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands in for it; going round again could loop for
    // ever.
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

int syncData(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

// EINTR counts as closed: Linux has freed the descriptor by then, and a second close could hit one
// reused elsewhere.
int closeFile(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

int replaceFile(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool renamesOpenFiles() { return true; }

int linkNew(const fs::path& existing, const fs::path& name) {
  return ::link(existing.c_str(), name.c_str()) == 0 ? 0 : errno;
}

void syncFolder(const fs::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) static_cast<void>(::fsync(fd.get()));
}

void keepPersonal(const fs::path& folder) { static_cast<void>(::chmod(folder.c_str(), 0700)); }

void holdLock(int fd) { static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB)); }

bool lockedElsewhere(const fs::path& file) {
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // The trial lock, if it is got, goes when `fd` closes on return. A file that will not open
  // counts as not locked.
  return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::optional<std::int64_t> writtenAt(const fs::path& file) {
  std::error_code ec;
  const auto at = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

std::tm localTime(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

fs::path executablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

namespace {

// The default action is put back first, because the signal sent to the group reaches this process
// too and must then end it, not run the handler again.
void endWithChildren(int signal) {
  ::signal(signal, SIG_DFL);
  ::kill(0, signal);  // this process's group
}

}  // namespace

void useParentConsole() {}

void endTogetherWithChildren() {
  ::setpgid(0, 0);
  // The setpgid above gives this process a group of its own, so the handler's kill(0) does not
  // reach the shell that started it.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, endWithChildren);
}

bool atTerminal() { return isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO); }

// Inside single quotes a shell takes everything literally except the quote itself, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string commandWord(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace brindell::os
