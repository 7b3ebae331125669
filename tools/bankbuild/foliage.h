#pragma once
// The foliage texture: tiers of drooping fir branches, dense with needles,
// lit from above. Integer arithmetic and a fixed seed, so the same source
// always gives the same pixels on every machine.
#include <cstdint>
#include <vector>

namespace bankbuild {

// Colour numbers, row by row. centreX is the column the tree's centre line
// lies just right of; branches grow outwards from it.
std::vector<std::uint8_t> firNeedles(int width, int height, int centreX, std::uint32_t seed);

}  // namespace bankbuild
