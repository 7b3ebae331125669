#include "machine/speaker.h"

#include "host/live/sound_feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <span>
#include <vector>

namespace brindell {
namespace {

using music::kTicksPerSecond;
using music::kTicksPerUnit;

constexpr int kRate = AudioPull::kRate;

// The stream as a replay takes it: every sample as the clock passes it, in
// blocks of an awkward size, the clock moving the queue on before each.
std::vector<float> replay(Speaker& speaker, std::size_t samples, std::int64_t from = 0, int block = 333) {
  std::vector<float> out(samples);
  for (std::size_t done = 0; done < samples;) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), samples - done));
    const std::int64_t end = from + static_cast<std::int64_t>(done) + n;
    speaker.advanceTo(tickAtSample(end));
    AudioPull::Ask ask;
    ask.most = n;
    ask.until = end;
    ask.silence = true;
    EXPECT_EQ(speaker.render(out.data() + done, ask), n);
    done += static_cast<std::size_t>(n);
  }
  return out;
}

// A device that plays queued samples a buffer at a time by its own clock,
// which may run fast or slow against the host's (`skew`), fed by SoundFeed
// every millisecond of the host's; the machine's clock moves the queue on
// with the host's, or stands still while the machine rests (`resting`).
struct Device {
  explicit Device(Speaker& s, double sk = 1.0) : speaker(s), skew(sk) {}
  Speaker& speaker;
  double skew;
  int buffer = 512;
  SoundFeed feed;
  std::deque<float> queued;
  std::vector<float> played;
  std::int64_t host = 0;   // microseconds
  double deviceClock = 0;  // samples the device has had time to take
  bool resting = false;
  std::int64_t mostBehind = 0, mostAhead = 0;  // of the clock, in samples, once it has played

