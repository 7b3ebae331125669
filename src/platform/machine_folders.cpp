// The current folder: listing it, changing it, its free space. The folder
// is the machine's own; the process's working directory never moves.
#include <vector>

#include "platform/listing.h"
#include "platform/machine.h"

namespace brindell {

namespace fs = std::filesystem;

// A pinned figure wins over the disk, and nullopt means the file system could not be asked.
std::optional<std::uintmax_t> Machine::freeBytes() const {
  if (pinnedFree_) return pinnedFree_;
  std::error_code ec;
  const fs::space_info space = fs::space(folder_, ec);
  if (ec) return std::nullopt;
  return space.available;
}

std::uintmax_t Machine::freeSpace() {
  boundary();
  const auto bytes = freeBytes();
  if (!bytes) fail(err::kDeviceIO);
  return bytes.value_or(0);
}

bool Machine::files(std::string_view pattern, int rows) {
  boundary();
  // Hidden entries are not the PC's kind of name and stay hidden.
  std::vector<ListedEntry> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    if (name.front() == '.' || !matchesPattern(pattern, name)) continue;
    std::error_code kind;
    found.push_back({std::move(name), entry.is_directory(kind)});
  }
  const bool none = found.empty();
  if (screen_.column() != 1) screen_.print("", true);
  const auto lines = listingLines(folder_.string(), std::move(found), freeBytes().value_or(0),
                                  static_cast<std::size_t>(std::max(rows, 0)));
  for (const std::string& line : lines) screen_.print(line, true);
  return none ? fail(err::kFileNotFound) : true;
}

bool Machine::chdir(std::string_view path) {
  boundary();
  if (path.empty()) return fail(err::kPathNotFound);
  const fs::path target = folderPath(resolve(path, EntryKind::Folder));
  std::error_code ec;
  if (!fs::is_directory(target, ec)) return fail(err::kPathNotFound);
  folder_ = target;
  return true;
}

}  // namespace brindell
