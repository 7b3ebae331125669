// Memory-image files (machine/memory_image.h).
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

#include "machine/keys.h"
#include "machine/machine.h"
#include "machine/memory_image.h"
#include "system/os.h"
#include "system/output_file.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The entry of `dir` that is `part` whatever its case. Of several, one of
// the kind wanted (a folder for the parts before the last) comes first, then
// the exact name, then the first in sorted order, so the choice never
// depends on the order the folder lists them in; `part` as given when none.
fs::path withCaseOf(const fs::path& dir, const fs::path& part, EntryKind want) {
  if (part.empty() || part == "." || part == "..") return dir / part;
  const std::string wanted = os::text(part);
  auto rank = [&](const fs::directory_entry& entry) {
    std::error_code ec;
    const bool right = want == EntryKind::Folder ? entry.is_directory(ec) : entry.is_regular_file(ec);
    const fs::path name = entry.path().filename();
    return std::tuple(!right, name != part, name);
  };
  std::error_code ec;
  std::optional<fs::directory_entry> best;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (sameName(os::text(entry.path().filename()), wanted) && (!best || rank(entry) < rank(*best))) best = entry;
  }
  return best ? best->path() : dir / part;
}

// The PC knew no names that are empty or begin with a dot; here they would
// be hidden files that no listing shows.
bool plainName(std::string_view name) {
  const std::string leaf = os::text(os::path(name).filename());
  return !leaf.empty() && leaf.front() != '.';
}

// Where a typed name starts from: the current folder for a relative name,
// else its root. On a system of drives a root without one ("\\trees") is
// the current folder's drive's, and a drive without a root ("D:trees") is
// that drive's root, or the current folder on its own drive. Drives are
// shown in capitals, however they were typed.
fs::path rootOf(const fs::path& typed, const fs::path& folder) {
  if (!typed.has_root_path()) return folder;
  if (!typed.has_root_name()) return folder.root_name() / typed.root_directory();
  const fs::path drive = os::path(upperCase(os::text(typed.root_name())));
  if (!typed.has_root_directory() && drive == os::path(upperCase(os::text(folder.root_name())))) return folder;
  return drive / fs::path(std::string(1, fs::path::preferred_separator));
}

}  // namespace

fs::path Machine::folderPath(const fs::path& path) {
  fs::path out = fs::absolute(path).lexically_normal();
  if (!out.has_filename() && out != out.root_path()) out = out.parent_path();
  return out;
}

// The program's files come from a PC whose names ignore case; on a file
// system that tells case apart, each part of a name finds an existing
// entry of any case.
fs::path Machine::resolve(std::string_view name, EntryKind last) const {
  const fs::path typed = os::path(name);
  const fs::path parts = typed.relative_path();
  fs::path out = rootOf(typed, folder_);
  for (auto it = parts.begin(); it != parts.end(); ++it)
    out = withCaseOf(out, *it, std::next(it) == parts.end() ? last : EntryKind::Folder);
  return out;
}

bool Machine::bload(std::string_view name, std::span<std::int16_t> dest, std::size_t start, Overlong overlong,
                    std::size_t required) {
  boundary();
  if (!plainName(name)) return fail(err::kBadFileName);
  if (start > dest.size()) return fail(err::kIllegalCall);
  const FileResult r = outcome(FileResult::Op::Load, [&] {
    const auto failed = [](int code) { return FileResult{FileResult::Op::Load, code, {}, {}, {}, 0}; };
    const fs::path file = resolve(name, EntryKind::File);
    // Only a regular file: a FIFO or a device would block or never end.
    const os::Descriptor in(os::openRegularFile(file));
    if (in.get() < 0) return failed(err::kFileNotFound);
    std::array<unsigned char, kImageHeaderBytes> header{};
    if (os::readFully(in.get(), header.data(), header.size()) < kImageHeaderBytes) return failed(err::kShortFile);
    const std::size_t length = header[kImageLengthAt] | (static_cast<std::size_t>(header[kImageLengthAt + 1]) << 8);
    // Never write past the array.
    const std::size_t room = (dest.size() - start) * 2;
    if (length > room && overlong == Overlong::Refuse) return failed(err::kShortFile);
    if (length < required) return failed(err::kShortFile);
    // The whole payload is read before any of it is stored, so a file that
    // ends early changes nothing.
    std::vector<unsigned char> payload(std::min(length, room));
    if (os::readFully(in.get(), payload.data(), payload.size()) < payload.size()) return failed(err::kShortFile);
    return FileResult{FileResult::Op::Load, 0, std::move(payload), {}, {}, 0};
  });
  if (r.error != 0) return fail(r.error);
  const std::vector<unsigned char>& payload = r.payload;
  // A journal's payload is the file's as it was; it must fit as that did.
  if (payload.size() > (dest.size() - start) * 2) return fail(err::kShortFile);
  // An odd count keeps the high byte of the last word it reaches.
  for (std::size_t k = 0; k < payload.size(); ++k) {
    auto word = static_cast<std::uint16_t>(dest[start + k / 2]);
    word = (k % 2) ? static_cast<std::uint16_t>((word & 0x00ff) | (payload[k] << 8))
                   : static_cast<std::uint16_t>((word & 0xff00) | payload[k]);
    dest[start + k / 2] = static_cast<std::int16_t>(word);
  }
  return true;
}

bool Machine::bsave(std::string_view name, std::span<const std::int16_t> src, std::size_t start, std::size_t bytes) {
  boundary();
  if (!plainName(name)) return fail(err::kBadFileName);
  if (start > src.size() || bytes > (src.size() - start) * 2 || bytes > 0xffff) return fail(err::kIllegalCall);
  const auto header = imageHeader(bytes);
  std::vector<unsigned char> data(header.begin(), header.end());
  for (std::size_t k = 0; k < bytes; ++k) {
    const auto word = static_cast<std::uint16_t>(src[start + k / 2]);
    data.push_back(static_cast<unsigned char>((k % 2) ? word >> 8 : word & 0xff));
  }
  // A scratch file of this save's own beside the target, renamed over it
  // once it is on the disk: a failed or killed save, or another saving the
  // same name at once, never leaves the old file damaged, and a failed one
  // leaves no scratch file behind. A name that is not a file is refused.
  const FileResult r = outcome(FileResult::Op::Save, [&] {
    const fs::path file = resolve(name, EntryKind::File);
    if (!within(file)) return FileResult{FileResult::Op::Save, err::kPathNotFound, {}, {}, {}, 0};
    OutputFile out;
    int error = 0;
    if (!out.open(file, OutputFile::Others::Refuse) || !out.write(data.data(), data.size()) || !out.commit()) {
      const bool full = os::diskFull(out.error());
      error = out.fault() == OutputFile::Fault::Write ? (full ? err::kDiskFull : err::kDeviceIO) : err::kFileAccess;
    } else {
      for (MachineListener* listener : listeners_) listener->fileWritten(file);
    }
    return FileResult{FileResult::Op::Save, error, {}, {}, {}, 0};
  });
  return r.error != 0 ? fail(r.error) : true;
}

}  // namespace brindell
