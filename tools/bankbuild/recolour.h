#pragma once
// Colour variants: one drawing, its colours substituted (and maybe mirrored).
#include <cstdint>
#include <vector>

#include "art_source.h"

namespace bankbuild {

std::vector<std::uint8_t> recolour(const std::vector<std::uint8_t>& pixels, int width, int height, const Variant& v);

}  // namespace bankbuild
