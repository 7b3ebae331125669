#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace brindell {
namespace {

using music::kTicksPerSecond;
using music::kTicksPerUnit;

// A sound device in blocks of an awkward size. Before each block the clock
// moves the queue on to the block's end, as the machine's runs ahead of the
// device, and the block is heard the follow time after its samples' time on
// the device's own clock, which may run fast or slow (`skew`).
struct Device {
  Speaker& speaker;
  int rate;
  double skew = 1.0;
  std::int64_t sample = 0;
  bool clockLeads = true;

  std::vector<float> pull(std::size_t samples, int block = 333) {
    std::vector<float> out(samples);
    for (std::size_t done = 0; done < samples;) {
      const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), samples - done));
      const auto hostAt = [&](std::int64_t s) {
        return static_cast<std::int64_t>(static_cast<double>(s) * 1e6 / rate * skew);
      };
      if (clockLeads) speaker.advanceTo(ticksAtMicros(hostAt(sample + n)));
      const std::int64_t at = hostAt(sample);
      speaker.render(out.data() + done, n, rate, at + Speaker::kFollowMicros);
      done += static_cast<std::size_t>(n);
      sample += n;
    }
    return out;
  }
};

// The runs of sounding samples: where each begins and how long it is. A
// band-limited square crosses zero at its edges, now and then on a sample,
// so a few silent samples do not end a run.
std::vector<std::pair<std::size_t, std::size_t>> soundingRuns(const std::vector<float>& out) {
  constexpr std::size_t kGap = 16;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 0.0f) continue;
    const std::size_t from = i;
    std::size_t last = i;
    for (; i < out.size() && i - last <= kGap; ++i)
      if (out[i] != 0.0f) last = i;
    runs.push_back({from, last + 1 - from});
    i = last;
  }
  return runs;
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
  speaker.startFollowing(0);
  Device device{speaker, kRate};
  const std::vector<music::Entry> entries = {{87, 440, true}, {12, 0, false},   {3, 7902, true},
                                             {1, 0, false},   {200, 0, true},   {1, 65, true},
                                             {5, 0, false},   {175, 262, true}, {25, 0, false}};
  speaker.holdIfIdle();
  for (const auto& e : entries) speaker.push(e);
  EXPECT_EQ(device.pull(5000), std::vector<float>(5000, 0.0f)) << "held until released";
  speaker.release();
  // The clock starts the queue at its moment, which the device plays at sample 5000.
  const std::int64_t startTick = 5000 * kTicksPerSecond / kRate;
  speaker.advanceTo(startTick);
  const std::vector<float> out = device.pull(150'000);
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
  speaker.startFollowing(0);
  speaker.push({1000, 440, true});
  speaker.push({1000, 7902, true});
  speaker.advanceTo(0);
  const std::vector<float> out = Device{speaker, kRate}.pull(240'000, 512);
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

TEST(Speaker, TheClockNotesTheQueueRunningLowUnlessTheTrapIsOff) {
  for (Trap trap : {Trap::On, Trap::Held, Trap::Off}) {
    Event low;
    low.setTrap(trap);
    Speaker speaker;
    speaker.connect(low);
    speaker.setThreshold(2);
    for (int i = 0; i < 3; ++i) speaker.push({10, 440, true});
    speaker.advanceTo(0);
    speaker.advanceTo(10 * kTicksPerUnit - 1);
    EXPECT_FALSE(speaker.takeQueueLow());
    speaker.advanceTo(10 * kTicksPerUnit);  // the second note starts
    low.setTrap(Trap::On);
    EXPECT_EQ(speaker.takeQueueLow(), trap != Trap::Off);
    EXPECT_FALSE(speaker.takeQueueLow());
    std::array<ToneSpan, 8> started{};
    ASSERT_EQ(speaker.takeStarts(started), 2u);
    EXPECT_EQ(started[1].start, 10 * kTicksPerUnit);
    EXPECT_EQ(started[1].hz, 440);
  }
}

// A device whose clock runs 2 % fast or slow, or that starts late, keeps
// every note whole and in its order, and stays within the drift it may
// gather of where the clock says it should be: what it takes up, it takes
// from the silences.
TEST(Speaker, ADeviceTakesUpItsDriftInTheSilencesAndNeverInANote) {
  constexpr int kRate = 48'000;
  for (const double skew : {1.0, 1.02, 0.98}) {
    SCOPED_TRACE(skew);
    Speaker speaker;
    speaker.startFollowing(0);
    Device device{speaker, kRate, skew};
    device.pull(4800);  // a device that was already running, silent
    for (int i = 0; i < 15; ++i) {
      speaker.push({40, 440, true});
      speaker.push({30, 0, false});
    }
    const std::int64_t startTick = device.sample * kTicksPerSecond / kRate;
    speaker.advanceTo(startTick);
    const std::vector<float> out = device.pull(static_cast<std::size_t>(kRate) * 6, 512);
    const auto runs = soundingRuns(out);
    ASSERT_EQ(runs.size(), 15u);
    // A note sounds for its length and the fade after it.
    const double noteSamples =
        static_cast<double>(40 * kTicksPerUnit) * kRate / kTicksPerSecond + SquareVoice::rampSamples(kRate);
    for (const auto& [from, length] : runs) EXPECT_NEAR(static_cast<double>(length), noteSamples, 4.0) << from;
    // Where the last note began against where the device's clock places it.
    const double due = (static_cast<double>(14 * 70 * kTicksPerUnit + startTick) * 1e6 / kTicksPerSecond);
    const double heard = (static_cast<double>(runs.back().first + 4800) * 1e6 / kRate) * skew;
    EXPECT_LT(std::abs(heard - due), Speaker::kDriftMicros + 512e6 / kRate) << "late by " << heard - due << " us";
  }
}

// A device that gets ahead of the clock (the program stalled) waits in
// silence for the notes to start, and still plays them whole.
TEST(Speaker, ADeviceAheadOfTheClockWaitsForTheNextNote) {
  constexpr int kRate = 48'000;
  Speaker speaker;
  speaker.startFollowing(0);
  Device device{speaker, kRate};
  speaker.push({40, 440, true});
  speaker.advanceTo(0);
  device.clockLeads = false;  // the clock stands at 0 while the device plays on
  const std::vector<float> first = device.pull(kRate / 5);
  EXPECT_EQ(soundingRuns(first).size(), 1u) << "the note that started is known to its end";
  speaker.push({40, 262, true});
  EXPECT_EQ(soundingRuns(device.pull(kRate / 5)).size(), 0u) << "nothing is known to play";
  device.clockLeads = true;
  speaker.advanceTo(device.sample * kTicksPerSecond / kRate);
  const std::vector<float> after = device.pull(kRate / 2);
  const auto runs = soundingRuns(after);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].second),
              static_cast<double>(40 * kTicksPerUnit) * kRate / kTicksPerSecond + SquareVoice::rampSamples(kRate), 2.0);
}

}  // namespace
}  // namespace brindell
