#include "system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

namespace brindell {

namespace fs = std::filesystem;

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows
constexpr int kMostTries = 100;
constexpr int kReaderWaits = 100;
constexpr useconds_t kReaderWaitMicros = 10'000;

// A link in a folder anyone may write to but only owners delete from (/tmp)
// is followed only when it is this user's or the folder owner's: the
// kernel's rule for such links, which following them here must keep too.
bool mayFollow(const fs::path& link, const struct stat& linkStat) {
  struct stat folder {};
  const fs::path where = link.has_parent_path() ? link.parent_path() : fs::path(".");
  if (::stat(where.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

}  // namespace

bool followLinks(fs::path& path, int& error) {
  struct stat st {};
  for (int hops = 0; ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
    if (hops == kMostLinks) {
      error = ELOOP;
      return false;
    }
    if (!mayFollow(path, st)) {
      error = EACCES;
      return false;
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return false;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return true;
}

bool OutputFile::open(const fs::path& path, Others others) {
  discard();
  fault_ = Fault::None;
  error_ = 0;
  reason_.clear();
  if (path.empty()) return fail(Fault::Create, ENOENT);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(Fault::Create, errno);
    // A new name, or a link to one.
    fs::path file = path;
    int error = 0;
    return followLinks(file, error) ? createBeside(file) : fail(Fault::Create, error);
  }
  if (S_ISDIR(st.st_mode)) return fail(Fault::Create, EISDIR);
  if (!S_ISREG(st.st_mode)) return openAsItIs(path, others);
  fs::path file = path;
  int error = 0;
  if (!followLinks(file, error)) return fail(Fault::Create, error);
  // A link the kernel makes up (/dev/stdout to a deleted file) may lead to
  // no name the file could be replaced under.
  struct stat found {};
  if (file != path && (::lstat(file.c_str(), &found) != 0 || !S_ISREG(found.st_mode)))
    return fail(Fault::Create, ENOENT, "is not a file that can be replaced");
  return createBeside(file);
}

bool OutputFile::openAsItIs(const fs::path& path, Others others) {
  if (others == Others::Refuse) return fail(Fault::Create, EINVAL, "is not a regular file");
  // A pipe no one reads would hold the open for ever: its reader has a
  // second to come (ENXIO until then), and the pipe is then written as any
  // stream.
  for (int tries = 0; (fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) < 0 &&
                      errno == ENXIO && tries < kReaderWaits;
       ++tries)
    ::usleep(kReaderWaitMicros);
  if (fd_ < 0) {
    const int error = errno;
    return fail(Fault::Create, error, error == ENXIO ? "is a pipe that no one reads" : "");
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(Fault::Create, errno);
  // A file swapped in since it was looked at would be written into, not replaced.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
    return fail(Fault::Create, EAGAIN, "changed while it was opened");
  return true;
}

bool OutputFile::createBeside(const fs::path& file) {
  leaf_ = file.filename().string();
  if (leaf_.empty() || leaf_ == "." || leaf_ == "..") return fail(Fault::Create, EISDIR);
  const fs::path where = file.has_parent_path() ? file.parent_path() : fs::path(".");
  folder_ = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return fail(Fault::Create, errno);
  struct stat old {};
  const bool existing = ::fstatat(folder_, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existing && errno != ENOENT) return fail(Fault::Create, errno);
  if (existing) {
    if (S_ISDIR(old.st_mode)) return fail(Fault::Create, EISDIR);
    if (!S_ISREG(old.st_mode)) return fail(Fault::Create, EAGAIN, "changed while it was opened");
    // A file no one may write to is meant to stay as it is, even for root.
    if ((old.st_mode & 0222) == 0) return fail(Fault::Create, EACCES, "is read-only");
    if (::faccessat(folder_, leaf_.c_str(), W_OK, 0) != 0) return fail(Fault::Create, errno);
  }
  // Never wider than the old file's bits while it is written.
  const mode_t mode = existing ? (old.st_mode & 0777) : 0666;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 1; fd_ < 0; ++attempt) {
    scratch_ = scratchName(leaf_, random);
    fd_ = ::openat(folder_, scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0 && (errno != EEXIST || attempt == kMostTries)) {
      const int error = errno;
      scratch_.clear();  // not made, so not to be removed
      return fail(Fault::Create, error);
    }
  }
  replacing_ = true;
  if (existing) {
    // The owner and group stay where the process may set them (as root);
    // otherwise the file becomes this user's, with the same bits.
    const bool kept =
        ::fchown(fd_, old.st_uid, old.st_gid) == 0 || ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0;
    static_cast<void>(kept);
    if (::fchmod(fd_, mode) != 0) return fail(Fault::Create, errno);
  }
  return true;
}

bool OutputFile::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(Fault::Write, n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || !replacing_ || !flushBuffer()) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(Fault::Write, n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0 || !flushBuffer()) return false;
  // A full disk or a failing one may only say so here.
  if (replacing_ && ::fsync(fd_) != 0) return fail(Fault::Write, errno);
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return fail(Fault::Write, errno);
  if (!replacing_) return true;
  if (::renameat(folder_, scratch_.c_str(), folder_, leaf_.c_str()) != 0) return fail(Fault::Create, errno);
  scratch_.clear();  // the file now: nothing to remove
  // The rename reaches the disk with the folder. A disk that will not say
  // it has it is a failure, though the file is in place and whole.
  const bool synced = ::fsync(folder_) == 0 || errno == EINVAL;  // EINVAL: a folder that cannot be synced
  const int error = errno;
  discard();
  return synced || fail(Fault::Write, error);
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (folder_ >= 0) {
    if (!scratch_.empty()) ::unlinkat(folder_, scratch_.c_str(), 0);
    ::close(std::exchange(folder_, -1));
  }
  scratch_.clear();
  leaf_.clear();
  replacing_ = false;
  buffer_.clear();
}

}  // namespace brindell