  void run(std::int64_t micros) {
    for (const std::int64_t end = host + micros; host < end; host += 1000) {
      if (!resting) {
        speaker.advanceTo(ticksAtMicros(host));
        feed.met(host, speaker.place());
      }
      std::vector<float> made(20'000);
      const int n = speaker.render(
          made.data(),
          feed.ask(host, speaker.place(), static_cast<std::int64_t>(queued.size()), static_cast<int>(made.size())));
      queued.insert(queued.end(), made.begin(), made.begin() + n);
      deviceClock += 1000.0 * kRate / 1e6 * skew;
      while (deviceClock >= buffer) {
        deviceClock -= buffer;
        for (int i = 0; i < buffer; ++i) {
          played.push_back(queued.empty() ? 0.0f : queued.front());
          if (!queued.empty()) queued.pop_front();
        }
      }
      if (!played.empty() && !speaker.place().waiting) {
        const std::int64_t behind =
            feed.clockAt(host, speaker.place()) - (speaker.place().made - static_cast<std::int64_t>(queued.size()));
        mostBehind = std::max(mostBehind, behind);
        mostAhead = std::max(mostAhead, -behind);
      }
    }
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

// Played as a replay takes it, each entry sounds from the very sample its
// first tick maps to, for exactly its ticks' samples, with clean silences
// between; entries pushed while the queue is held wait for it.
TEST(Speaker, NotesStartOnTheirExactSampleWithCleanSilencesBetween) {
  Speaker speaker;
  speaker.follow();
  const std::vector<music::Entry> entries = {{87, 440, true}, {12, 0, false},   {3, 7902, true},
                                             {1, 0, false},   {200, 0, true},   {1, 65, true},
                                             {5, 0, false},   {175, 262, true}, {25, 0, false}};
  speaker.holdIfIdle();
  for (const auto& e : entries) speaker.push(e);
  EXPECT_EQ(replay(speaker, 5000), std::vector<float>(5000, 0.0f)) << "held until released";
  speaker.release();
  const std::int64_t startTick = tickAtSample(5000) + 1;
  speaker.advanceTo(startTick);
  const std::vector<float> out = replay(speaker, 150'000, 5000);
  const int ramp = SquareVoice::rampSamples(kRate);
  std::int64_t tick = startTick;
  for (const auto& e : entries) {
    const std::int64_t from = sampleAtTick(tick) - 5000;
    tick += e.units * kTicksPerUnit;
    const std::int64_t to = sampleAtTick(tick) - 5000;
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

// A note out of silence is the same samples wherever it falls and whatever
// sounded before it.
TEST(Speaker, ANoteOutOfSilenceIsTheSameSamplesWhereverItFalls) {
  const auto note = [](std::int64_t atTick, bool before) {
    Speaker speaker;
    speaker.follow();
    if (before) speaker.push({13, 523, true});
    speaker.advanceTo(0);
    replay(speaker, static_cast<std::size_t>(sampleAtTick(atTick)));
    speaker.push({30, 440, true});
    speaker.advanceTo(atTick);
    return replay(speaker, 3'600, sampleAtTick(atTick));  // the note's first 3,600 of 3,707
  };
  const std::vector<float> first = note(60'000, false);
  EXPECT_EQ(note(60'000, true), first);
  EXPECT_EQ(note(123'457, true), first);
}

TEST(Speaker, PitchIsExactAndHighNotesDoNotAlias) {
  Speaker speaker;
  speaker.follow();
  speaker.push({1000, 440, true});
  speaker.push({1000, 7902, true});
  speaker.advanceTo(0);
  const std::vector<float> out = replay(speaker, 240'000, 0, 512);
  // Rising zero crossings of the first note, placed between samples.
  std::vector<double> rises;
  const std::size_t firstEnd = static_cast<std::size_t>(sampleAtTick(1000 * kTicksPerUnit));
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
    std::array<ToneSpan, 8> started{};
    speaker.advanceTo(0);
    EXPECT_FALSE(speaker.advance(10 * kTicksPerUnit - 1, started).queueLow);
    speaker.takeStarts(started);
    const auto second = speaker.advance(10 * kTicksPerUnit, started);  // the second note starts
    EXPECT_EQ(second.queueLow, trap != Trap::Off);
    ASSERT_EQ(second.started, 1u);
    EXPECT_EQ(started[0].start, 10 * kTicksPerUnit);
    EXPECT_EQ(started[0].hz, 440);
    EXPECT_FALSE(speaker.advance(10 * kTicksPerUnit + 1, started).queueLow);
  }
}

// A device whose clock runs fast or slow (SDL's disk driver runs 6.7 %
// fast), fed as the window feeds it: every note is the replay's own samples,
// none held or cut, and the drift, taken up in the silences, stays small.
TEST(Speaker, ADeviceFedAsTheWindowFeedsItPlaysTheReplaysNotesWhole) {
  std::vector<music::Entry> tune;
  for (int i = 0; i < 40; ++i) {
    tune.push_back({20 + 13 * (i % 5), 220 + 37 * i, true});
    tune.push_back({3 + i % 4, 0, false});
  }
  // The replay of the same: the tune from 0.3 s, refilled every millisecond.
  Speaker reference;
  reference.follow();
  std::vector<float> ref = replay(reference, kRate * 3 / 10);
  for (std::size_t ms = 0, pushed = 0; ms < 12'000; ++ms) {
    while (pushed < tune.size() && reference.room() > 8) reference.push(tune[pushed++]);
    reference.advanceTo(tickAtSample(static_cast<std::int64_t>(ref.size())));
    const std::vector<float> part = replay(reference, kRate / 1000, static_cast<std::int64_t>(ref.size()));
    ref.insert(ref.end(), part.begin(), part.end());
  }
  const auto expected = soundingRuns(ref);
  ASSERT_EQ(expected.size(), 40u);

  for (const double skew : {1.0, 1.067, 0.97}) {
    SCOPED_TRACE(skew);
    Speaker speaker;
    Device device{speaker, skew};
    speaker.follow();
    device.run(300'000);  // a device already running, silent
    // The tune starts now, queued as a program refills the queue.
    std::size_t pushed = 0;
    for (int ms = 0; ms < 12'000; ++ms) {
      while (pushed < tune.size() && speaker.room() > 8) speaker.push(tune[pushed++]);
      device.run(1'000);
    }
    const auto runs = soundingRuns(device.played);
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ASSERT_EQ(runs[i].second, expected[i].second) << "note " << i << " held or cut";
      EXPECT_TRUE(std::equal(device.played.begin() + static_cast<std::ptrdiff_t>(runs[i].first),
                             device.played.begin() + static_cast<std::ptrdiff_t>(runs[i].first + runs[i].second),
                             ref.begin() + static_cast<std::ptrdiff_t>(expected[i].first)))
          << "note " << i << " is not the replay's samples";
    }
    // A little drift is taken up at a time; a device 6.7 % fast gets ahead by
    // up to 50 ms before it is put back in bigger steps, and then gains up
    // to a note's drift and a buffer more.
    const std::int64_t band = SoundFeed::samplesIn(50'000 + 15'000) + device.buffer;
    EXPECT_LE(device.mostBehind, band);
    EXPECT_LE(device.mostAhead, band);
  }
}

// While the machine rests through a long note its clock stands still: the
// device plays the note whole, and what is queued after it, without the
// clock moving.
TEST(Speaker, WhatTheQueueHoldsADevicePlaysWhileTheClockStandsStill) {
  Speaker speaker;
  Device device{speaker};
  speaker.follow();
  device.run(50'000);
  speaker.push({200, 330, true});  // 1.1 s
  speaker.push({100, 392, true});
  speaker.push({10, 0, false});
  device.run(1'000);
  device.resting = true;
  device.run(1'800'000);
  const auto runs = soundingRuns(device.played);
  ASSERT_EQ(runs.size(), 1u) << "the two notes are one run, the second straight after the first";
  const auto length = static_cast<std::size_t>(sampleAtTick(300 * kTicksPerUnit) + SquareVoice::rampSamples(kRate));
  EXPECT_NEAR(static_cast<double>(runs[0].second), static_cast<double>(length), 2.0);
}

// A key's click after a silence is queued at once, not a follow time late;
// and a device that starts following mid-session (a journal continued)
// plays the note sounding then from its start, and nothing before it.
TEST(Speaker, ANoteAfterAWaitIsQueuedAtOnce) {
  Speaker speaker;
  speaker.follow();  // as a journal's machine starts, unheard
  speaker.push({20, 262, true});
  speaker.advanceTo(ticksAtMicros(2'000'000));
  speaker.push({5, 0, false});
  speaker.push({30, 440, true});
  speaker.advanceTo(ticksAtMicros(2'100'000));  // the 440 is sounding
  speaker.follow();
  Device device{speaker};
  device.host = 2'100'000;
  device.run(1'000);
  ASSERT_FALSE(device.queued.empty());
  EXPECT_NE(device.queued.front(), 0.0f) << "the note sounding as the device came is first";
  device.run(400'000);
  const auto runs = soundingRuns(device.played);
  ASSERT_EQ(runs.size(), 1u) << "the note before it is not played";
  // Then a click out of a silence.
  const std::size_t before = device.played.size() + device.queued.size();
  speaker.push({8, 880, true});
  device.run(1'000);
  ASSERT_GT(device.played.size() + device.queued.size(), before);
  EXPECT_NE(device.queued.front(), 0.0f) << "no silence queued before the click";
}

}  // namespace
}  // namespace brindell
