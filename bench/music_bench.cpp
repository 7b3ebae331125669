// The speaker through the window host and SDL's disk audio driver: plays the
// 21 carol strings in the background and then a long o2a in the foreground,
// reads the written samples back and reports how exactly every note sounded,
// the pitch of the a, and the audio callback's share of a core.
//
//   bench_music [--fast] [file]   --fast: the disk driver runs about 10x real time
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "audio/carols.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/music/music_reader.h"
#include "machine/note_queue.h"
#include "machine/square_voice.h"
#include "music_signal.h"
#include "relay_host.h"

namespace {

using namespace brindell;
using music::kTicksPerSecond;
using music::kTicksPerUnit;

// This string has to come last in the play list, because the pitch measurement takes the final
// sounded note. At tempo 32 a whole note lasts four beats of 60/32 s, or 7.5 s, which gives the
// frequency count many cycles to average over.
constexpr std::string_view kPitchNote = "mft32l1o2a";

// User and system time are summed for the whole process, so SDL's own threads count as well as the
// caller.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Only sounding entries get one of these; a rest shows up as a larger offset on the note after it.
struct Expected {
  std::int64_t offset;  // ticks from the first entry's start
  std::int64_t length;  // ticks
};

// The sounding parts of the strings as the player computes them.
std::vector<Expected> soundingParts(const std::vector<std::string_view>& strings, std::int64_t& carolTicks) {
  // One settings object is handed to every reader in turn, rather than fresh defaults for each
  // string.
  music::PlayerSettings settings;
  std::vector<Expected> parts;
  std::int64_t at = 0;
  for (std::string_view text : strings) {
    music::MusicReader reader(text, settings);
    for (auto step = reader.next(); step != music::MusicReader::Step::End; step = reader.next()) {
      // A string that can't be read leaves no timeline to compare against, so the run stops here.
      if (step == music::MusicReader::Step::Fault) std::abort();
      for (const auto& e : reader.entries()) {
        const std::int64_t length = e.units * kTicksPerUnit;
        // An entry with hz 0 is silence: it adds no part but still moves the clock. A note of 10
        // units, a rest of 5 and another note give parts at 0 and 15 units.
        if (e.hz > 0) parts.push_back({at, length});
        at += length;
      }
    }
    if (text != kPitchNote) carolTicks = at;
  }
  return parts;
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  bool fast = false;
  std::string file = "/tmp/brindell-music-bench.f32";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--fast") fast = true;
    else file = argv[i];
  }
  // The variables must be set before the window host exists, since SDL reads them when it opens
  // audio.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  if (fast) setenv("SDL_DISKAUDIODELAY", "1", 1);

  std::vector<std::string_view> strings(kCarolSegments.begin(), kCarolSegments.end());
  strings.push_back(kPitchNote);

