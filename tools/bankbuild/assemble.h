#pragma once
// Turns art/catalogue.txt and the drawings it names into the bank's
// pictures, each recoloured as its catalogue line asks.
#include <filesystem>
#include <vector>

#include "picture.h"
#include "problems.h"

namespace bankbuild {

std::vector<Picture> assemble(const std::filesystem::path& artDir, Problems& problems);

}  // namespace bankbuild
