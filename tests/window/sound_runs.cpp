// The window's sound against the replay's: the stream SDL's disk audio
// driver wrote (32-bit floats, mono, 48 kHz) and `brindell-replay --wav` of
// the same session's journal, each split into runs of sound between
// silences. The window's floats are made 16-bit as the WAV's were, the first
// runs are aligned, and every run of the replay is paired with the window's
// and reported: the same sample for sample or not, held (longer) or cut
// (shorter), and where it starts against the replay's timeline. Run by
// e2e/sound_exact_window.sh.
//
//   test_sound_runs WINDOW.f32 REPLAY.wav SHOW_MS
//
// The replay's runs from SHOW_MS (its own milliseconds) on are the show's.
// Exit 0 when every show run is the same in the window (but the last, which
// the exit cuts wherever the device had got to) and the window's stream ends
// in a fade; 1 otherwise; 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/square_voice.h"
#include "replay/sound_record.h"

namespace {

using namespace brindell;
using Samples = std::vector<std::int16_t>;

constexpr int kRate = SoundRecord::kRate;
// Zero samples that part two runs: far fewer than the shortest silence
// between notes (a unit, 2.6 ms, less two fades), far more than a wave's
// zero crossing.
constexpr std::size_t kGap = 16;
// Runs looked ahead for the next pair when one is missing on either side.
constexpr std::size_t kLookAhead = 8;

std::optional<std::vector<char>> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// The window's floats, as the WAV would hold them.
Samples fromFloats(const std::vector<char>& bytes) {
  Samples out(bytes.size() / sizeof(float));
  for (std::size_t i = 0; i < out.size(); ++i) {
    float f = 0;
    std::memcpy(&f, bytes.data() + i * sizeof(float), sizeof f);
    out[i] = SoundRecord::pcm16(f);
  }
  return out;
}

// The samples of a mono 16-bit WAV at kRate, nullopt for anything else.
std::optional<Samples> fromWav(const std::vector<char>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  bool format = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const char* chunk = bytes.data() + at;
    const std::uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
      const auto word = [&](std::size_t o) {
        return static_cast<unsigned>(static_cast<unsigned char>(chunk[o]) | static_cast<unsigned char>(chunk[o + 1])
                                                                                << 8);
      };
      format = word(8) == 1 && word(10) == 1 && le32(chunk + 12) == kRate && word(22) == 16;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return std::nullopt;
      // A streamed WAV does not know its length: the data runs to the end.
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      Samples out(n);
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(chunk[8 + 2 * i]) |
                                           static_cast<unsigned char>(chunk[9 + 2 * i]) << 8);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

struct Run {
  std::size_t start;  // first sample that sounds
  std::size_t end;    // one past the last
  double hz;          // 0 when too short to tell
  std::size_t length() const { return end - start; }
};

double pitch(std::span<const std::int16_t> x) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if ((x[i - 1] < 0) == (x[i] < 0)) continue;
    const double at = static_cast<double>(i) - static_cast<double>(x[i]) / static_cast<double>(x[i] - x[i - 1]);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  return crossings > 2 ? (crossings - 1) / 2.0 * kRate / (last - first) : 0.0;
}

std::vector<Run> runsOf(const Samples& x) {
  std::vector<Run> runs;
  std::size_t zeros = kGap, lastSound = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0) {
      ++zeros;
      continue;
    }
    if (zeros >= kGap) {
      if (!runs.empty()) runs.back().end = lastSound + 1;
      runs.push_back({i, 0, 0});
    }
    zeros = 0;
    lastSound = i;
  }
  if (!runs.empty()) runs.back().end = lastSound + 1;
  for (Run& r : runs) r.hz = pitch(std::span(x).subspan(r.start, r.length()));
  return runs;
}

