#include "host/live/sound_rest.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

constexpr std::int64_t kAfter = SoundRest::kAfterMicros;

TEST(SoundRest, RestsFromTheStartAndWakesForMusicAtOnce) {
  SoundRest rest;
  EXPECT_TRUE(rest.update(0, true));
  EXPECT_FALSE(rest.restAt());
  rest.wake(5'000);  // a string starts before its notes are queued
  EXPECT_FALSE(rest.resting());
  EXPECT_FALSE(rest.update(6'000, true)) << "the notes may not be queued yet";
  EXPECT_FALSE(rest.update(7'000, false));
  // Queued notes also wake a resting device, music string or not.
  SoundRest other;
  EXPECT_FALSE(other.update(0, false));
}

TEST(SoundRest, RestsOnlyAfterAQuietSpellSoARunOfClicksKeepsItGoing) {
  SoundRest rest;
  std::int64_t t = 0;
  for (int click = 0; click < 20; ++click) {  // a click every 400 ms, 170 ms long
    rest.wake(t);
    EXPECT_FALSE(rest.update(t + 1'000, false));
    EXPECT_FALSE(rest.update(t + 170'000, true));
    EXPECT_EQ(rest.restAt(), t + 170'000 + kAfter);
    t += 400'000;
  }
  const std::int64_t quiet = t - 400'000 + 170'000;
  EXPECT_FALSE(rest.update(quiet + kAfter - 1, true));
  EXPECT_TRUE(rest.update(quiet + kAfter, true));
  EXPECT_TRUE(rest.update(quiet + 10 * kAfter, true));
  EXPECT_FALSE(rest.restAt());
}

}  // namespace
}  // namespace brindell
