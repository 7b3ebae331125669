#pragma once
// The readable picture sources under art/: drawings (one hex digit or '.'
// per pixel), their colour variants, the foliage generator's settings and
// the catalogue that says which drawing and variant fills each bank index.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "problems.h"

namespace bankbuild {

// A recolouring of a drawing: every colour maps at once (no chains), and the
// result may be mirrored left to right or flipped upside down.
struct Variant {
  std::array<std::uint8_t, 16> map{};
  bool mirror = false;
  bool flip = false;
};

struct Generator {
  std::string kind;
  std::uint32_t seed = 0;
};

struct Drawing {
  std::string file;  // relative to the art folder, for messages
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;    // colour numbers, row by row
  std::optional<Generator> generator;  // set for a generated picture
  std::map<std::string, Variant> variants;
};

struct CatalogueLine {
  int line = 0;
  long index = 0;
  std::string drawing;  // file relative to the art folder
  std::string variant;  // empty: as drawn
};

// Read a drawing or generator source; nullopt (with problems noted) if broken.
std::optional<Drawing> readDrawing(const std::filesystem::path& artDir, const std::string& file, Problems& problems);
// Read art/catalogue.txt.
std::vector<CatalogueLine> readCatalogue(const std::filesystem::path& file, Problems& problems);

}  // namespace bankbuild
