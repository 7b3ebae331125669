#pragma once
// Checks on what the headless host recorded of the music.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/headless/headless_host.h"
#include "machine/music/music_timing.h"

namespace brindell::testing {

// Microseconds of a run of whole units.
inline double unitMicros(int units) {
  return static_cast<double>(units * music::kTicksPerUnit) * 1e6 / music::kTicksPerSecond;
}

// Times in whole microseconds are within one of the exact figure.
inline void expectMicros(std::int64_t got, double exact) { EXPECT_NEAR(static_cast<double>(got), exact, 1.0); }

inline void expectContiguous(const std::vector<HeadlessHost::Tone>& tones) {
  for (std::size_t i = 1; i < tones.size(); ++i)
    ASSERT_EQ(tones[i].at, tones[i - 1].at + tones[i - 1].duration) << "gap before entry " << i;
}

}  // namespace brindell::testing
