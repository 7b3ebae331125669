#pragma once
// Screenshots as a desktop user expects them: in the window's 4:3 shape and
// sharp, made by the window's own scaler at a whole multiple of 640 x 480,
// and kept in the user's pictures folder.
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "output/frame_scale.h"
#include "system/places.h"

namespace brindell {

// The window's picture, 640 x 480 times `multiple`.
inline FrameSize screenshotSize(int multiple) { return {640 * multiple, 480 * multiple}; }
// A screenshot's multiple: 1280 x 960.
inline constexpr int kScreenshotMultiple = 2;
// The palette as the PNG writer (and an X server's 24-bit picture) keeps
// it: red, green, blue from the high byte down.
std::array<std::uint32_t, 16> rgbPalette();
// The screen so, row by row, each pixel its palette entry (four channels in
// the order the caller's picture keeps them).
std::vector<std::uint32_t> screenshotPixels(const Screen& screen, int multiple,
                                            std::span<const std::uint32_t, 16> palette);
// Writes the screen so, as an RGB PNG; false when the file cannot be written.
bool writeScreenshot(const std::filesystem::path& file, const Screen& screen, int multiple);
// The screen so, as the bytes of an RGB PNG; none when it cannot be made.
std::optional<std::vector<std::uint8_t>> screenshotPng(const Screen& screen, int multiple);

// Where screenshots go, the first that takes one: the Brindell folder in the
// user's pictures folder (picturesFolder), made if need be, then the home
// folder; never the folder the program was started in.
std::vector<std::filesystem::path> screenshotFolders(const Environment& env);
// A file as the user knows it: under ~ when in the home folder.
std::string shownPath(const std::filesystem::path& file);
// Puts a picture in folder as brindell-YYYYMMDD-HHMMSS.png, or with -2, -3,
// ... when that name is taken. It is written into a scratch file of its own
// and then given a name nobody holds, so that two windows saving in one
// second each keep theirs and no file is ever overwritten. The name given,
// or none, leaving nothing behind, when the folder cannot take it.
std::optional<std::filesystem::path> storeScreenshot(const std::filesystem::path& folder, const std::tm& time,
                                                     std::span<const std::uint8_t> png);

// brindell-YYYYMMDD-HHMMSS.png (or another extension, such as an
// animation's .gif) in folder, with -2, -3, ... when that name is taken, so
// that two screenshots in one second do not overwrite each other.
std::filesystem::path screenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                     std::string_view extension = ".png");

}  // namespace brindell
