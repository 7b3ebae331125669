#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace brindell {
namespace {

using music::kTicksPerSecond;
using music::kTicksPerUnit;

// Renders the speaker in blocks of an awkward size, as a device would pull
// it; counts the blocks after which it asked to wake the program's thread.
std::vector<float> pull(Speaker& speaker, std::size_t samples, int rate, int block = 333, int* wakes = nullptr) {
  std::vector<float> out(samples);
  for (std::size_t done = 0; done < samples;) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), samples - done));
    if (speaker.render(out.data() + done, n, rate) && wakes) ++*wakes;
    done += static_cast<std::size_t>(n);
  }
  return out;
}

// Amplitude of one frequency in a stretch of samples (Goertzel).
double level(std::span<const float> x, double hz, int rate) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(x.size());
}

// The first sample at or after tick t.
std::int64_t sampleAt(std::int64_t tick, int rate) { return (tick * rate + kTicksPerSecond - 1) / kTicksPerSecond; }

TEST(Speaker, NotesStartOnTheirExactSampleWithCleanSilencesBetween) {
  constexpr int kRate = 44'100;
  Speaker speaker;
  const std::vector<music::Entry> entries = {{87, 440, true}, {12, 0, false},   {3, 7902, true},
                                             {1, 0, false},   {200, 0, true},   {1, 65, true},
                                             {5, 0, false},   {175, 262, true}, {25, 0, false}};
  speaker.holdIfIdle();
  for (const auto& e : entries) speaker.push(e);
  EXPECT_EQ(pull(speaker, 5000, kRate), std::vector<float>(5000, 0.0f)) << "held until released";
  speaker.release();
  // The queue starts at the next sample pulled: sample 5000.
  const std::int64_t startTick = 5000 * kTicksPerSecond / kRate;
  const std::vector<float> out = pull(speaker, 150'000, kRate);
  const int ramp = SquareVoice::rampSamples(kRate);
  std::int64_t tick = startTick;
  for (const auto& e : entries) {
    const std::int64_t from = sampleAt(tick, kRate) - 5000;
    tick += e.units * kTicksPerUnit;
    const std::int64_t to = sampleAt(tick, kRate) - 5000;
    if (e.hz == 0) {
      // A short fade of the note before, then exact silence.
      for (std::int64_t i = from + ramp; i < to; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    } else {
      if (from > 0) { EXPECT_EQ(out[from - 1], 0.0f) << "nothing before the note's first sample"; }
      EXPECT_NE(out[from], 0.0f);
      EXPECT_LT(std::abs(out[from]), SquareVoice::kLevel / 4) << "notes fade in";
    }
  }
  EXPECT_TRUE(speaker.idle());
  for (float x : out) ASSERT_LE(std::abs(x), SquareVoice::kLevel * 1.05f);
}

TEST(Speaker, PitchIsExactAndHighNotesDoNotAlias) {
  constexpr int kRate = 48'000;
  Speaker speaker;
  speaker.push({1000, 440, true});
  speaker.push({1000, 7902, true});
  const std::vector<float> out = pull(speaker, 240'000, kRate, 512);
  // Rising zero crossings of the first note, placed between samples.
  std::vector<double> rises;
  const std::size_t firstEnd = static_cast<std::size_t>(sampleAt(1000 * kTicksPerUnit, kRate));
  for (std::size_t i = 1; i < firstEnd; ++i)
    if (out[i - 1] < 0 && out[i] >= 0) rises.push_back(static_cast<double>(i) - out[i] / (out[i] - out[i - 1]));
  ASSERT_GT(rises.size(), 1000u);
  const double hz = (static_cast<double>(rises.size()) - 1) * kRate / (rises.back() - rises.front());
  EXPECT_NEAR(hz, 440.0, 0.05);
  // The top note is band-limited: its fifth harmonic (39,510 Hz) would fold
  // back to 8,490 Hz at 1/5 of the fundamental's level with a plain square.
  const std::span<const float> high(out.data() + firstEnd + 1000, 96'000);
  const double alias = level(high, 8490, kRate) / level(high, 7902, kRate);
  EXPECT_LT(alias, 0.05);
}

TEST(Speaker, TheAudioThreadNotesTheQueueRunningLowUnlessTheTrapIsOff) {
  for (Trap trap : {Trap::On, Trap::Held, Trap::Off}) {
    Event low;
    low.setTrap(trap);
    Speaker speaker;
    speaker.connect(low);
    speaker.setThreshold(2);
    for (int i = 0; i < 3; ++i) speaker.push({10, 440, true});
    int wakes = 0;
    pull(speaker, 1000, 44'100, 333, &wakes);
    EXPECT_FALSE(speaker.takeQueueLow());
    pull(speaker, 200, 44'100, 333, &wakes);  // the second note starts at sample 1136
    low.setTrap(Trap::On);
    EXPECT_EQ(speaker.takeQueueLow(), trap != Trap::Off);
    EXPECT_FALSE(speaker.takeQueueLow());
    std::array<ToneSpan, 8> started{};
    ASSERT_EQ(speaker.takeStarts(started), 2u);
    EXPECT_EQ(started[1].start, 10 * kTicksPerUnit);
    EXPECT_EQ(started[1].hz, 440);
    // The device asked to wake the program's thread for it, once.
    pull(speaker, 2000, 44'100, 333, &wakes);
    EXPECT_EQ(wakes, trap != Trap::Off ? 1 : 0);
  }
}

}  // namespace
}  // namespace brindell
