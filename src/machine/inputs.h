#pragma once
// Everything that enters the machine from outside once its clock has
// started: each key at the emulated moment it reached the key buffer, and
// what each file and folder operation found. The program is deterministic
// on the emulated clock, so these (with the time of day the session started
// at) are a complete copy of a session: a host records them as they come,
// and a replay hands the recorded results back instead of asking the disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/listing.h"

namespace brindell {

// The most names a folder's listing takes, and so a journal's list line
// holds: a bound on what a hostile journal can make a replay hold.
inline constexpr std::size_t kMostListed = 100'000;

struct FileResult {
  enum class Op { Load, Save, List, Folder, Free };
  Op op = Op::Load;
  int error = 0;                       // the error number; 0: it succeeded
  std::vector<unsigned char> payload;  // Load: the bytes stored
  std::string folder;                  // List, Folder: the folder's path
  std::vector<ListedEntry> entries;    // List: what matched
  std::uintmax_t freeBytes = 0;        // List, Free
};

// A journal that does not replay: at `line` the program went another way
// than the journal says it went (the journal was damaged, or this program
// is not the one that wrote it).
struct JournalMismatch : std::runtime_error {
  explicit JournalMismatch(int at)
      : std::runtime_error("the journal diverges from this program at line " + std::to_string(at)), line(at) {}
  int line;
};

class Inputs {
 public:
  virtual ~Inputs() = default;
  virtual void key(std::int64_t at, std::string_view key) = 0;
  virtual void file(std::int64_t at, const FileResult& result) = 0;
  // In a replay: what the next operation found when it was recorded, or
  // nullopt when none was (the operation then asks the disk).
  virtual std::optional<FileResult> recorded(FileResult::Op) { return std::nullopt; }
};

}  // namespace brindell