// The same note: the same pitch within a third of a semitone, or one of them
// too short to tell.
bool sameNote(const Run& a, const Run& b) { return a.hz == 0 || b.hz == 0 || std::abs(a.hz / b.hz - 1) < 0.02; }
// Partners at a glance: the same note for about as long (within a fifth, or
// 5 ms), so that among repeated notes the pairs keep their place.
bool alike(const Run& a, const Run& b) {
  const double la = static_cast<double>(a.length()), lb = static_cast<double>(b.length());
  return sameNote(a, b) && std::abs(la - lb) <= std::max(0.2 * la, 0.005 * kRate);
}

// Pairs of a replay run and a window run, in order; nullopt on one side when
// a run has no partner.
struct Pair {
  std::optional<std::size_t> replay, window;
};

std::vector<Pair> pairRuns(const std::vector<Run>& r, const std::vector<Run>& w) {
  std::vector<Pair> pairs;
  const auto matches = [&](std::size_t i, std::size_t j) {
    // The run and the one after it, so that one repeated note does not resync.
    if (i >= r.size() || j >= w.size() || !alike(r[i], w[j])) return false;
    return i + 1 >= r.size() || j + 1 >= w.size() || alike(r[i + 1], w[j + 1]);
  };
  std::size_t i = 0, j = 0;
  while (i < r.size() && j < w.size()) {
    if (alike(r[i], w[j])) {
      pairs.push_back({i++, j++});
      continue;
    }
    // The nearest place where both go on together.
    std::optional<std::pair<std::size_t, std::size_t>> skip;
    for (std::size_t total = 1; total <= 2 * kLookAhead && !skip; ++total)
      for (std::size_t a = 0; a <= std::min(total, kLookAhead) && !skip; ++a)
        if (total - a <= kLookAhead && matches(i + a, j + total - a)) skip = {{a, total - a}};
    // None, or just past these two: they are partners, held, cut or another note.
    if (!skip || (skip->first == 1 && skip->second == 1)) {
      pairs.push_back({i++, j++});
      continue;
    }
    for (std::size_t k = 0; k < skip->first; ++k) pairs.push_back({i++, std::nullopt});
    for (std::size_t k = 0; k < skip->second; ++k) pairs.push_back({std::nullopt, j++});
  }
  for (; i < r.size(); ++i) pairs.push_back({i, std::nullopt});
  for (; j < w.size(); ++j) pairs.push_back({std::nullopt, j});
  return pairs;
}

double ms(double samples) { return samples * 1000.0 / kRate; }

// Whether the stream's last sound fades out: each of its last samples no
// louder than a fade's gain there allows a note at its loudest.
bool endsInFade(const Samples& x, const Run& last) {
  const int ramp = SquareVoice::rampSamples(kRate);
  const double loudest = SquareVoice::kLevel * 1.25 * 32767;
  for (int k = 0; k < ramp && static_cast<std::size_t>(k) < last.length(); ++k) {
    const double allowed = loudest * SquareVoice::rampGain(std::min(k + 2, ramp), ramp) + 2;
    if (std::abs(static_cast<double>(x[last.end - 1 - static_cast<std::size_t>(k)])) > allowed) return false;
  }
  return true;
}

struct Tally {
  int runs = 0, same = 0, held = 0, cut = 0, missing = 0, extra = 0, other = 0;
  double worstHeld = 0, worstCut = 0;
  void print(const char* what) const {
    std::printf(
        "%s: %d runs, %d sample-identical, %d held (up to %.2f ms), %d cut (up to %.2f ms), %d another note, %d "
        "missing, %d extra in the window\n",
        what, runs, same, held, worstHeld, cut, worstCut, other, missing, extra);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: test_sound_runs WINDOW.f32 REPLAY.wav SHOW_MS\n");
    return 2;
  }
  const auto windowBytes = readFile(argv[1]);
  const auto replayBytes = readFile(argv[2]);
  const auto replay = replayBytes ? fromWav(*replayBytes) : std::nullopt;
  if (!windowBytes || !replay) {
    std::fprintf(stderr, "test_sound_runs: cannot read %s\n", !windowBytes ? argv[1] : argv[2]);
    return 2;
  }
  const Samples window = fromFloats(*windowBytes);
  const auto showFrom = static_cast<std::size_t>(std::atof(argv[3]) * kRate / 1000);
  const std::vector<Run> r = runsOf(*replay), w = runsOf(window);
  std::printf("runs of sound: %zu in the replay, %zu in the window\n", r.size(), w.size());
  if (r.empty() || w.empty()) {
    std::printf("FAIL: %s has no sound\n", r.empty() ? "the replay" : "the window");
    return 1;
  }

