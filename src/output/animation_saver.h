#pragma once
// An animation made beside the live program: the program's thread hands
// over what changed in each picture (a copy, at once) and goes on; a thread
// of its own encodes the pictures and, once the animation is finished,
// saves the file. So making a GIF neither stops nor slows what is shown.
// Where there are no threads (the page), each picture is encoded as it is
// handed over, a rectangle of changed pixels at a time, and the file saved
// as the animation finishes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "output/frame_scale.h"

namespace brindell {

class Animation;

class AnimationSaver {
 public:
  // Bytes handed over but not yet encoded, at most. Past that, a change
  // joins the last one waiting, as a picture too short to show would, so a
  // computer too slow to keep up makes fewer frames rather than use memory.
  static constexpr std::size_t kMostWaitingBytes = 8u << 20;

  // An animation of pictures of `source` colour numbers shown as `out`
  // pixels, from emulated moment `start` on, for `file`. `saved`, when set,
  // is called from the saving thread once the file is written or has failed.
  AnimationSaver(std::filesystem::path file, FrameSize source, FrameSize out, std::int64_t start,
                 std::function<void()> saved = {});
  // Finishes the animation at the last picture's moment if it was not
  // finished, and waits until it is saved.
  ~AnimationSaver();
  AnimationSaver(const AnimationSaver&) = delete;
  AnimationSaver& operator=(const AnimationSaver&) = delete;

  // The screen as shown from emulated moment `at` on.
  void frame(std::span<const std::uint8_t> pixels, std::int64_t at);
  // No more pictures: the last lasts until `end`; then the file is saved.
  void finish(std::int64_t end);
  bool finishing() const { return finished_; }
  // Once saved: empty when the file was written, else why it was not;
  // nullopt until then.
  std::optional<std::string> result() const;
  // Waits until saved, and says so as result() does.
  std::string wait();
  const std::filesystem::path& file() const { return file_; }

 private:
  // What changed: the rectangle's pixels, row by row.
  struct Change {
    FrameRect rect;
    std::vector<std::uint8_t> pixels;
    std::int64_t at;
  };
  Change changeOf(FrameRect rect, std::int64_t at) const;
  void run(std::int64_t start, FrameSize out);
  // Saves the animation's bytes and says how that went.
  void save(const std::vector<std::uint8_t>& bytes);

  const std::filesystem::path file_;
  const FrameSize source_;
  std::function<void()> saved_;
  // The program's thread's own: the last picture handed over, and when.
  std::vector<std::uint8_t> handed_;
  std::int64_t lastAt_;
  bool finished_ = false;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Change> waiting_;
  std::size_t waitingBytes_ = 0;
  std::optional<std::int64_t> end_;
  std::optional<std::string> result_;
  std::thread worker_;
  std::unique_ptr<Animation> here_;  // encoding on the program's thread, where there are no others
};

}  // namespace brindell
