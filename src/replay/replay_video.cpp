#include "replay/replay_video.h"

#include <algorithm>
#include <utility>

#include "machine/screen.h"
#include "output/screenshot.h"

namespace brindell {

ReplayVideo::ReplayVideo(std::filesystem::path file, std::optional<std::int64_t> micros, std::ostream& progress,
                         std::string program)
    : file_(std::move(file)), micros_(micros), progress_(progress), program_(std::move(program)) {}

bool ReplayVideo::begin(std::int64_t end, std::ostream& errors) {
  end_ = end;
  start_ = micros_ ? std::max<std::int64_t>(end - *micros_, 0) : 0;
  begun_ = writer_.open(file_, {kScreenWidth, kScreenHeight}, screenshotSize(kScreenshotMultiple), start_);
  if (begun_) return true;
  errors << program_ << ": cannot write " << file_.string() << ": " << writer_.reason() << "\n";
  return false;
}

void ReplayVideo::screen(const Screen& screen, std::int64_t at) {
  // A screen not drawn on since is the same picture.
  if (failed_ || at > end_ || (shown_ && screen.generation() == generation_)) return;
  shown_ = true;
  generation_ = screen.generation();
  if (!writer_.frame(screen.pixels(), at)) failed_ = true;
  sayHowFar();
}

void ReplayVideo::sayHowFar() {
  const std::int64_t length = end_ - start_;
  if (length > kProgressMicros && writer_.encodedMicros() >= nextProgress_) {
    progress_ << program_ << ": video " << writer_.encodedMicros() / 1'000'000 << " s of " << length / 1'000'000
              << " s\n";
    nextProgress_ += kProgressMicros;
  }
}

void ReplayVideo::sound(std::span<const std::int16_t> samples) {
  // Only the samples up to the video's end.
  const std::int64_t most = std::max<std::int64_t>(end_ * VideoWriter::kSampleRate / 1'000'000 - heard_, 0);
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(most, static_cast<std::int64_t>(samples.size())));
  heard_ += static_cast<std::int64_t>(samples.size());
  if (failed_) return;
  if (n > 0 && !writer_.sound(samples.first(n))) failed_ = true;
  // The samples keep time: the pictures up to them are encoded as they go.
  const std::int64_t now = std::min(heard_ * 1'000'000 / VideoWriter::kSampleRate, end_);
  if (!failed_ && !writer_.until(now)) failed_ = true;
  sayHowFar();
}

bool ReplayVideo::save(std::ostream& errors) {
  if (!begun_) return false;  // the replay has said why it did not run
  // The program may have ended before the run's planned end.
  if (!failed_ && writer_.finish(std::min(end_, stoppedAt_.value_or(end_)))) return true;
  errors << program_ << ": cannot write " << file_.string() << ": " << writer_.reason() << "\n";
  return false;
}

}  // namespace brindell