  // The window's timeline laid on the replay's at the first pair of runs,
  // and again at the show's first: a device that rests between clicks writes
  // nothing meanwhile, so the time between the parts is not in its stream.
  double shift = 0;
  bool inShow = false, aligned = false;
  const std::size_t lastWindow = w.size() - 1;
  Tally clicks, show;
  std::printf("%5s %-5s %10s %8s %8s %9s %9s  %s\n", "run", "part", "replay at", "replay", "window", "length", "onset",
              "samples");
  int n = 0;
  for (const Pair& p : pairRuns(r, w)) {
    ++n;
    if (p.window && *p.window > lastWindow) break;
    if (!p.window && aligned && static_cast<double>(r[*p.replay].start) > static_cast<double>(w.back().start) + shift)
      break;  // the replay's sound after the window's last: the window had ended
    if (p.replay && !inShow && r[*p.replay].start >= showFrom) {
      inShow = true;
      aligned = false;
    }
    if (p.replay && p.window && !aligned) {
      shift = static_cast<double>(r[*p.replay].start) - static_cast<double>(w[*p.window].start);
      aligned = true;
    }
    Tally& t = inShow ? show : clicks;
    const char* part = inShow ? "show" : "click";
    if (!p.window) {
      ++t.runs;
      ++t.missing;
      const Run& a = r[*p.replay];
      std::printf("%5d %-5s %9.3fs %8zu %8s %9s %9s  missing in the window\n", n, part,
                  ms(static_cast<double>(a.start)) / 1000, a.length(), "-", "-", "-");
      continue;
    }
    const Run& b = w[*p.window];
    if (!p.replay) {
      ++t.extra;
      std::printf("%5d %-5s %10s %8s %8zu %9s %9s  extra in the window\n", n, part, "-", "-", b.length(), "-", "-");
      continue;
    }
    const Run& a = r[*p.replay];
    const double longer = ms(static_cast<double>(b.length()) - static_cast<double>(a.length()));
    const double onset = ms(static_cast<double>(b.start) + shift - static_cast<double>(a.start));
    const bool same = a.length() == b.length() && std::equal(replay->begin() + static_cast<std::ptrdiff_t>(a.start),
                                                             replay->begin() + static_cast<std::ptrdiff_t>(a.end),
                                                             window.begin() + static_cast<std::ptrdiff_t>(b.start));
    // The exit cuts the window's last note where the device had got to.
    const bool last = *p.window == lastWindow;
    const char* verdict = last   ? (same ? "same (the last, cut by the exit)" : "differs (the last, cut by the exit)")
                          : same ? "same"
                          : !sameNote(a, b) ? "another note"
                                            : "differs";
    std::printf("%5d %-5s %9.3fs %8zu %8zu %+7.2fms %+8.1fms  %s\n", n, part, ms(static_cast<double>(a.start)) / 1000,
                a.length(), b.length(), longer, onset, verdict);
    if (last) break;
    ++t.runs;
    t.same += same;
    t.other += !sameNote(a, b);
    if (longer > 0) {
      ++t.held;
      t.worstHeld = std::max(t.worstHeld, longer);
    } else if (longer < 0) {
      ++t.cut;
      t.worstCut = std::max(t.worstCut, -longer);
    }
  }
  clicks.print("clicks");
  show.print("show");

  const bool faded = endsInFade(window, w.back());
  std::printf("the window's stream %s\n",
              faded ? "ends in a fade" : "does NOT end in a fade: its last note is cut off");
  const bool exact = show.runs > 0 && show.same == show.runs && show.extra == 0;
  if (!exact) std::printf("FAIL: not every show note of the window is the replay's, sample for sample\n");
  return exact && faded ? 0 : 1;
}
