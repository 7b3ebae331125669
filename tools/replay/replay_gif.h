#pragma once
// --gif: the screens of the seconds after the script and --after, as the
// window shows them, as an animated GIF (see animation.h).
#include <cstdint>
#include <filesystem>
#include <ostream>

#include "output/animation.h"
#include "replay/replay.h"

namespace brindell {

class ReplayGif {
 public:
  static constexpr std::int64_t kDefaultMicros = 10'000'000;
  // At most ten minutes of the show.
  static constexpr std::int64_t kLongestMicros = 600'000'000;

  // Pictures 640 x 480 times `multiple` (at least 1), for `micros`.
  ReplayGif(std::filesystem::path file, int multiple, std::int64_t micros);
  // Has the run go on for the animation and show it every screen.
  void watch(ReplayOptions& options);
  // Writes the file; false, said on `errors`, when there is nothing to
  // write or it cannot be written (no partial file is left).
  bool save(std::ostream& errors);

 private:
  std::filesystem::path file_;
  std::int64_t micros_;
  Animation animation_;
  std::uint64_t generation_ = 0;
};

}  // namespace brindell
