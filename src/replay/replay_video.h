#pragma once
// --video: the run, or its last seconds, as a WebM video of what the window
// shows and plays (see video_writer.h): the pictures at 1280 x 960 as the
// window's screenshots are, 30 a second, and --wav's very samples.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "output/video/video_writer.h"
#include "replay/replay.h"

namespace brindell {

class ReplayVideo final : public ReplayRecorder {
 public:
  // At most a virtual day, as --after.
  static constexpr std::int64_t kLongestMicros = 86'400'000'000;
  // A long video says how far it is, every this much of it.
  static constexpr std::int64_t kProgressMicros = 10'000'000;

  // The run's last `micros` (the whole run when none); how far the
  // encoding is goes to `progress`. Its messages begin with `program`.
  ReplayVideo(std::filesystem::path file, std::optional<std::int64_t> micros, std::ostream& progress,
              std::string program = "brindell-replay");
  // Makes `options` show the run to the video.
  void record(ReplayOptions& options) { options.recorder = this; }

  bool begin(std::int64_t end, std::ostream& errors) override;
  void screen(const Screen& screen, std::int64_t at) override;
  void sound(std::span<const std::int16_t> samples) override;
  void stopped(std::int64_t at) override { stoppedAt_ = at; }
  // Writes the rest of the file; false, said on `errors`, when it cannot be
  // written (no partial file is left), and when the run never began.
  bool save(std::ostream& errors);

  std::int64_t start() const { return start_; }

 private:
  // A long video says how far it is.
  void sayHowFar();

  std::filesystem::path file_;
  std::optional<std::int64_t> micros_;
  std::ostream& progress_;
  std::string program_;
  VideoWriter writer_;
  std::int64_t start_ = 0, end_ = 0;
  std::int64_t heard_ = 0;  // samples handed over, from the machine's start
  std::optional<std::int64_t> stoppedAt_;
  std::int64_t nextProgress_ = kProgressMicros;
  bool begun_ = false, failed_ = false;
  std::uint64_t generation_ = 0;
  bool shown_ = false;
};

}  // namespace brindell
