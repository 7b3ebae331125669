#pragma once
// Files written whole or not at all: the layout saves and every file the
// tools write. A regular file, or a name not yet taken, is written into a
// scratch file of its own beside it, created afresh (never a link, never
// anything already there), flushed to disk and only then renamed over the
// old file; so a failure, a kill or a second writer of the same name at the
// same moment leaves the old file or the new one, whole, and at most a
// hidden scratch file. Writing over a file keeps its permission bits (and
// its owner and group where the process may set them); a file without
// write permission is refused; a name that is a link is written through to
// the file it names, in that file's folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace brindell {

// Where a name that is a link leads, link after link (a link in a shared
// sticky folder only when its owner may be trusted, as the kernel's rule
// goes); the name itself when it is no link. The folders on the way are
// left to the kernel. False, with the errno in `error`, when it cannot be
// followed.
bool followLinks(std::filesystem::path& path, int& error);

class OutputFile {
 public:
  // What a name that is neither a regular file nor a folder gets (a device,
  // a pipe): refused, or written into as it is, so that /dev/stdout or a
  // pipe takes a stream.
  enum class Others { Refuse, WriteInto };
  // Why an output failed: it could not be made at all (no such folder, not
  // allowed, read-only, not a file), or writing it did not finish (the disk
  // is full, an I/O error).
  enum class Fault { None, Create, Write };

  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::filesystem::path& path, Others others);
  bool write(const void* data, std::size_t size);
  // A file being replaced can go back over what it holds (to fill in a
  // header); a pipe or a device cannot.
  bool seekable() const { return replacing_; }
  bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
  // Flushes, closes and puts the file in place: true only when every byte
  // reached the disk. On false nothing is left of the output.
  bool commit();
  // Drops the output, leaving the old file as it was.
  void discard();

  Fault fault() const { return fault_; }
  int error() const { return error_; }  // the errno of the failure, 0 when none
  // The failure as a person reads it: "No space left on device".
  const std::string& reason() const { return reason_; }

 private:
  static std::string scratchName(const std::string& leaf, std::mt19937& random);
  bool fail(Fault fault, int error, std::string reason = {});
  bool openAsItIs(const std::filesystem::path& path, Others others);
  bool createBeside(const std::filesystem::path& file);
  bool flushBuffer();

  int fd_ = -1;
  int folder_ = -1;                   // the folder the scratch file is in, while replacing
  std::filesystem::path folderPath_;  // the same, where no folder is held open (Windows)
  std::string scratch_, leaf_;
  bool replacing_ = false;
  std::vector<unsigned char> buffer_;
  Fault fault_ = Fault::None;
  int error_ = 0;
  std::string reason_;
};

}  // namespace brindell
