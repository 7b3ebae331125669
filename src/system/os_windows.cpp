// windows.h first: the other system headers lean on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "system/os.h"

namespace brindell::os {

namespace fs = std::filesystem;

namespace {

// Turns a GetLastError value into the errno that callers compare against. Several Windows codes
// fold into one, so a missing folder and a missing file are both ENOENT; a code not in the list
// becomes EIO, so a failure never comes out as 0.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

// A borrowed view of the descriptor's handle: the descriptor still owns it, so no caller here
// closes it.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The lock is on one byte far past any end a file of ours reaches, so that
// it keeps others' rotation off without barring them from reading.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

}  // namespace

// Goes through u8string because string() would convert to the code page; the char8_t units are
// then copied one for one into plain chars.
std::string text(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// The inverse of `text`: the char8_t string tells fs::path that the bytes are UTF-8, where a plain
// char string would be read in the code page.
fs::path path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  // Splits the wide command line afresh, so argv serves only when that fails. The array and its
  // strings are one block, which is why a single LocalFree releases them.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + std::max(argc, 0)};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(text(fs::path(wide[i])));
  LocalFree(wide);
  return args;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::_close(fd_);
}

int Descriptor::release() { return std::exchange(fd_, -1); }

int openRegularFile(const fs::path& file) {
  // A name that is a device (NUL, CON) or a pipe opens as a character
  // device or a pipe: refused, as on POSIX.
  Descriptor in(::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  if (in.get() < 0 || GetFileType(handleOf(in.get())) != FILE_TYPE_DISK) return -1;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handleOf(in.get()), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  // Handed to the caller open; without the release the Descriptor would close it on return.
  return in.release();
}

int createNew(const fs::path& file, bool personal, int& error) {
  // LOCALAPPDATA and the user's folders are the user's own already.
  static_cast<void>(personal);
  // Binary mode, as in the other opens here, keeps the runtime from turning each LF written into
  // CR LF. With _O_EXCL the open fails with EEXIST when the name is taken.
  const int fd =
      ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) error = errno;
  return fd;
}

int openToAppend(const fs::path& file, int& error) {
  const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) error = errno;
  return fd;
}

std::size_t readFully(int fd, unsigned char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    // _read returns an int, so a larger request goes in pieces of at most INT_MAX bytes. A short
    // read just goes round again; the end of the file or a failure stops the loop.
    const auto ask = static_cast<unsigned>(std::min<std::size_t>(size - got, INT_MAX));
    const int n = ::_read(fd, data + got, ask);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int writeAll(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const auto ask = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int n = ::_write(fd, bytes.data(), ask);
    // A write that takes nothing is reported as EIO, or the loop might never end.
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

bool diskFull(int error) { return error == ENOSPC || error == EFBIG; }

int syncData(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }

int closeFile(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int replaceFile(const fs::path& from, const fs::path& to) {
  // Without the replace flag the move would fail when `to` exists.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return errnoOf(GetLastError());
}

bool renamesOpenFiles() { return false; }

int linkNew(const fs::path& existing, const fs::path& name) {
  // CreateHardLinkW takes the new name first, the reverse of this function's order; a taken name
  // fails with ERROR_ALREADY_EXISTS, which errnoOf makes EEXIST.
  if (CreateHardLinkW(name.c_str(), existing.c_str(), nullptr)) return 0;
  return errnoOf(GetLastError());
}

// Windows writes a folder's entries with the file (MOVEFILE_WRITE_THROUGH).
void syncFolder(const fs::path&) {}

void keepPersonal(const fs::path&) {}

void holdLock(int fd) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  // The length is passed as low and high halves, so 1 and 0 lock a single byte, at the offset in
  // `at`. The result is dropped, so the caller is not told when the lock is already taken.
  static_cast<void>(LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
}

bool lockedElsewhere(const fs::path& file) {
  const Descriptor fd(::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  if (fd.get() < 0) return errno == EACCES;  // open in a way that shuts others out
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  // Tests by trying to take the byte that holdLock locks; the two must use the same offset or the
  // test would miss the lock. A trial that succeeds is undone at once.
  if (!LockFileEx(handleOf(fd.get()), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  UnlockFileEx(handleOf(fd.get()), 0, 1, 0, &at);
  return false;
}

std::optional<std::int64_t> writtenAt(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;  // 100 ns steps since 1601
}

std::tm localTime(std::time_t t) {
  std::tm parts{};
  localtime_s(&parts, &t);
  return parts;
}

unsigned long processId() { return GetCurrentProcessId(); }

fs::path executablePath() {
  // GetModuleFileNameW cuts a name that does not fit and returns the buffer's full size, so only a
  // smaller result is whole. With MAX_PATH at 260, a 300-character name first returns 260, the
  // buffer doubles to 520, and the next call returns 300, to which the string is trimmed.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return fs::path(name);
    }
    name.resize(name.size() * 2);
  }
}

void useParentConsole() {
  const auto unset = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  // Settled before attaching, since AttachConsole can itself change the standard handles. A stream
  // already sent to a file or pipe has a handle and is left alone, even when the other is reopened
  // on the console.
  const bool out = unset(STD_OUTPUT_HANDLE), err = unset(STD_ERROR_HANDLE);
  if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) static_cast<void>(std::freopen("CONOUT$", "w", stdout));
  if (err) static_cast<void>(std::freopen("CONOUT$", "w", stderr));
}

void endTogetherWithChildren() {}

bool atTerminal() {
  // NUL is a character device too, but no console: it takes no console mode.
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when it
    // fails, so both are ruled out before the handle is used.
    if (h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode))
      return true;
  }
  return false;
}

std::string commandWord(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace brindell::os
