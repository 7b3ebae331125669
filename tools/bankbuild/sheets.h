#pragma once
// Pictures of the bank to look at: a contact sheet of every picture, scaled
// up and labelled with its index, and a sample decorated tree put together
// from the bank the way the program's stages put it.
#include <cstdint>
#include <span>
#include <string>

#include "machine/screen.h"

namespace bankbuild {

bool writeContactSheet(const std::string& path, std::span<const std::int16_t> bank);
bool writeSampleTree(const std::string& path, std::span<const std::int16_t> bank);

// The first sample tree alone on a black screen: texture, stand 1, star 2
// and its decorations; its outline starts on this row.
inline constexpr int kSampleTopRow = 30;
void renderSampleTree(brindell::Screen& s, std::span<const std::int16_t> bank);

// The program's icon, the sample tree scaled down, as SIZExSIZE/brindell.png
// in the folder for each of the usual icon sizes, and as maskable-SIZE.png
// for a web app's launcher, which may cut it to a circle or a rounded square.
bool writeIcons(const std::string& folder, std::span<const std::int16_t> bank);

}  // namespace bankbuild
