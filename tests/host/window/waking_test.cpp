// How a sleeping window host wakes: keys stamped and handed on by the
// machine's clock, and the moment and manner of its waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/live/key_queue.h"
#include "host/window/wake_plan.h"
#include "support/recorded_keys.h"

namespace brindell {
namespace {

using Keys = testing::RecordedKeys;

TEST(KeyQueue, KeysReachTheMachineWhenItsClockReachesTheirMoment) {
  KeyQueue queue;
  queue.setTime(1'000);
  queue.keyPressed("a");
  queue.keyPressed("b");
  queue.setTime(5'000);
  queue.keyRepeated("b");  // a repeat stays a repeat
  queue.keyPressed("c");
  Keys keys;
  queue.deliver(999, keys);  // a machine making up a rest, still before the keys
  EXPECT_TRUE(keys.got.empty());
  queue.deliver(1'000, keys);
  EXPECT_EQ(keys.got, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(queue.empty());
  queue.deliver(9'000, keys);
  EXPECT_EQ(keys.got, (std::vector<std::string>{"a", "b", "+b", "c"}));
  EXPECT_TRUE(queue.empty());
}

// A page is handed the keys that came together in one go, and a machine
// ahead of the host's clock finds them all due at once: one a meeting, the
// program takes them as typed, in the order they came.
TEST(KeyQueue, OneAMeetingHandsOnTheKeysDueOneByOne) {
  KeyQueue queue(true);
  queue.setTime(5'000);
  for (const char* key : {"a", "b", "c"}) queue.keyPressed(key);
  queue.keyRepeated("c");
  queue.setTime(4'000);  // a tap read off the screen later, from before
  queue.keyPressed("d");
  queue.setTime(20'000);
  queue.keyPressed("e");
  Keys keys;
  EXPECT_EQ(queue.nextAt(), 5'000);
  queue.deliver(4'999, keys);
  EXPECT_TRUE(keys.got.empty());
  for (int meeting = 0; meeting < 6; ++meeting) queue.deliver(9'000, keys);
  EXPECT_EQ(keys.got, (std::vector<std::string>{"a", "b", "c", "+c", "d"}));
  EXPECT_EQ(queue.nextAt(), 20'000);
  queue.deliver(20'000, keys);
  EXPECT_EQ(keys.got.back(), "e");
  EXPECT_EQ(queue.nextAt(), std::nullopt);
}

TEST(WakePlan, WakesAtTheSoonestMomentAndNeverWaitsForEventsPastIt) {
  struct Case {
    std::int64_t now, machine;
    std::optional<std::int64_t> title, sound;
    WakePlan expected;
  } cases[] = {
      {0, 1'000'000, {}, {}, {1'000'000, 1000}},
      {0, 1'000'000, 300'000, {}, {300'000, 300}},
      {0, 1'000'000, 2'000'000, 700'500, {700'500, 700}},  // the half millisecond is slept precisely
      {10'000, 20'900, {}, {}, {20'900, 0}},               // a batch's sleep: a plain sleep
      {10'000, 9'000, {}, {}, {9'000, 0}},                 // already past
      {0, 5'000'000, 25'000, {}, {25'000, 25}},
  };
  for (const Case& c : cases) {
    const WakePlan plan = planWake(c.now, c.machine, {c.title, c.sound});
    EXPECT_EQ(plan.at, c.expected.at) << c.now << " " << c.machine;
    EXPECT_EQ(plan.eventMillis, c.expected.eventMillis) << c.now << " " << c.machine;
  }
}

}  // namespace
}  // namespace brindell
