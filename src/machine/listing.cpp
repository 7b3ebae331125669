#include "machine/listing.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "machine/screen.h"

namespace brindell {

namespace {

constexpr std::size_t kRow = kTextColumns;
constexpr std::size_t kPlace = 18;
constexpr std::size_t kTag = 6;  // "<DIR> " or six blanks

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// An 8.3 name takes one place: the base in 8 columns, the dot and extension
// in 4, then the tag. A longer name is shown whole, in as many places as it
// needs, or in whole rows when it is wider than a row's four places.
std::string entryText(const ListedEntry& e) {
  const std::string tag = e.folder ? "<DIR> " : std::string(kTag, ' ');
  const std::size_t dot = e.name.rfind('.');
  const std::size_t baseLength = (dot == std::string::npos || dot == 0) ? e.name.size() : dot;
  if (baseLength <= 8 && e.name.size() - baseLength <= 4)
    return padded(e.name.substr(0, baseLength), 8) + padded(e.name.substr(baseLength), 4) + tag;
  const std::size_t places = (e.name.size() + kTag + kPlace - 1) / kPlace;
  const std::size_t width = places * kPlace <= kRow ? places * kPlace : (e.name.size() + kTag + kRow - 1) / kRow * kRow;
  return padded(e.name, width - kTag) + tag;
}

struct Row {
  std::string text;
  std::size_t entriesDone;  // entries complete by the end of this row
};

// A new row begins when the next place would reach column 80, so four
// places fit; after the last entry a row always ends, which leaves an empty
// row when the last one was full.
std::vector<Row> entryRows(const std::vector<ListedEntry>& entries) {
  std::vector<Row> rows;
  std::string row;
  std::size_t done = 0;
  for (const ListedEntry& e : entries) {
    const std::string text = entryText(e);
    if (!row.empty() && row.size() + text.size() > kRow) rows.push_back({std::exchange(row, {}), done});
    row += text;
    ++done;
    for (; row.size() > kRow; row.erase(0, kRow)) rows.push_back({row.substr(0, kRow), done - 1});
    if (row.size() + kPlace >= kRow) rows.push_back({std::exchange(row, {}), done});
  }
  rows.push_back({row, done});
  return rows;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // Greedy match with one remembered star: linear, and enough for * and ?.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string fitPath(std::string_view path, std::size_t width) {
  if (path.size() <= width) return std::string(path);
  if (width <= 3) return std::string(width, '.');
  std::string_view tail = path.substr(path.size() - (width - 3));
  // Start the tail at a folder boundary when one lies in it.
  if (const std::size_t slash = tail.find_first_of("/\\"); slash != std::string_view::npos && slash + 1 < tail.size())
    tail.remove_prefix(slash);
  std::string out = "...";
  out += tail;
  return out;
}

std::vector<std::string> listingLines(std::string_view path, std::vector<ListedEntry> entries, std::uintmax_t freeBytes,
                                      std::size_t rows) {
  std::vector<std::string> lines{fitPath(path, kRow)};
  if (entries.empty()) return lines;
  const auto caseless = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
  };
  // Names equal but for case still get a fixed order.
  std::sort(entries.begin(), entries.end(), [&](const ListedEntry& a, const ListedEntry& b) {
    return caseless(a.name, b.name) || (!caseless(b.name, a.name) && a.name < b.name);
  });
  const std::vector<Row> body = entryRows(entries);
  const std::size_t room = rows >= 3 ? rows - 3 : 0;  // the path, the "more" row, the free space
  if (body.size() + 2 <= rows) {
    for (const Row& r : body) lines.push_back(r.text);
  } else {
    for (std::size_t i = 0; i < room; ++i) lines.push_back(body[i].text);
    const std::size_t shown = room ? body[room - 1].entriesDone : 0;
    lines.push_back(std::string("... and ").append(std::to_string(entries.size() - shown)).append(" more"));
  }
  lines.push_back(std::string(" ").append(std::to_string(freeBytes)).append(" Bytes free"));
  return lines;
}

}  // namespace brindell
