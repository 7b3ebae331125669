// Windows' side of OutputFile: the scratch file is closed before it is
// renamed over the old one (Windows renames no open file), and MoveFileEx
// puts it in place with its folder's entry on the disk.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include "system/os.h"
#include "system/output_file.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// followLinks tests this before reading a link, so 40 links are followed and a 41st ends in ELOOP.
constexpr int kMostLinks = 40;
constexpr int kMostTries = 100;

// Names in UTF-8, whatever the code page.
std::string utf8(const fs::path& p) {
  // The UTF-8 bytes are copied unchanged into a plain string, and fromUtf8 goes back by the same
  // route. A path built straight from the plain string would be read in the code page.
  const std::u8string text = p.u8string();
  return {text.begin(), text.end()};
}
fs::path fromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// NUL, CON and the like: names that are devices wherever they stand.
bool isDevice(const fs::path& path) {
  // Access 0 asks for neither reading nor writing, and FILE_FLAG_BACKUP_SEMANTICS lets folders
  // open too. A name that does not exist yet fails here and counts as no device.
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

bool followLinks(fs::path& path, int& error) {
  std::error_code ec;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    if (hops == kMostLinks) {
      error = ELOOP;
      return false;
    }
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return false;
    }
    // A relative target is read from the link's own folder: a\link pointing to b.txt becomes
    // a\b.txt.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return true;
}

bool OutputFile::open(const fs::path& path, Others others) {
  // Drops any unfinished file first, so that fd_ is -1 and no scratch name is left over when the
  // new one starts.
  discard();
  fault_ = Fault::None;
  error_ = 0;
  reason_.clear();
  if (path.empty()) return fail(Fault::Create, ENOENT);
  if (isDevice(path)) return openAsItIs(path, others);
  fs::path file = path;
  int error = 0;
  if (!followLinks(file, error)) return fail(Fault::Create, error);
  return createBeside(file);
}

bool OutputFile::openAsItIs(const fs::path& path, Others others) {
  if (others == Others::Refuse) return fail(Fault::Create, EINVAL, "is not a regular file");
  // replacing_ stays false on this path, so commit only flushes and closes, and writeAt refuses.
  fd_ = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) return fail(Fault::Create, errno);
  return true;
}

bool OutputFile::createBeside(const fs::path& file) {
  leaf_ = utf8(file.filename());
  if (leaf_.empty() || leaf_ == "." || leaf_ == "..") return fail(Fault::Create, EISDIR);
  const fs::path where = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(where, ec)) return fail(Fault::Create, ENOENT);
  const fs::file_status old = fs::symlink_status(file, ec);
  if (fs::exists(old)) {
    if (fs::is_directory(old)) return fail(Fault::Create, EISDIR);
    if (!fs::is_regular_file(old)) return fail(Fault::Create, EAGAIN, "changed while it was opened");
    // The read-only attribute: a file meant to stay as it is.
    if ((old.permissions() & fs::perms::owner_write) == fs::perms::none)
      return fail(Fault::Create, EACCES, "is read-only");
  }
  folderPath_ = where;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 1; fd_ < 0; ++attempt) {
    scratch_ = scratchName(leaf_, random);
    int error = 0;
    fd_ = os::createNew(where / fromUtf8(scratch_), false, error);
    // Only a name already taken is worth another draw, up to 100 tries. scratch_ is emptied before
    // failing so that discard cannot delete a file this object did not create.
    if (fd_ < 0 && (error != EEXIST || attempt == kMostTries)) {
      scratch_.clear();
      return fail(Fault::Create, error);
    }
  }
  // A hidden scratch file, as a dot-name is on POSIX.
  SetFileAttributesW((where / fromUtf8(scratch_)).c_str(), FILE_ATTRIBUTE_HIDDEN);
  replacing_ = true;
  return true;
}

bool OutputFile::flushBuffer() {
  const int error = os::writeAll(fd_, buffer_);
  if (error != 0) return fail(Fault::Write, error);
  buffer_.clear();
  return true;
}

bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || !replacing_ || !flushBuffer()) return false;
  // After the flush the position is where the sequential output ends. It is kept and restored so
  // that later buffered writes go on from there and not from behind the patch.
  const __int64 end = ::_telli64(fd_);
  if (end < 0 || ::_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) return fail(Fault::Write, errno);
  const int error = os::writeAll(fd_, std::span(static_cast<const unsigned char*>(data), size));
  if (error != 0) return fail(Fault::Write, error);
  if (::_lseeki64(fd_, end, SEEK_SET) < 0) return fail(Fault::Write, errno);
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0 || !flushBuffer()) return false;
  // The contents go to the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (replacing_ && os::syncData(fd_) != 0) return fail(Fault::Write, errno);
  // fd_ becomes -1 whether or not the close succeeds, so discard cannot close the descriptor a
  // second time.
  if (const int error = os::closeFile(std::exchange(fd_, -1)); error != 0) return fail(Fault::Write, error);
  if (!replacing_) return true;
  const fs::path scratch = folderPath_ / fromUtf8(scratch_);
  const fs::path target = folderPath_ / fromUtf8(leaf_);
  // The hidden attribute would travel with the rename and hide the finished file.
  SetFileAttributesW(scratch.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (const int error = os::replaceFile(scratch, target); error != 0) return fail(Fault::Create, error);
  // The scratch name is no longer this object's file, so discard must find nothing to remove.
  scratch_.clear();
  discard();
  return true;
}

void OutputFile::discard() {
  if (fd_ >= 0) ::_close(std::exchange(fd_, -1));
  // An empty name would join to the folder itself, so the removal runs only while a scratch file
  // is owned.
  if (!scratch_.empty()) {
    std::error_code ec;
    fs::remove(folderPath_ / fromUtf8(scratch_), ec);
  }
  scratch_.clear();
  leaf_.clear();
  folderPath_.clear();
  replacing_ = false;
  buffer_.clear();
}

}  // namespace brindell
