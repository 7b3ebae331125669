#include "machine/square_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "audio/carols.h"
#include "machine/music/music_reader.h"
#include "machine/voice_spectrum.h"

namespace brindell {
namespace {

// The voice pulled in blocks of an awkward size, as a device pulls it.
void pull(SquareVoice& voice, std::vector<float>& out, std::size_t samples, int hz, int rate) {
  for (std::size_t done = 0; done < samples;) {
    const int n = static_cast<int>(std::min<std::size_t>(333, samples - done));
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    voice.render(out.data() + at, n, hz, rate);
    done += static_cast<std::size_t>(n);
  }
}

// The carols' sounding pitches, lowest first.
std::vector<int> carolPitches() {
  music::PlayerSettings settings;
  std::set<int> pitches;
  for (std::string_view text : kCarolSegments) {
    music::MusicReader reader(text, settings);
    for (auto step = reader.next(); step != music::MusicReader::Step::End; step = reader.next())
      for (const auto& e : reader.entries())
        if (e.hz > 0) pitches.insert(e.hz);
  }
  return {pitches.begin(), pitches.end()};
}

TEST(SquareVoice, CarolNotesFoldBackNothingAudibleAndKeepTheSquaresLevel) {
  const std::vector<int> pitches = carolPitches();
  ASSERT_GE(pitches.size(), 3u);
  const testing::AliasMeter meter(1 << 15);
  for (int rate : {48'000, 44'100}) {
    for (int hz : {pitches.front(), pitches[pitches.size() / 2], pitches.back()}) {
      SquareVoice voice;
      std::vector<float> out;
      pull(voice, out, meter.size() + 4'800, hz, rate);
      const std::span<const float> steady = std::span<const float>(out).subspan(4'800);
      const testing::FoldBack alias = meter.worst(steady, hz, rate);
      EXPECT_LT(alias.db, -80.0) << hz << " Hz at " << rate << ": " << alias.hz << " Hz";
      // As loud as the plain square of the same level: its fundamental is
      // 4/pi of the level.
      EXPECT_NEAR(testing::amplitudeAt(steady, hz, rate) / (4 / std::numbers::pi * SquareVoice::kSquareLevel), 1.0,
                  0.005)
          << hz;
      for (float x : steady) ASSERT_LE(std::abs(x), SquareVoice::kLevel) << hz;
    }
  }
}

// Back-to-back notes change pitch at the very sample a plain square would,
// with no edge left over from the old pitch, and the ends stay quiet.
TEST(SquareVoice, APitchChangeTakesEffectAtItsSampleWithTheEdgesOfAPlainSquare) {
  constexpr int kRate = 48'000;
  struct Part {
    std::size_t samples;
    int hz;
  };
  const std::vector<Part> parts = {{1'001, 440}, {517, 7'902}, {2'000, 65}, {700, 1'047}, {300, 0}};
  SquareVoice voice;
  std::vector<float> out;
  // A plain square's phase at each sample, and the times of its edges.
  std::vector<double> phase;
  std::vector<double> edgeTimes;
  double p = 0.25;
  for (const Part& part : parts) {
    pull(voice, out, part.samples, part.hz, kRate);
    const double dt = part.hz / static_cast<double>(kRate);
    for (std::size_t i = 0; i < part.samples && part.hz > 0; ++i) {
      phase.push_back(p);
      const double next = p + dt;
      const double at = static_cast<double>(phase.size() - 1);
      if (p < 0.5 && next >= 0.5) edgeTimes.push_back(at + (0.5 - p) / dt);
      if (next >= 1.0) edgeTimes.push_back(at + (1.0 - p) / dt);
      p = next >= 1.0 ? next - 1.0 : next;
    }
  }
  std::size_t edge = 0;
  for (std::size_t i = 0; i < phase.size(); ++i) {
    while (edge + 1 < edgeTimes.size() && edgeTimes[edge + 1] <= static_cast<double>(i)) ++edge;
    double nearest = std::abs(edgeTimes[edge] - static_cast<double>(i));
    if (edge + 1 < edgeTimes.size()) nearest = std::min(nearest, edgeTimes[edge + 1] - static_cast<double>(i));
    if (nearest < 1.0) continue;
    const float plain = phase[i] < 0.5 ? 1.0f : -1.0f;
    ASSERT_GT(out[i] * plain, 0.0f) << "sample " << i;
  }
  for (float x : out) ASSERT_LE(std::abs(x), SquareVoice::kLevel * 1.05f);
  // The first and last samples that sound are next to silence.
  const auto first = std::find_if(out.begin(), out.end(), [](float x) { return x != 0.0f; });
  const auto last = std::find_if(out.rbegin(), out.rend(), [](float x) { return x != 0.0f; });
  ASSERT_EQ(first, out.begin());
  EXPECT_LT(std::abs(*first), 0.01f * SquareVoice::kSquareLevel);
  EXPECT_LT(std::abs(*last), 0.01f * SquareVoice::kSquareLevel);
  EXPECT_EQ(out.rend() - last, static_cast<std::ptrdiff_t>(phase.size() + SquareVoice::rampSamples(kRate) - 1));
}

}  // namespace
}  // namespace brindell
