/*
 * Gathers the screens of a run into one animated GIF. watch() goes before the run and hooks it, so
 * that screens come in with their times; save() goes after it, closes the animation and writes the
 * file.
 */
#include "replay_gif.h"

#include <algorithm>
#include <string>
#include <utility>

#include "machine/screen.h"
#include "output/screenshot.h"
#include "system/os.h"

namespace brindell {

ReplayGif::ReplayGif(std::filesystem::path file, int multiple, std::int64_t micros)
    : file_(std::move(file)),
      micros_(micros),
      animation_({kScreenWidth, kScreenHeight}, screenshotSize(std::max(multiple, 1)), 0) {}

void ReplayGif::watch(ReplayOptions& options) {
  options.watchMicros = micros_;
  // The callback holds `this`, so this object must stay in place while `options` can still call
  // it.
  options.watch = [this](const Screen& screen, std::int64_t at) {
    // A screen not drawn on since is the same picture.
    if (!animation_.empty() && screen.generation() == generation_) return;
    generation_ = screen.generation();
    animation_.frame(screen.pixels(), at);
  };
}

bool ReplayGif::save(std::ostream& errors) {
  if (animation_.empty()) {
    errors << "brindell-replay: no animation for " << os::text(file_)
           << ": the program ended before the script and --after did\n";
    return false;
  }
  const std::vector<std::uint8_t> bytes = animation_.finish(micros_);
  // Stands when finish() gives no bytes, since saveBytes() is then not called.
  std::string error = "the animation could not be made";
  if (!bytes.empty() && saveBytes(file_, bytes, error)) return true;
  errors << "brindell-replay: cannot write " << os::text(file_) << ": " << error << "\n";
  return false;
}

}  // namespace brindell
