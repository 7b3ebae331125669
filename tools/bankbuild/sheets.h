#pragma once
// Pictures of the bank to look at: a contact sheet of every picture, scaled
// up and labelled with its index, and a sample decorated tree put together
// from the bank the way the program's stages put it.
#include <cstdint>
#include <span>
#include <string>

namespace bankbuild {

bool writeContactSheet(const std::string& path, std::span<const std::int16_t> bank);
bool writeSampleTree(const std::string& path, std::span<const std::int16_t> bank);

}  // namespace bankbuild