  // Declared outside the block below because the relay keeps a reference to it and its totals are
  // read after the host is gone.
  bench::TimedPull timed;
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  int rate = 0;
  {
    // The window, relay and machine live only in this block, so they are destroyed before the
    // sample file is read back.
    SdlHost window;
    bench::RelayHost host(window, timed);
    Machine machine(host);
    machine.onError([](int code) {
      std::fprintf(stderr, "music error %d\n", code);
      std::exit(2);
    });
    // The relay reports on only after startAudio has passed through it and succeeded, so this
    // check follows the machine's construction.
    rate = host.on() ? AudioPull::kRate : 0;
    if (rate == 0) {
      std::fprintf(stderr, "the disk audio driver did not open\n");
      return 2;
    }
    for (std::string_view text : strings) machine.play(text);  // the last one waits until all has sounded
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = cpuSeconds() - cpuStart;

  std::int64_t carolTicks = 0;
  const std::vector<Expected> parts = soundingParts(strings, carolTicks);
  const std::vector<float> samples = bench::readSamples(file);
  // The release ramp sounds past a note's end, so soundedNotes takes it off: with a fade of 4 and
  // the last nonzero sample at 103, the end is 101.
  const int fade = SquareVoice::rampSamples(rate);
  const std::vector<bench::Sounded> notes = bench::soundedNotes(samples, fade);
  std::printf("music bench: %s, %d Hz, %.1f s of audio in %.1f s\n", fast ? "fast" : "real time", rate,
              static_cast<double>(samples.size()) / rate, wall);
  // Notes and parts are paired by index below, so one lost or merged note would shift every later
  // comparison.
  if (notes.size() != parts.size()) {
    std::printf("  sounded notes: %zu, computed %zu  MISSED (the queue ran dry or a note was lost)\n", notes.size(),
                parts.size());
    return 1;
  }

  // The first entry starts on the device's tick for its first sample.
  const std::int64_t origin = notes[0].start * kTicksPerSecond / rate;
  auto sampleAt = [&](std::int64_t offset) { return static_cast<double>((origin + offset) * rate) / kTicksPerSecond; };
  double worstStart = 0, worstLength = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A note begins on the first whole sample at or after its computed position: 100.25 gives 101.
    const double start = std::ceil(sampleAt(parts[i].offset));
    worstStart = std::max(worstStart, std::abs(static_cast<double>(notes[i].start) - start));
    // Left unrounded, so even a perfect note can differ by a fraction of a sample.
    const double exact = static_cast<double>(parts[i].length) * rate / kTicksPerSecond;
    worstLength = std::max(worstLength, std::abs(static_cast<double>(notes[i].end - notes[i].start) - exact));
  }
  // The carols: from the first note's start to the last carol note's end.
  const std::size_t lastCarol = parts.size() - 2;
  const double measuredMs = static_cast<double>(notes[lastCarol].end - notes[0].start) * 1000.0 / rate;
  const double computedMs =
      static_cast<double>(parts[lastCarol].offset + parts[lastCarol].length) * 1000.0 / kTicksPerSecond;
  const bench::Sounded& a = notes.back();
  // A tenth of a second is cut from both ends to keep the ramps out of the pitch count. The note
  // must last longer than 0.2 s, or the subspan length would go negative.
  const std::int64_t margin = rate / 10;
  const double hz =
      bench::measuredHz(std::span<const float>(samples).subspan(static_cast<std::size_t>(a.start + margin),
                                                                static_cast<std::size_t>(a.end - a.start - 2 * margin)),
                        rate);
  // Based on frames rendered, not wall time, so --fast leaves the divisor alone: 5 ms of rendering
  // for 10 s of audio is 0.05%.
  const double audioSeconds = static_cast<double>(timed.frames()) / rate;
  const double callbackShare = 100.0 * timed.seconds() / audioSeconds;

  std::printf("  notes sounded: %zu of %zu\n", notes.size(), parts.size());
  std::printf("  carols' sounded span: %.3f ms, computed %.3f ms, apart %.3f ms  %s\n", measuredMs, computedMs,
              std::abs(measuredMs - computedMs), verdict(std::abs(measuredMs - computedMs) < 1.0));
  std::printf("  worst note start off its computed sample: %.0f samples  %s\n", worstStart, verdict(worstStart <= 1));
  std::printf("  worst note length off its computed length: %.3f samples  %s\n", worstLength,
              verdict(worstLength <= 1.0));
  std::printf("  o2a measured at %.4f Hz (440 wanted)  %s\n", hz, verdict(std::abs(hz - 440.0) <= 0.5));
  std::printf("  audio callback: %.3f%% of a core (%.1f us per %.1f ms of audio)  %s\n", callbackShare,
              timed.seconds() * 1e6 / static_cast<double>(timed.calls()),
              1000.0 * audioSeconds / static_cast<double>(timed.calls()), verdict(callbackShare < 1.0));
  std::printf("  whole process meanwhile: %.2f%% of a core\n", 100.0 * cpu / wall);
  // The callback's share gets a printed verdict but does not affect the exit status.
  const bool ok =
      std::abs(measuredMs - computedMs) < 1.0 && worstStart <= 1 && worstLength <= 1.0 && std::abs(hz - 440.0) <= 0.5;
  return ok ? 0 : 1;
}
