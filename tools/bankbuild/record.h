#pragma once
// Picture records (width, height, four plane strips per row) and the
// memory-image file that carries the whole bank.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "picture.h"

namespace bankbuild {

std::vector<std::int16_t> packRecord(const Picture& p);

// Header (marker 0xFD, segment and offset 0, payload length), then every
// word low byte first. Written beside the target and renamed into place, so
// a failed write leaves no half file. False when it cannot be written.
bool writeMemoryImage(const std::filesystem::path& path, std::span<const std::int16_t> words);

}  // namespace bankbuild
