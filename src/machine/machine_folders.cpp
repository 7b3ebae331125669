// The current folder: listing it, changing it, its free space. The folder
// is the machine's own; the process's working directory never moves.
#include <algorithm>
#include <vector>

#include "machine/listing.h"
#include "machine/machine.h"
#include "system/os.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so a root of /a/b admits itself and /a/b/c but not /a/bc. Only
// `path` is normalized here; `root` is matched as given and has to be in normal form already.
bool under(const fs::path& root, const fs::path& path) {
  const fs::path p = path.lexically_normal();
  return std::mismatch(root.begin(), root.end(), p.begin(), p.end()).first == root.end();
}

}  // namespace

bool Machine::within(const fs::path& path) const { return !root_ || under(*root_, path); }

// A pinned figure wins over the disk's. A failed query gives nullopt, which freeSpace turns into a
// device error and files shows as 0.
std::optional<std::uintmax_t> Machine::freeBytes() const {
  if (pinnedFree_) return pinnedFree_;
  std::error_code ec;
  const fs::space_info space = fs::space(folder_, ec);
  if (ec) return std::nullopt;
  return space.available;
}

// Runs `fromDisk` only when no recorded result stands in for it, so callers take what they need
// from the returned FileResult: whatever the lambda does itself is skipped on a recorded one. The
// journal is consulted only once the clock has started.
FileResult Machine::outcome(FileResult::Op op, const std::function<FileResult()>& fromDisk) {
  const bool journaled = inputs_ && clockStarted_;
  std::optional<FileResult> result = journaled ? inputs_->recorded(op) : std::nullopt;
  if (!result) {
    if (!within(folder_)) folder_ = *root_;
    result = fromDisk();
  }
  // Filed whether recorded or fresh, and before the move below empties it.
  if (journaled) inputs_->file(emu_, *result);
  return std::move(*result);
}

std::uintmax_t Machine::freeSpace() {
  boundary();
  const FileResult r = outcome(FileResult::Op::Free, [this] {
    const auto bytes = freeBytes();
    return FileResult{FileResult::Op::Free, bytes ? 0 : err::kDeviceIO, {}, {}, {}, bytes.value_or(0)};
  });
  if (r.error != 0) fail(r.error);
  return r.freeBytes;
}

bool Machine::files(std::string_view pattern, int rows) {
  boundary();
  FileResult r = outcome(FileResult::Op::List, [&] {
    // Hidden entries are not the PC's kind of name and stay hidden.
    std::vector<ListedEntry> found;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so it ends as kFileNotFound, like a
    // pattern without matches.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
      std::string name = os::text(entry.path().filename());
      if (name.front() == '.' || !matchesPattern(pattern, name)) continue;
      if (found.size() == kMostListed) break;
      std::error_code kind;
      found.push_back({std::move(name), entry.is_directory(kind)});
    }
    const int error = found.empty() ? err::kFileNotFound : 0;
    return FileResult{FileResult::Op::List, error, {}, os::text(folder_), std::move(found), freeBytes().value_or(0)};
  });
  if (screen_.column() != 1) screen_.print("", true);
  // Printed even when nothing matched, before the error is raised.
  const auto lines =
      listingLines(r.folder, std::move(r.entries), r.freeBytes, static_cast<std::size_t>(std::max(rows, 0)));
  for (const std::string& line : lines) screen_.print(line, true);
  return r.error != 0 ? fail(r.error) : true;
}

bool Machine::chdir(std::string_view path) {
  boundary();
  if (path.empty()) return fail(err::kPathNotFound);
  const FileResult r = outcome(FileResult::Op::Folder, [&] {
    const fs::path target = folderPath(resolve(path, EntryKind::Folder));
    std::error_code ec;
    if (!within(target) || !fs::is_directory(target, ec))
      return FileResult{FileResult::Op::Folder, err::kPathNotFound, {}, {}, {}, 0};
    return FileResult{FileResult::Op::Folder, 0, {}, os::text(target), {}, 0};
  });
  if (r.error != 0) return fail(r.error);
  // Set from the result, not inside the lambda, so a recorded change moves the folder just as a
  // fresh one does.
  folder_ = os::path(r.folder);
  return true;
}

}  // namespace brindell
