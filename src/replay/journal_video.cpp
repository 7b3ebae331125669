#include "replay/journal_video.h"

#include <sstream>
#include <utility>

#include "replay/replay.h"
#include "replay/replay_video.h"

namespace brindell {

namespace {

// Thrown out of the run to drop the video.
struct Dropped {};

// Hands the run on to the video until it is dropped.
class Droppable final : public ReplayRecorder {
 public:
  Droppable(ReplayRecorder& video, const std::atomic<bool>* drop) : video_(video), drop_(drop) {}
  bool begin(std::int64_t end, std::ostream& errors) override { return video_.begin(end, errors); }
  void screen(const Screen& screen, std::int64_t at) override {
    check();
    video_.screen(screen, at);
  }
  void sound(std::span<const std::int16_t> samples) override {
    check();
    video_.sound(samples);
  }
  void stopped(std::int64_t at) override { video_.stopped(at); }

 private:
  void check() const {
    if (drop_ && drop_->load(std::memory_order_relaxed)) throw Dropped{};
  }
  ReplayRecorder& video_;
  const std::atomic<bool>* drop_;
};

}  // namespace

bool writeJournalVideo(const JournalVideoJob& job, const std::string& program, std::ostream& errors,
                       const std::atomic<bool>* drop) {
  ReplayOptions options;
  for (const std::string& line : JournalLines::of(job.journal)) options.script += line + "\n";
  options.scriptName = program + ": the video's journal";
  options.dir = job.folder;
  options.dataFolder = job.dataFolder;
  options.afterMicros = 0;      // the journal's End is the video's
  std::ostringstream progress;  // nobody waits on a terminal for it
  ReplayVideo video(job.file, job.journal.end() - job.from, progress, program);
  Droppable recorder(video, drop);
  options.recorder = &recorder;
  std::ostringstream out;  // what the program prints in text mode
  try {
    // 2: the journal does not replay, which the run has said.
    if (replay(options, out, errors) == 2) return false;
  } catch (const Dropped&) { return false; }
  return video.save(errors);
}

JournalVideo::JournalVideo(JournalVideoJob job, std::string program, std::function<void()> done) : file_(job.file) {
  worker_ = std::thread([this, job = std::move(job), program = std::move(program), done = std::move(done)] {
    std::ostringstream errors;
    const bool saved = writeJournalVideo(job, program, errors, &drop_);
    std::string why = errors.str();
    while (!why.empty() && why.back() == '\n') why.pop_back();
    if (!saved && why.empty()) why = program + ": the video of " + file_.string() + " was not made";
    {
      std::lock_guard hold(lock_);
      result_ = saved ? std::string() : why;
    }
    if (done) done();
  });
}

JournalVideo::~JournalVideo() {
  drop_ = true;
  worker_.join();
}

std::optional<std::string> JournalVideo::result() const {
  std::lock_guard hold(lock_);
  return result_;
}

}  // namespace brindell
