#pragma once
// The few things the machine and the hosts ask of the operating system about
// files, clocks and the process, with one side for POSIX (os_posix.cpp) and
// one for Windows (os_windows.cpp); the build takes the side of its system.
// Files are C runtime descriptors on both; errors are errno values.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindell::os {

// Names as the program's text: a path's bytes on POSIX, UTF-8 on Windows,
// whose own narrow names are in a code page that cannot hold every name.
std::string text(const std::filesystem::path& path);
std::filesystem::path path(std::string_view text);
// The command line's arguments as such text (Windows hands main its own
// code page's).
std::vector<std::string> arguments(int argc, char** argv);

// A descriptor closed when it goes; -1 holds none.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release();

 private:
  int fd_;
};

// An existing regular file opened to read, never a pipe or a device (the open
// never waits for a writer); -1 otherwise.
int openRegularFile(const std::filesystem::path& file);
// A new file, never one already there nor a link, to write: only for this
// user when `personal`. -1 with the errno in `error` (EEXIST: the name is taken).
int createNew(const std::filesystem::path& file, bool personal, int& error);
// An existing file opened to add to its end; -1 with the errno in `error`.
int openToAppend(const std::filesystem::path& file, int& error);
// As many of `size` bytes as the file has.
std::size_t readFully(int fd, unsigned char* data, std::size_t size);
// Every byte, or the errno of the write that failed.
int writeAll(int fd, std::span<const unsigned char> bytes);
inline int writeAll(int fd, std::string_view text) {
  return writeAll(fd, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}
// Whether a write's errno says the disk (or the user's share of it) is full.
bool diskFull(int error);
// The file's data on the disk: 0, or the errno.
int syncData(int fd);
int closeFile(int fd);
// `from` renamed over `to`, which need not exist; 0 or the errno. The file
// renamed may be open (POSIX) and must be closed first (Windows).
int replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether an open file can be renamed over; Windows refuses while it is open.
bool renamesOpenFiles();
// A second name for an existing file that never replaces one: 0, EEXIST, or
// another errno (a file system without links).
int linkNew(const std::filesystem::path& existing, const std::filesystem::path& name);
// A folder's new entries on the disk, where the system asks for that.
void syncFolder(const std::filesystem::path& folder);
// A folder made this user's alone, where the system has such bits.
void keepPersonal(const std::filesystem::path& folder);

// A lock on an open file that other processes see, taken without waiting.
void holdLock(int fd);
// Whether another process holds the lock on `file`.
bool lockedElsewhere(const std::filesystem::path& file);

// When the file was last written, in nanoseconds of some clock of the
// system's, to the finest step it keeps (Windows' C runtime gives only
// seconds); none when it cannot be told.
std::optional<std::int64_t> writtenAt(const std::filesystem::path& file);

std::tm localTime(std::time_t t);
unsigned long processId();
// The running program's own file, or empty when unknown.
std::filesystem::path executablePath();
// A word as the system's command line takes it whole, whatever it holds: in
// single quotes for a POSIX shell, in double quotes on Windows (where no
// file name holds one).
std::string commandWord(std::string_view text);
// Whether someone may read the terminal: standard input, output or error is
// one (the Windows NUL device is none).
bool atTerminal();
// A window program started from a console writes there (--help, its
// messages), unless its output goes elsewhere already; POSIX has nothing to do.
void useParentConsole();
// The program and the processes it starts (SDL's message box on X11) end
// together when it is ended from outside; Windows' box is the program's own.
void endTogetherWithChildren();

}  // namespace brindell::os
