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
#include "host/headless/headless_host.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/host_relay.h"
#include "machine/program_end.h"
#include "machine/square_voice.h"
#include "music_signal.h"
#include "replay/sound_record.h"
#include "show/show_stage.h"

namespace {

using namespace brindell;

// Presses Q once the carols have queued the last segment wanted.
class QuitAfter final : public HostRelay {
 public:
  QuitAfter(Host& inner, int segments) : HostRelay(inner), segments_(segments) {}
  void watch(const State& state) { state_ = &state; }
  bool startAudio(AudioPull& pull) override {
    rate = HostRelay::startAudio(pull) ? AudioPull::kRate : 0;
    return rate != 0;
  }
  int rate = 0;
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    HostRelay::pollInput(meeting, keys);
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

  // Note by note, the device's floats as the WAV would hold them: each the
  // same samples and length; only the silences between may differ, where
  // the device's drift against the host's clock is taken up.
  const int fade = SquareVoice::rampSamples(rate);
  const auto a = notesFromFirst(played, fade), b = notesFromFirst(recorded, fade);
  const auto pa = bench::soundedNotes(played, fade), pb = bench::soundedNotes(recorded, fade);
  std::printf("the carols of a show, segments 1 to %d: disk driver at %d Hz against --wav at %d Hz\n", segments, rate,
              SoundRecord::kRate);
  std::printf("  notes sounded             %zu in the window, %zu in the WAV\n", a.size(), b.size());
  std::size_t identical = 0, sameLength = 0, gapsOff = 0;
  std::int64_t worstDrift = 0, worstGap = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const std::int64_t length = pa[i].end - pa[i].start;
    sameLength += length == pb[i].end - pb[i].start;
    bool same = length == pb[i].end - pb[i].start;
    for (std::int64_t k = 0; same && k < length + fade; ++k)
      same = SoundRecord::pcm16(played[static_cast<std::size_t>(pa[i].start + k)]) ==
             samples[static_cast<std::size_t>(pb[i].start + k)];
    identical += same;
    if (!same && std::getenv("BENCH_VERBOSE"))
      std::printf("  note %zu differs: %lld samples against %lld\n", i, static_cast<long long>(length),
                  static_cast<long long>(pb[i].end - pb[i].start));
    worstDrift = std::max(worstDrift, std::abs(a[i].start - b[i].start));
    if (i > 0) {
      // From one note's start to the next's: 3 ms and 1.5 % is heard.
      const std::int64_t want = b[i].start - b[i - 1].start, got = a[i].start - a[i - 1].start;
      const std::int64_t off = std::abs(got - want);
      worstGap = std::max(worstGap, off);
      const bool heard = static_cast<double>(off) > 0.003 * rate + 0.015 * static_cast<double>(want);
      gapsOff += heard;
      if (heard && std::getenv("BENCH_VERBOSE"))
        std::printf("  note %zu: %.1f ms after the one before, %.1f ms in the WAV\n", i,
                    1000.0 * static_cast<double>(got) / rate, 1000.0 * static_cast<double>(want) / rate);
    }
  }
  std::printf("  sample-identical notes    %zu of %zu, %zu of the same length   (aim: all)\n", identical, b.size(),
              sameLength);
  std::printf("  onset intervals off       %zu by more than 3 ms + 1.5 %%, the worst by %.1f ms\n", gapsOff,
              1000.0 * static_cast<double>(worstGap) / rate);
  std::printf("  drift taken up            at most %.1f ms against the WAV's timeline\n",
              1000.0 * static_cast<double>(worstDrift) / rate);
  const bool met = a.size() == b.size() && !a.empty() && identical == b.size();
  if (!met) std::printf("  MISSED: the two differ\n");
  return met ? 0 : 1;
}
