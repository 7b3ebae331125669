// The carols of a show as the window host plays them, through SDL's disk
// audio driver in real time, against what `brindell-replay --wav` writes on
// the virtual clock: the same notes at the same sample positions. The show
// is left with Q once the given segment has been queued; that segment plays
// to its end. Needs a display; without one it runs itself under xvfb-run.
//
//   bench_carol_wav [--segments N]   (default 4: the first carol, about 35 s)
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/brindell.h"
#include "bench_util.h"
#include "music_signal.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host_relay.h"
#include "platform/program_end.h"
#include "platform/square_voice.h"
#include "show/show_stage.h"
#include "sound_record.h"

namespace {

using namespace brindell;

// Presses Q once the carols have queued the last segment wanted.
class QuitAfter final : public HostRelay {
 public:
  QuitAfter(Host& inner, int segments) : HostRelay(inner), segments_(segments) {}
  void watch(const State& state) { state_ = &state; }
  int startAudio(AudioPull& pull) override { return rate = HostRelay::startAudio(pull); }
  int rate = 0;
  void pollInput(std::int64_t t, KeySink& keys) override {
    HostRelay::pollInput(t, keys);
    if (state_ && !pressed_ && state_->tuneIndex >= segments_) {
      pressed_ = true;
      keys.keyPressed("q");
    }
  }

 private:
  int segments_;
  const State* state_ = nullptr;
  bool pressed_ = false;
};

// The show without lights until Q, then until the last note has sounded.
void playShow(Machine& m, QuitAfter& quit) {
  Program p(m);
  installHandlers(p);
  m.screenGraphics();
  quit.watch(p.state);
  ShowStage(p);
  m.play("mf");  // a foreground string returns once the queue has played out
}

// Notes as runs of sound, counted from the first sample that sounds.
std::vector<bench::Sounded> notesFromFirst(const std::vector<float>& x, int fade) {
  auto notes = bench::soundedNotes(x, fade);
  if (notes.empty()) return notes;
  const std::int64_t origin = notes.front().start;
  for (auto& n : notes) {
    n.start -= origin;
    n.end -= origin;
  }
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  int segments = 4;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--segments") == 0) segments = std::clamp(std::atoi(argv[i + 1]), 1, 21);
  bench::needDisplay(argc, argv);
  const std::string file = "/tmp/brindell-carol-wav-bench-" + std::to_string(getpid()) + ".f32";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

  // In the window, with the disk driver pulling in real time.
  int rate = 0;
  try {
    SdlHost window;
    QuitAfter quit(window, segments);
    Machine m(quit);
    rate = quit.rate;
    if (rate == 0) {
      std::printf("bench_carol_wav: the disk audio driver did not open\n");
      return 2;
    }
    playShow(m, quit);
  } catch (const ProgramEnd& end) {
    std::printf("bench_carol_wav: the host ended the run (status %d)\n", end.status);
    return 1;
  }
  const std::vector<float> played = bench::readSamples(file);
  std::remove(file.c_str());

  // On the virtual clock, as brindell-replay --wav records it.
  HeadlessHost headless;
  headless.stopAfter(std::nullopt);
  SoundRecord record(headless);
  std::vector<std::int16_t> samples;
  record.onSamples([&](std::span<const std::int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); });
  QuitAfter quit(record, segments);
  {
    Machine m(quit);
    playShow(m, quit);
    record.renderUntil(m.elapsed());
  }
  std::vector<float> recorded;
  for (std::int16_t s : samples) recorded.push_back(static_cast<float>(s) / 32767.0f);

  // The device's floats as the WAV would hold them, for a sample-for-sample look.
  const int fade = SquareVoice::rampSamples(rate);
  const auto a = notesFromFirst(played, fade), b = notesFromFirst(recorded, fade);
  std::printf("the carols of a show, segments 1 to %d: disk driver at %d Hz against --wav at %d Hz\n", segments, rate,
              SoundRecord::kRate);
  std::printf("  notes sounded             %zu in the window, %zu in the WAV\n", a.size(), b.size());
  std::int64_t worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    worst = std::max({worst, std::abs(a[i].start - b[i].start), std::abs(a[i].end - b[i].end)});
  // A note's edges fall on the first sample at or past their tick; where the
  // first note starts sets how the tick grid meets the sample grid, so an
  // edge may land one sample either way.
  std::printf(
      "  largest difference        %lld samples in a note's start or end, counted from the first note"
      "   (aim <= 1)\n",
      static_cast<long long>(worst));
  std::size_t same = 0, compared = 0;
  if (!a.empty() && !b.empty() && rate == SoundRecord::kRate) {
    const std::size_t pa = static_cast<std::size_t>(bench::soundedNotes(played, fade).front().start);
    const std::size_t pb = static_cast<std::size_t>(bench::soundedNotes(recorded, fade).front().start);
    compared = std::min(played.size() - pa, recorded.size() - pb);
    for (std::size_t i = 0; i < compared; ++i) same += SoundRecord::pcm16(played[pa + i]) == samples[pb + i];
  }
  std::printf("  identical 16-bit samples  %zu of %zu\n", same, compared);
  const bool met = a.size() == b.size() && !a.empty() && worst <= 1;
  if (!met) std::printf("  MISSED: the two differ\n");
  return met ? 0 : 1;
}
