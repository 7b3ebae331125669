#pragma once
// Screenshots as a desktop user expects them: in the window's 4:3 shape and
// sharp, made by the window's own scaler at a whole multiple of 640 x 480,
// and kept in the user's pictures folder.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/common/frame_scale.h"
#include "platform/host/common/places.h"
#include "platform/screen.h"

namespace brindell {

// The window's picture, 640 x 480 times `multiple`.
inline FrameSize screenshotSize(int multiple) { return {640 * multiple, 480 * multiple}; }
// Writes the screen so, as an RGB PNG; false when the file cannot be written.
bool writeScreenshot(const std::filesystem::path& file, const Screen& screen, int multiple);

// The Brindell folder in the user's pictures folder (xdgUserDir), made if
// need be, or the current folder when there is none or it cannot be made.
std::filesystem::path screenshotFolder(const Environment& env);
// A file as the user knows it: under ~ when in the home folder.
std::string shownPath(const std::filesystem::path& file);
// brindell-YYYYMMDD-HHMMSS.png (or another extension, such as an
// animation's .gif) in folder, with -2, -3, ... when that name is taken, so
// that two screenshots in one second do not overwrite each other.
std::filesystem::path screenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                     std::string_view extension = ".png");

}  // namespace brindell
