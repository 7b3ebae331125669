// The speaker's voice against the one it replaced (a square with polyBLEP
// corrected edges, kept here to measure against): the worst fold-back of a
// sustained note at every pitch a music string can play, octaves 0 to 6,
// per octave and against the aims, with how far the fundamental strays from
// a plain square's; the carols through both, note by note, for where each
// note starts and ends, how quietly, and the silence between; and what each
// costs the audio callback.
//
//   bench_voice [--rate N]   (default 48000, the rate the window asks its device for)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "audio/carols.h"
#include "machine/music/music_reader.h"
#include "machine/music/music_timing.h"
#include "machine/speaker.h"
#include "machine/square_voice.h"
#include "machine/voice_spectrum.h"
#include "music_signal.h"

namespace {

using namespace brindell;
using music::kTicksPerSecond;
using music::kTicksPerUnit;

constexpr int kBlock = 512;  // the window host's device buffer

// The voice before this one, as it was: a square whose edges get a
// polynomial correction one sample either side.
class PolyBlepVoice {
 public:
  void render(float* out, int frames, int hz, int sampleRate) {
    const int rampLength = SquareVoice::rampSamples(sampleRate);
    if (hz > 0) hz_ = hz;
    ramp_ = std::min(ramp_, rampLength);
    for (int i = 0; i < frames; ++i) {
      ramp_ = std::clamp(ramp_ + (hz > 0 ? 1 : -1), 0, rampLength);
      if (ramp_ == 0) {
        out[i] = 0.0f;
        continue;
      }
      const double dt = hz_ / sampleRate;
      double wave = phase_ < 0.5 ? 1.0 : -1.0;
      wave += polyBlep(phase_, dt);
      wave -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
      const double x = static_cast<double>(ramp_) / rampLength;
      const double gain = x * x * (3.0 - 2.0 * x);
      out[i] = static_cast<float>(wave * gain * 0.18);
      phase_ += dt;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }

 private:
  static double polyBlep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }
  double phase_ = 0.25;
  double hz_ = 0;
  int ramp_ = 0;
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class Voice>
std::vector<float> sustain(int hz, int rate, std::size_t samples) {
  Voice voice;
  std::vector<float> out(samples);
  for (std::size_t done = 0; done < samples; done += kBlock)
    voice.render(out.data() + done, static_cast<int>(std::min<std::size_t>(kBlock, samples - done)), hz, rate);
  return out;
}

std::vector<music::Entry> carolEntries() {
  music::PlayerSettings settings;
  std::vector<music::Entry> entries;
  for (std::string_view text : kCarolSegments) {
    music::MusicReader reader(text, settings);
    for (auto step = reader.next(); step != music::MusicReader::Step::End; step = reader.next())
      for (const auto& e : reader.entries()) entries.push_back(e);
  }
  return entries;
}

// The entries as the speaker hands them to its voice, in device-sized
// pulls: entry i covers the samples from the first whose tick reaches its
// start to the first whose tick reaches its end.
template <class Voice>
void playEntries(Voice& voice, const std::vector<music::Entry>& entries, int rate, std::vector<float>& out) {
  auto firstSample = [rate](std::int64_t tick) { return (tick * rate + kTicksPerSecond - 1) / kTicksPerSecond; };
  std::size_t e = 0;
  std::int64_t tick = 0, end = firstSample(entries[0].units * kTicksPerUnit);
  const auto total = static_cast<std::int64_t>(out.size());
  for (std::int64_t sample = 0; sample < total;) {
    const std::int64_t blockEnd = std::min(total, sample + kBlock);
    while (sample < blockEnd) {
      while (e < entries.size() && sample >= end) {
        tick += entries[e].units * kTicksPerUnit;
        if (++e < entries.size()) end = firstSample(tick + entries[e].units * kTicksPerUnit);
      }
      const bool playing = e < entries.size();
      const std::int64_t run = playing ? std::min(blockEnd, end) - sample : blockEnd - sample;
      voice.render(out.data() + sample, static_cast<int>(run), playing ? entries[e].hz : 0, rate);
      sample += run;
    }
  }
}

// The speaker itself, its queue kept topped up between pulls and moved on
// by a clock that keeps a block ahead of the device, as the machine's does.
double speakerPlays(const std::vector<music::Entry>& entries, int rate, std::vector<float>& out) {
  Speaker speaker;
  speaker.follow();
  std::size_t pushed = 0;
  double seconds = 0;
  for (std::size_t done = 0; done < out.size(); done += kBlock) {
    while (pushed < entries.size() && speaker.room() > 0) speaker.push(entries[pushed++]);
    if (done == 0) speaker.advanceTo(0);  // the queue starts with the first sample
    const int n = static_cast<int>(std::min<std::size_t>(kBlock, out.size() - done));
    speaker.advanceTo(static_cast<std::int64_t>(done + static_cast<std::size_t>(n)) * music::kTicksPerSecond / rate);
    AudioPull::Ask ask;
    ask.most = n;
    ask.until = static_cast<std::int64_t>(done) + n;
    ask.silence = true;
    const double start = threadSeconds();
    speaker.render(out.data() + done, ask);
    seconds += threadSeconds() - start;
  }
  return seconds;
}

// CPU seconds for one voice to play the entries.
template <class Voice>
double voiceCost(const std::vector<music::Entry>& entries, int rate, std::vector<float>& out) {
  Voice voice;
  const double start = threadSeconds();
  playEntries(voice, entries, rate, out);
  return threadSeconds() - start;
}

struct Costs {
  double before = 1e9, now = 1e9, speaker = 1e9;  // CPU seconds, the fastest of the runs
};

// The two voices and the speaker in turn, a few times over, so that a busy
// machine slows them alike and the fastest run of each is its own cost.
Costs costs(const std::vector<music::Entry>& entries, int rate, std::size_t samples, bool withSpeaker) {
  Costs c;
  std::vector<float> out(samples);
  for (int run = 0; run < 7; ++run) {
    c.before = std::min(c.before, voiceCost<PolyBlepVoice>(entries, rate, out));
    c.now = std::min(c.now, voiceCost<SquareVoice>(entries, rate, out));
    if (withSpeaker) c.speaker = std::min(c.speaker, speakerPlays(entries, rate, out));
  }
  return c;
}

// The fundamental's level against a plain square's of the voice's level, in dB (Goertzel).
double levelDb(std::span<const float> x, double hz, int rate) {
  return 20 * std::log10(testing::amplitudeAt(x, hz, rate) / (4 / std::numbers::pi * SquareVoice::kSquareLevel));
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  int rate = 48'000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rate") == 0) rate = std::atoi(argv[i + 1]);
  bool ok = true;
  std::printf("voice bench: %d Hz\n", rate);

  // Fold-back: a tenth of a second of lead-in, past the fade, then 2^18
  // samples of the sustained note.
  const testing::AliasMeter meter(1 << 18);
  const std::size_t lead = static_cast<std::size_t>(rate) / 10;
  std::printf("  worst fold-back of a sustained note, dB against its fundamental, up to %d Hz:\n", rate / 2);
  std::printf(
      "    octave   pitches       before (note: at)            now (note: at)               aim      "
      "fundamental against a plain square's, dB: before, now\n");
  for (int octave = 0; octave <= 6; ++octave) {
    testing::FoldBack before{-400, 0}, now{-400, 0};
    int beforeHz = 0, nowHz = 0;
    double levelBefore = 0, levelNow = 0;  // the furthest off
    for (int note = 0; note < 12; ++note) {
      const int hz = music::noteHz(octave, note);
      const auto old = sustain<PolyBlepVoice>(hz, rate, lead + meter.size());
      const auto fresh = sustain<SquareVoice>(hz, rate, lead + meter.size());
      const auto a = meter.worst(std::span<const float>(old).subspan(lead), hz, rate);
      const auto b = meter.worst(std::span<const float>(fresh).subspan(lead), hz, rate);
      const double la = levelDb(std::span<const float>(old).subspan(lead), hz, rate);
      const double lb = levelDb(std::span<const float>(fresh).subspan(lead), hz, rate);
      if (std::abs(la) > std::abs(levelBefore)) levelBefore = la;
      if (std::abs(lb) > std::abs(levelNow)) levelNow = lb;
      if (a.db > before.db) {
        before = a;
        beforeHz = hz;
      }
      if (b.db > now.db) {
        now = b;
        nowHz = hz;
      }
    }
    const double aim = octave <= 4 ? -80.0 : -65.0;
    ok = ok && now.db <= aim;
    std::printf(
        "    %d        %4d-%4d Hz  %6.1f (%4d Hz: %7.1f Hz)   %6.1f (%4d Hz: %7.1f Hz)   %.0f  %-6s  %+.2f, %+.2f\n",
        octave, music::noteHz(octave, 0), music::noteHz(octave, 11), before.db, beforeHz, before.hz, now.db, nowHz,
        now.hz, aim, verdict(now.db <= aim), levelBefore, levelNow);
  }

  // The carols, every segment once, through both voices and the speaker.
  const std::vector<music::Entry> entries = carolEntries();
  std::int64_t ticks = 0;
  std::size_t sounding = 0;
  for (const auto& e : entries) {
    ticks += e.units * kTicksPerUnit;
    sounding += e.hz > 0;
  }
  const auto samples = static_cast<std::size_t>(ticks * rate / kTicksPerSecond + rate);
  std::vector<float> old(samples), fresh(samples), spoken(samples);
  PolyBlepVoice oldVoice;
  SquareVoice voice;
  playEntries(oldVoice, entries, rate, old);
  playEntries(voice, entries, rate, fresh);
  speakerPlays(entries, rate, spoken);
  const bool same = spoken == fresh;
  ok = ok && same;
  std::printf("  the carols: %zu notes, %.1f s; the speaker's samples are the voice's as played here: %s\n", sounding,
              static_cast<double>(samples) / rate, verdict(same));

  const int fade = SquareVoice::rampSamples(rate);
  const auto oldNotes = bench::soundedNotes(old, fade), notes = bench::soundedNotes(fresh, fade);
  const bool counted = notes.size() == sounding && oldNotes.size() == sounding;
  std::int64_t worstStart = 0, worstEnd = 0;
  double worstEdge = 0;
  for (std::size_t i = 0; counted && i < notes.size(); ++i) {
    worstStart = std::max(worstStart, std::abs(notes[i].start - oldNotes[i].start));
    worstEnd = std::max(worstEnd, std::abs(notes[i].end - oldNotes[i].end));
    const auto first = static_cast<std::size_t>(notes[i].start),
               last = static_cast<std::size_t>(notes[i].end + fade - 2);
    worstEdge =
        std::max({worstEdge, static_cast<double>(std::abs(fresh[first])), static_cast<double>(std::abs(fresh[last]))});
  }
  const double edgeShare = 100.0 * worstEdge / SquareVoice::kSquareLevel;
  ok = ok && counted && worstStart <= 1 && worstEnd <= 1 && edgeShare <= 1.0;
  std::printf("    notes apart, exact silence between: before %zu, now %zu  %s\n", oldNotes.size(), notes.size(),
              verdict(counted));
  std::printf("    worst note start against before: %lld samples, end: %lld samples  %s\n",
              static_cast<long long>(worstStart), static_cast<long long>(worstEnd),
              verdict(worstStart <= 1 && worstEnd <= 1));
  std::printf("    loudest first or last sample of a note: %.3f%% of the square's level  %s\n", edgeShare,
              verdict(edgeShare <= 1.0));

  // Cost: the callback is the speaker's queue and its voice; only the voice
  // changed, so today's callback is the speaker's less this voice plus the old one.
  const double audio = static_cast<double>(samples) / rate;
  const Costs carols = costs(entries, rate, samples, true);
  const double callbackNow = 100.0 * carols.speaker / audio;
  const double callbackBefore = 100.0 * (carols.speaker - carols.now + carols.before) / audio;
  const bool cheap = callbackNow - callbackBefore <= 0.05;
  ok = ok && cheap;
  std::printf("  audio callback on the carols, %d-frame pulls: before %.4f%% of a core, now %.4f%% (%+.4f)  %s\n",
              kBlock, callbackBefore, callbackNow, callbackNow - callbackBefore, verdict(cheap));
  std::printf("    of which the voice: before %.4f%%, now %.4f%%\n", 100.0 * carols.before / audio,
              100.0 * carols.now / audio);
  // The dearest pitch for this voice, whose cost grows with the edges.
  const std::size_t topSamples = static_cast<std::size_t>(rate) * 20;
  const std::vector<music::Entry> top = {{static_cast<int>(21 * kTicksPerSecond / kTicksPerUnit), 7902, true}};
  const Costs high = costs(top, rate, topSamples, false);
  const double topAudio = static_cast<double>(topSamples) / rate;
  std::printf("    the voice on a sustained o6b (7902 Hz): before %.4f%%, now %.4f%% (%+.4f)\n",
              100.0 * high.before / topAudio, 100.0 * high.now / topAudio, 100.0 * (high.now - high.before) / topAudio);
  return ok ? 0 : 1;
}
