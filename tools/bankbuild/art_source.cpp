/*
 * Parses the line-based text that describes pictures. A drawing is a header of keyword lines
 * followed, unless it is generated, by pixel rows; the catalogue is one independent entry per
 * line. The helpers signal bad input through their return value, and the readers turn that into
 * entries in the caller's problem list, with the line number where one applies. A broken drawing
 * yields nothing, whereas a broken catalogue line is dropped and the others are kept.
 */
#include "art_source.h"

#include <fstream>
#include <sstream>

namespace bankbuild {
namespace {

// Gives 0 to 15, upper and lower case alike ('C' is 'C' - 'A' + 10 = 12), or -1, which callers
// test to refuse the character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A pixel: a hex colour number, or '.' for black so shapes stand out.
int pixelValue(char c) { return c == '.' ? 0 : hexDigit(c); }

bool isComment(const std::string& text) { return text.empty() || text[0] == '#'; }

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

bool parseVariant(std::istringstream& words, Variant& v, std::string& why) {
  // Starting from the identity leaves unnamed colours as they are. Entries are indexed by the
  // drawn colour, so "C=3 3=5" sets map[12] to 3 and map[3] to 5, and the entry for C stays 3.
  for (std::size_t i = 0; i < v.map.size(); ++i) v.map[i] = static_cast<std::uint8_t>(i);
  std::array<bool, 16> seen{};
  std::string word;
  while (words >> word) {
    if (word == "mirror" || word == "flip") {
      (word == "mirror" ? v.mirror : v.flip) = true;
      continue;
    }
    const int from = word.size() == 3 && word[1] == '=' ? hexDigit(word[0]) : -1;
    const int to = word.size() == 3 ? hexDigit(word[2]) : -1;
    if (from < 0 || to < 0) {
      why = "'" + word + "' is not a colour change like C=3";
      return false;
    }
    if (seen[static_cast<std::size_t>(from)]) {
      why = "colour " + word.substr(0, 1) + " is changed twice";
      return false;
    }
    seen[static_cast<std::size_t>(from)] = true;
    v.map[static_cast<std::size_t>(from)] = static_cast<std::uint8_t>(to);
  }
  return true;
}

}  // namespace

std::optional<Drawing> readDrawing(const std::filesystem::path& artDir, const std::string& file, Problems& problems) {
  std::ifstream in(artDir / file);
  if (!in) {
    problems.add(file, "source", "cannot be read");
    return std::nullopt;
  }
  Drawing d;
  d.file = file;
  bool sized = false, inPixels = false, broken = false;
  int row = 0, lineNo = 0;
  std::string text;
  // Setting broken ends the reading loop, so a drawing reports its first fault only; lineNo is
  // captured by reference and names the current line.
  auto fail = [&](const std::string& why) {
    problems.add(where(file, lineNo), "source", why);
    broken = true;
  };
  while (std::getline(in, text) && !broken) {
    ++lineNo;
    // After the pixels line every line is a row, so comments and keywords are no longer
    // recognised; past the last row only empty lines pass.
    if (inPixels) {
      if (row == d.height) {
        if (!text.empty()) fail("more than the " + std::to_string(d.height) + " pixel rows of its size");
        continue;
      }
      if (static_cast<int>(text.size()) != d.width) {
        fail("pixel row " + std::to_string(row) + " is " + std::to_string(text.size()) + " wide, not " +
             std::to_string(d.width));
        break;
      }
      for (char c : text) {
        const int v = pixelValue(c);
        if (v < 0) {
          fail(std::string("'") + c + "' is not a colour (0-9, A-F or '.')");
          break;
        }
        d.pixels.push_back(static_cast<std::uint8_t>(v));
      }
      ++row;
      continue;
    }
    if (isComment(text)) continue;
    std::istringstream words(text);
    std::string key;
    words >> key;
    if (key == "size") {
      if (!(words >> d.width >> d.height) || d.width < 1 || d.height < 1)
        fail("size needs a width and a height of at least 1");
      sized = true;
    } else if (key == "variant") {
      std::string name;
      std::string why;
      Variant v;
      if (!(words >> name)) fail("variant needs a name");
      else if (d.variants.count(name)) fail("variant '" + name + "' is defined twice");
      else if (!parseVariant(words, v, why)) fail(why);
      else d.variants.emplace(name, v);
    } else if (key == "generator") {
      Generator g;
      if (!(words >> g.kind)) fail("generator needs a kind");
      d.generator = g;
    } else if (key == "seed") {
      // Read as a wider signed type so that -1 or 4294967296 is refused instead of wrapping into
      // 32 bits. The generator line must come first, as the seed is stored in it.
      long long seed = -1;
      if (!d.generator || !(words >> seed) || seed < 0 || seed > 0xffffffffLL)
        fail("seed needs a generator and a number 0..4294967295");
      else d.generator->seed = static_cast<std::uint32_t>(seed);
    } else if (key == "pixels") {
      if (!sized) fail("pixels before size");
      else if (d.generator) fail("a generated picture has no pixels");
      inPixels = true;
    } else {
      fail("unknown line '" + text + "'");
    }
  }
  if (broken) return std::nullopt;
  if (!sized) {
    problems.add(file, "source", "no size");
    return std::nullopt;
  }
  // Extra rows were caught in the loop, so this finds missing ones, including a file with neither
  // pixels nor generator, where row is 0 and height at least 1.
  if (!d.generator && row != d.height) {
    problems.add(file, "source",
                 "has " + std::to_string(row) + " pixel rows, its size says " + std::to_string(d.height));
    return std::nullopt;
  }
  return d;
}

std::vector<CatalogueLine> readCatalogue(const std::filesystem::path& file, Problems& problems) {
  std::vector<CatalogueLine> lines;
  const std::string name = file.filename().string();
  std::ifstream in(file);
  if (!in) {
    problems.add(name, "source", "cannot be read");
    return lines;
  }
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    if (isComment(text)) continue;
    std::istringstream words(text);
    CatalogueLine c;
    c.line = lineNo;
    std::string extra;
    if (!(words >> c.index >> c.drawing)) {
      problems.add(where(name, lineNo), "source", "expected an index and a drawing");
      continue;
    }
    // The variant is optional: when the line ends here it stays empty, and the read into extra
    // fails as well.
    words >> c.variant;
    if (words >> extra) {
      problems.add(where(name, lineNo), "source", "unexpected '" + extra + "'");
      continue;
    }
    lines.push_back(c);
  }
  return lines;
}

}  // namespace bankbuild
