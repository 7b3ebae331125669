/*
 * Walks the catalogue in order, loading each named drawing on first use, generating pixels where
 * the source asks for a generator, then applying the line's variant to make one picture. Faults go
 * into the problem list and skip the line, so the result may hold fewer pictures than the
 * catalogue has lines.
 */
#include "assemble.h"

#include <map>
#include <optional>

#include "art_source.h"
#include "assets/catalogue.h"
#include "foliage.h"
#include "recolour.h"

namespace bankbuild {

std::vector<Picture> assemble(const std::filesystem::path& artDir, Problems& problems) {
  std::vector<Picture> pictures;
  std::map<std::string, std::optional<Drawing>> drawings;  // each file read once
  for (const CatalogueLine& line : readCatalogue(artDir / "catalogue.txt", problems)) {
    auto found = drawings.find(line.drawing);
    if (found == drawings.end())
      found = drawings.emplace(line.drawing, readDrawing(artDir, line.drawing, problems)).first;
    if (!found->second) continue;  // already reported
    Drawing& d = *found->second;
    const std::string where = "catalogue.txt:" + std::to_string(line.line);

    // Runs once per drawing: the pixels are stored in the cached drawing, so later lines with
    // other variants recolour the same needles.
    if (d.generator && d.pixels.empty()) {
      if (d.generator->kind != "fir-needles") {
        problems.add(d.file, "source", "unknown generator '" + d.generator->kind + "'");
        // Emptying the cache entry makes later lines naming this drawing skip quietly instead of
        // reporting it again.
        found->second.reset();
        continue;
      }
      // The centre line of the tree area, in the texture's own columns.
      const int centre = 440 - brindell::catalogue::kTextureCorner.x;
      d.pixels = firNeedles(d.width, d.height, centre, d.generator->seed);
    }

    Variant plain;
    for (std::size_t i = 0; i < plain.map.size(); ++i) plain.map[i] = static_cast<std::uint8_t>(i);
    const Variant* v = &plain;
    if (!line.variant.empty()) {
      auto it = d.variants.find(line.variant);
      if (it == d.variants.end()) {
        problems.add(where, "source", d.file + " has no variant '" + line.variant + "'");
        continue;
      }
      v = &it->second;
    }
    Picture p;
    p.index = line.index;
    p.source = line.variant.empty() ? d.file : d.file + " " + line.variant;
    p.width = d.width;
    p.height = d.height;
    p.pixels = recolour(d.pixels, d.width, d.height, *v);
    pictures.push_back(std::move(p));
  }
  return pictures;
}

}  // namespace bankbuild
