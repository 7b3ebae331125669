// Ctrl+F12's video as the window makes it, under Xvfb: the show goes on
// in the window while the next 30 seconds are recorded into the journal and
// then made into a video on its own thread. How long the window's thread
// goes without meeting the machine (the longest gap between two polls) and
// without drawing a frame, first for a stretch of the show with no video,
// then from the key until the video is saved; how long the video took to
// make once its 30 seconds were recorded, and its size. Aim: the longest
// poll gap while a video is made under 20 ms, a frame and a bit. (The
// frame gaps are mostly the show's own pauses between two flashes, which
// differ from one stretch of the show to the next.)
// Needs a display; without one it runs itself under xvfb-run.
//
//   bench_video_window [--baseline SECONDS]   (32: as long as the video's)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/brindell.h"
#include "bench_util.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/host_relay.h"
#include "machine/program_end.h"
#include "replay/journal_video.h"
#include "session/script.h"
#include "session/session.h"

namespace {

using namespace brindell;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kVideoMicros = 30'000'000;

double msSince(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The longest gaps between the window's meetings with the machine and
// between the frames it drew, since the last reset.
class Gaps final : public HostRelay {
 public:
  explicit Gaps(SdlHost& host) : HostRelay(host), host_(host) {}
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    const Clock::time_point now = Clock::now();
    if (lastPoll_) longestPoll = std::max(longestPoll, msSince(*lastPoll_, now));
    lastPoll_ = now;
    if (host_.framesShown() != frames_) {
      if (lastFrame_) longestFrame = std::max(longestFrame, msSince(*lastFrame_, now));
      frames_ = host_.framesShown();
      lastFrame_ = now;
    }
    if (stop) throw ProgramEnd{0};
    HostRelay::pollInput(meeting, keys);
  }
  void reset() {
    longestPoll = longestFrame = 0;
    lastPoll_.reset();
    lastFrame_.reset();
  }
  double longestPoll = 0, longestFrame = 0;
  bool stop = false;

 private:
  SdlHost& host_;
  std::optional<Clock::time_point> lastPoll_, lastFrame_;
  std::uint64_t frames_ = 0;
};

class Memory final : public JournalStore {
 public:
  void replace(std::vector<std::string>, bool) override {}
  void append(std::vector<std::string>) override {}
  std::optional<std::string> takeFault() override { return std::nullopt; }
};

// A stretch of the show with no video, then the video key, until it is saved.
class Front final : public SessionFront {
 public:
  Front(Gaps& gaps, double baseline, fs::path file, fs::path data)
      : gaps_(gaps), baseline_(baseline), file_(std::move(file)), data_(std::move(data)) {}
  std::optional<SessionRequest> request(std::int64_t) override {
    const Clock::time_point now = Clock::now();
    if (!began_) {
      began_ = now;
      gaps_.reset();
    }
    if (!asked_ && msSince(*began_, now) >= baseline_ * 1000) {
      asked_ = now;
      basePoll = gaps_.longestPoll;
      baseFrame = gaps_.longestFrame;
      gaps_.reset();
      return SessionRequest{SessionRequest::Kind::Clip, {}, {}, kVideoMicros};
    }
    if (video_ && video_->result()) {
      madeMs = msSince(*clipped_, now);
      result = *video_->result();
      video_.reset();
      gaps_.stop = true;
    }
    return std::nullopt;
  }
  void clipped(const Journal& journal, std::int64_t from) override {
    clipped_ = Clock::now();
    video_.emplace(JournalVideoJob{journal, from, file_, data_, data_}, "bench_video_window");
  }
  void note(const std::string&) override {}
  std::vector<std::string> takeSavedShots() override { return {}; }
  double timeOfDayNow() override { return 12 * 3600.0; }

  double basePoll = 0, baseFrame = 0, madeMs = 0;
  std::optional<std::string> result;

 private:
  Gaps& gaps_;
  double baseline_;
  fs::path file_, data_;
  std::optional<Clock::time_point> began_, asked_, clipped_;
  std::optional<JournalVideo> video_;
};

// The journal of the decorated tree taken to its show, from the keys of
// docs/decorated-tree.txt.
Journal intoTheShow() {
  std::ifstream in(fs::path(BRINDELL_SOURCE_DIR) / "docs" / "decorated-tree.txt");
  const std::string script{std::istreambuf_iterator<char>(in), {}};
  Journal j = freshJournal(12 * 3600.0);
  j.events.pop_back();  // its End
  ScriptReader reader(script);
  for (ScriptEvent e; reader.next(e);)
    if (e.kind == ScriptEvent::Kind::Key || e.kind == ScriptEvent::Kind::End) j.events.push_back(e);
  return j;
}

}  // namespace

int main(int argc, char** argv) {
  const double baseline = bench::numberFlag(argc, argv, "--baseline", 32);
  bench::needDisplay(argc, argv);
  const fs::path data = fs::canonical(fs::path(argv[0]).parent_path());
  std::error_code ec;
  const fs::path file = fs::temp_directory_path() / ("bench-video-window-" + std::to_string(::getpid()) + ".webm");
  int status = 0;
  try {
    SdlHost host;
    Gaps gaps(host);
    Front front(gaps, baseline, file, data);
    Memory store;
    SessionSetup setup{data, [&data](Machine& m) { return brindellMain(m, data); }, intoTheShow(), false, {}};
    runSession(gaps, front, store, std::move(setup));
    if (!front.result || !front.result->empty()) {
      std::printf("bench_video_window: no video: %s\n", front.result ? front.result->c_str() : "never made");
      return 1;
    }
    std::printf("the show in the window, %.0f s with no video: longest poll gap %.1f ms, frame gap %.1f ms\n", baseline,
                front.basePoll, front.baseFrame);
    std::printf("from Ctrl+F12 until its 30 s video was saved:  longest poll gap %.1f ms, frame gap %.1f ms\n",
                gaps.longestPoll, gaps.longestFrame);
    std::printf("the video made %.2f s after its 30 s were recorded, %.0f KB\n", front.madeMs / 1000,
                static_cast<double>(fs::file_size(file, ec)) / 1024);
    const bool met = gaps.longestPoll < 20.0;
    std::printf("aim: the longest poll gap while a video is made under 20 ms: %s\n", met ? "met" : "MISSED");
    status = met ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("bench_video_window: %s\n", e.what());
    status = 1;
  }
  fs::remove(file, ec);
  return status;
}
