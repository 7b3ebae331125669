#pragma once
// How a folder listing looks on the 80-column text grid: the folder's path,
// the matching entries in 18-column places, four to a row, and the free
// space. Pure text, so the layout is testable without a file system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindell {

struct ListedEntry {
  std::string name;
  bool folder = false;
};

// Whether a name matches a pattern of "*" (any run) and "?" (any one
// character), whatever the case of either.
bool matchesPattern(std::string_view pattern, std::string_view name);

// The path as it fits in `width` columns: whole, or "..." and its last part.
std::string fitPath(std::string_view path, std::size_t width);

// The listing's rows, each at most 80 columns: the path, the entries sorted
// by name ignoring case, the free space. With no entries, only the path.
// When the whole listing would take more than `rows` rows, the entries that
// fit are shown and one row says how many more there are.
std::vector<std::string> listingLines(std::string_view path, std::vector<ListedEntry> entries, std::uintmax_t freeBytes,
                                      std::size_t rows);

}  // namespace brindell
