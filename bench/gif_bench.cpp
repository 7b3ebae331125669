// The show with 256 flashing lights as a ten-second GIF at 640 x 480:
//  - as brindell-replay --gif makes it, on the virtual clock: the file's
//    size, and the time the encoder takes over every picture the show
//    shows (aims: under 1 MB, under a second);
//  - as the window's Shift+F12 makes it, paced by the real clock as the
//    window is: what keeping each picture costs the program's thread (the
//    encoding is on a thread of its own), and whether the file was saved.
//
//   bench_gif [--seconds N] [--keep FOLDER]   (N: the animation, default 10; FOLDER keeps the GIFs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "app/brindell.h"
#include "bench_util.h"
#include "host/headless/headless_host.h"
#include "lit_tree.h"
#include "machine/host_relay.h"
#include "output/animation.h"
#include "output/screen_capture.h"
#include "output/screenshot.h"
#include "show/screens.h"
#include "show/show_stage.h"

namespace {

using namespace brindell;
using Clock = std::chrono::steady_clock;

// The animation starts this long into the show.
constexpr std::int64_t kWarmUpMicros = 1'000'000;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Watches the screens shown from kWarmUpMicros into the show on, and ends
// the run a second after the animation.
class Frames : public HostRelay {
 public:
  Frames(Host& inner, std::int64_t micros) : HostRelay(inner), micros_(micros) {}
  void showStarts(std::int64_t at) { from = at + kWarmUpMicros; }
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    const std::int64_t t = meeting.at;
    at_ = t;  // the moment of the screen shown next
    if (t > from + micros_ + 1'000'000) throw RunStopped{};
    HostRelay::pollInput(meeting, keys);
  }

  std::int64_t from = std::numeric_limits<std::int64_t>::max() / 2;

 protected:
  std::int64_t micros_;
  std::int64_t at_ = 0;
};

// The lit tree's show on a machine over `host`, until the host stops it.
void runShow(Frames& host) {
  Machine m(host, BRINDELL_BINARY_DIR);
  Program p(m);
  bench::startProgram(p);
  bench::decorateWith256Lights(p);
  host.showStarts(m.elapsed());
  try {
    ShowStage(p);
  } catch (const RunStopped&) {}
}

// The replay's way: every screen shown from the warm-up on goes to the encoder.
class ReplayFrames final : public Frames {
 public:
  using Frames::Frames;
  void present(const Screen& screen) override {
    if (at_ < from || at_ > from + micros_ || (screens > 0 && screen.generation() == generation_)) return;
    if (!animation) animation.emplace(FrameSize{kScreenWidth, kScreenHeight}, screenshotSize(1), from);
    generation_ = screen.generation();
    ++screens;
    const auto t = Clock::now();
    animation->frame(screen.pixels(), at_);
    encoding += secondsSince(t);
  }
  std::vector<std::uint8_t> finish() {
    const auto t = Clock::now();
    auto bytes = animation ? animation->finish(from + micros_) : std::vector<std::uint8_t>();
    encoding += secondsSince(t);
    return bytes;
  }

  std::optional<Animation> animation;
  double encoding = 0;
  int screens = 0;

 private:
  std::uint64_t generation_ = 0;
};

// The window's way: a clock that really sleeps, and the screen capture the
// window host uses, told of each screen as the window host tells it.
class WindowFrames final : public Frames {
 public:
  WindowFrames(Host& inner, std::int64_t micros, Environment env) : Frames(inner, micros), capture(std::move(env)) {}
  std::int64_t now() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
  }
  void waitUntil(std::int64_t t) override { std::this_thread::sleep_until(start_ + std::chrono::microseconds(t)); }
  void present(const Screen& screen) override {
    if (!pressed_ && at_ >= from) {
      capture.animationKey();
      pressed_ = true;
    }
    const auto t = Clock::now();
    capture.shown(screen, at_);
    const double took = secondsSince(t);
    programThread += took;
    longest = std::max(longest, took);
    if (pressed_ && at_ <= from + micros_) ++calls;
    if (pressed_ && !outcome) outcome = capture.saved();
  }

  ScreenCapture capture;
  double programThread = 0, longest = 0;
  int calls = 0;
  std::optional<ScreenCapture::Outcome> outcome;

 private:
  Clock::time_point start_ = Clock::now();
  bool pressed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = bench::numberFlag(argc, argv, "--seconds", 10);
  const auto micros = static_cast<std::int64_t>(seconds * 1e6);
  // The GIFs go to a scratch folder, removed at the end, unless kept.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "brindell-gif-bench";
  bool keep = false;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--keep") {
      folder = argv[i + 1];
      keep = true;
    }
  std::filesystem::create_directories(folder);

  // The replay's GIF.
  HeadlessHost virtualClock;
  virtualClock.recordMusic(false);
  virtualClock.stopAfter(std::nullopt);
  ReplayFrames replay(virtualClock, micros);
  const auto runStart = Clock::now();
  runShow(replay);
  const std::vector<std::uint8_t> bytes = replay.finish();
  const double whole = secondsSince(runStart);
  std::string error;
  const auto file = folder / "replay.gif";
  if (!saveBytes(file, bytes, error)) std::printf("bench_gif: cannot write %s: %s\n", file.c_str(), error.c_str());
  std::printf("the show, 256 flashing lights, %.0f s as a 640 x 480 GIF:\n", seconds);
  std::printf("  replay (virtual clock): %d screens, %zu bytes (%.0f KB; aim < 1 MB)\n", replay.screens, bytes.size(),
              static_cast<double>(bytes.size()) / 1024.0);
  std::printf("    encoding %.3f s (aim < 1 s); the run with it %.3f s\n", replay.encoding, whole);

  // The window's GIF, in real time.
  const std::string pictures = folder.string();
  HeadlessHost keys;
  keys.recordMusic(false);
  keys.stopAfter(std::nullopt);
  WindowFrames window(keys, micros, [pictures](const char* name) -> const char* {
    return std::string_view(name) == "XDG_PICTURES_DIR" ? pictures.c_str() : nullptr;
  });
  runShow(window);
  if (!window.outcome) window.outcome = window.capture.stop();
  std::printf("  window (real clock): the program's thread spent %.1f ms on %d screens, at most %.2f ms on one\n",
              window.programThread * 1e3, window.calls, window.longest * 1e3);
  std::printf("    %s\n", window.outcome ? window.outcome->note.c_str() : "nothing saved");
  const bool met = bytes.size() < 1'000'000 && replay.encoding < 1.0 && window.outcome && window.outcome->error.empty();
  if (!met) std::printf("  MISSED an aim\n");
  if (!keep) std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
