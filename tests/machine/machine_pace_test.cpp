// The machine's pacing against a host whose clock is virtual and whose
// sleeps are recorded: a waiting program rests in long sleeps, yet keys,
// timed waits, notes and polls keep their emulated moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"

namespace brindell {
namespace {

constexpr std::int64_t kSecond = 1'000'000;

class SleepHost final : public Host, public MachineListener {
 public:
  struct Sleep {
    std::int64_t from, to;
  };
  std::int64_t clock = 0;
  bool wakesOnKeys = true;     // as a window host does; otherwise it sleeps through
  std::int64_t oversleep = 0;  // added once to the next long sleep
  std::vector<std::pair<std::int64_t, std::string>> keys;
  std::vector<Sleep> sleeps;
  std::vector<std::int64_t> toneStarts;
  long meetings = 0;
  // Off: the host's time passes only while it sleeps, as if the program
  // took no time at all.
  bool clockFollowsPolls = true;

  std::int64_t now() override { return clock; }
  void waitUntil(std::int64_t t) override {
    if (wakesOnKeys && !keys.empty()) t = std::min(t, keys.front().first);
    if (t <= clock) return;
    sleeps.push_back({clock, t});
    clock = t;
    if (t - sleeps.back().from > Machine::kBatchMicros) clock += std::exchange(oversleep, 0);
  }
  void pollInput(const Meeting& meeting, KeySink& sink) override {
    const std::int64_t t = meeting.at;
    ++meetings;
    if (clockFollowsPolls) clock = std::max(clock, t);
    while (!keys.empty() && keys.front().first <= t) {
      sink.keyPressed(keys.front().second);
      keys.erase(keys.begin());
    }
  }
  void present(const Screen&) override {}
  void setDisplay(Display) override {}
  void terminal(std::string_view) override {}
  void errorLine(std::string_view) override {}
  double startTimeOfDay() override { return 0; }
  std::int64_t frameMicros() override { return 10'000; }
  MachineListener* listener() override { return this; }
  void toneStarted(std::int64_t at, int, std::int64_t) override { toneStarts.push_back(at); }

  // Sleeps longer than a batch, begun in [from, to) of host time.
  std::vector<Sleep> rests(std::int64_t from = 0, std::int64_t to = INT64_MAX) const {
    std::vector<Sleep> found;
    for (const Sleep& s : sleeps)
      if (s.to - s.from > Machine::kBatchMicros && s.from >= from && s.from < to) found.push_back(s);
    return found;
  }
};

// Polls until a key comes; returns it and counts the polls.
std::string waitForKey(Machine& m, long& polls) {
  std::string key;
  while ((key = m.inkey()).empty()) ++polls;
  ++polls;
  return key;
}

TEST(Pacing, AWaitingProgramRestsUntilTheKeyAndSeesItAtItsMoment) {
  for (const bool wakes : {true, false}) {
    SCOPED_TRACE(wakes ? "host wakes on keys" : "host sleeps through");
    SleepHost host;
    host.wakesOnKeys = wakes;
    host.keys = {{2'500'000, "a"}, {5'000'000, "b"}};
    Machine m(host);
    m.screenGraphics();
    const std::int64_t start = m.elapsed();
    long polls = 0;
    EXPECT_EQ(waitForKey(m, polls), "a");
    EXPECT_GE(m.elapsed(), 2'500'000);
    EXPECT_LE(m.elapsed(), 2'500'000 + Machine::kBatchMicros + Machine::kSliceMicros);
    // Every poll cost its slice and the rests cost none: 10,000 polls a second.
    EXPECT_EQ(m.elapsed() - start, polls * Machine::kSliceMicros);
    // Rests of up to a second once the program has been quiet for a while,
    // instead of a sleep every millisecond.
    const auto rests = host.rests();
    ASSERT_FALSE(rests.empty());
    EXPECT_GE(rests.front().from, Machine::kIdleAfterMicros);
    EXPECT_LE(rests.size(), 4u);
    for (const auto& r : rests) EXPECT_LE(r.to - r.from, Machine::kMaxRestMicros);
    EXPECT_LE(host.sleeps.size(), 110u);

    // Replying to a key, after a click that takes longer than a quiet
    // spell, does not stop the rests either.
    m.play("mft120l8c");
    m.cls();
    polls = 0;
    EXPECT_EQ(waitForKey(m, polls), "b");
    EXPECT_LE(m.elapsed(), 5'000'000 + Machine::kBatchMicros + Machine::kSliceMicros);
    EXPECT_GE(host.rests(2'600'000, 5'000'000).size(), 2u);
  }
}

// A held key: the program draws for each key and waits for the next, 33 ms
// later, far sooner than a quiet spell. A key wait rests at once, to the
// next key, and every key still comes at its moment.
TEST(Pacing, AKeyWaitRestsAtOnceBetweenQuickKeys) {
  SleepHost host;
  constexpr std::int64_t kFirst = 500'000, kGap = 33'000;
  constexpr int kKeys = 30;
  for (int i = 0; i < kKeys; ++i) host.keys.push_back({kFirst + i * kGap, "6"});
  Machine m(host);
  m.screenGraphics();
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(m.waitForKey(), "6");
    const std::int64_t due = kFirst + i * kGap;
    EXPECT_GE(m.elapsed(), due) << "key " << i;
    EXPECT_LE(m.elapsed(), due + Machine::kBatchMicros + Machine::kSliceMicros) << "key " << i;
    EXPECT_LE(host.clock, due + Machine::kBatchMicros) << "key " << i << " waited in the buffer";
    m.fillBox(0, 0, 10, 10, i % 16);
  }
  // One rest to each key after the first, not a sleep a frame.
  const auto rests = host.rests(kFirst + Machine::kBatchMicros);
  EXPECT_GE(rests.size(), static_cast<std::size_t>(kKeys - 1));
  EXPECT_LE(host.sleeps.size() - host.rests().size(), 5u);
  for (const auto& r : rests) {
    const bool toAKey = (r.to - kFirst) % kGap == 0;
    EXPECT_TRUE(toAKey) << "a rest to " << r.to;
  }
}

TEST(Pacing, ARestEndsWhenATimedWaitEndsOrTheNextNoteIsDue) {
  SleepHost host;
  Machine m(host);
  m.screenGraphics();
  const std::int64_t t0 = m.elapsed();
  m.sleep(3);
  EXPECT_EQ(m.elapsed(), t0 + 3 * kSecond);
  EXPECT_EQ(host.rests().back().to, t0 + 3 * kSecond);

  // Without a sound device the machine moves the music on itself: every note
  // of a background string that starts while the program only polls is the
  // end of a rest, so the queue-low event would come on time.
  m.play("mbt120l4 c d e f");
  const std::int64_t played = m.elapsed();
  while (m.elapsed() < played + 3 * kSecond) m.inkey();
  ASSERT_EQ(host.toneStarts.size(), 8u);
  std::vector<std::int64_t> ends;
  for (const auto& r : host.rests(played)) ends.push_back(r.to);
  for (std::size_t i = 1; i < host.toneStarts.size(); ++i)
    EXPECT_NE(std::find(ends.begin(), ends.end(), host.toneStarts[i]), ends.end()) << "tone " << i;
}

TEST(Pacing, AProgramThatDrawsOutOfItsPollsIsNotMadeLate) {
  SleepHost host;
  Machine m(host);
  m.screenGraphics();
  // An animation paced by counting polls: a change every 3,000 polls.
  struct Change {
    std::int64_t at, ahead;  // emulated moment; how far the host's clock was past it
  };
  std::vector<Change> changes;
  std::size_t sleepsBefore = 0;
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 3000; ++i) m.inkey();
    m.fillBox(0, 0, 10, 10, frame % 16);
    changes.push_back({m.elapsed(), host.clock - m.elapsed()});
    if (frame == 0) sleepsBefore = host.sleeps.size();
  }
  // The first change came out of a rest, late, as did those that fell in the
  // same rest; it shows the program paces itself, and from then on the
  // machine keeps in step with the host in the host's idle batches.
  EXPECT_GT(changes.front().ahead, 0);
  const std::int64_t restEnd = changes.front().at + changes.front().ahead;
  for (const Change& c : changes) {
    if (c.at > restEnd) { EXPECT_LE(c.ahead, 0) << "change at " << c.at; }
  }
  for (std::size_t i = sleepsBefore; i < host.sleeps.size(); ++i)
    EXPECT_LE(host.sleeps[i].to - host.sleeps[i].from, 10'000) << "sleep " << i;
}

TEST(Pacing, AStallOverASecondIsLetGoAndTheEmulatedClockGoesOnFromWhereItWas) {
  SleepHost host;
  host.oversleep = 5 * kSecond;  // the computer slept during the first rest
  host.keys = {{8 * kSecond, "a"}};
  Machine m(host);
  m.screenGraphics();
  long polls = 0;
  EXPECT_EQ(waitForKey(m, polls), "a");
  // The five seconds had no polls, and the emulated clock did not jump over
  // them: the key came three emulated seconds in.
  EXPECT_NEAR(static_cast<double>(m.elapsed()), 3.0 * kSecond, 2.0 * Machine::kBatchMicros);
  EXPECT_NEAR(static_cast<double>(polls), 30'000, 600);
}

// A working program (drawing all the time) meets its host every batch, for
// its keys and its music, but the host sleeps only once a frame; a stall of
// the host under a second is made up, every poll counted.
TEST(Pacing, AWorkingProgramSleepsOnceAFrameAndAShortStallIsMadeUp) {
  SleepHost host;  // a frame of 10 ms
  host.clockFollowsPolls = false;
  Machine m(host);
  m.screenGraphics();
  const long meetingsBefore = host.meetings;
  const std::size_t sleepsBefore = host.sleeps.size();
  long polls = 0;
  while (m.elapsed() < kSecond) {
    m.inkey();
    if (++polls % 50 == 0) m.fillBox(0, 0, 10, 10, static_cast<int>(polls / 50 % 16));
  }
  EXPECT_NEAR(static_cast<double>(host.meetings - meetingsBefore), 1000, 10);
  EXPECT_NEAR(static_cast<double>(host.sleeps.size() - sleepsBefore), 100, 5);
  EXPECT_EQ(polls, 10'000);
  // The host stands still for 0.6 s: the polls of that time all happen.
  host.clock += 600'000;
  const std::int64_t from = m.elapsed();
  long more = 0;
  while (host.clock > m.elapsed() && more < 100'000) {
    m.inkey();
    if (++more % 50 == 0) m.fillBox(0, 0, 10, 10, static_cast<int>(more / 50 % 16));
  }
  EXPECT_NEAR(static_cast<double>(m.elapsed() - from), 600'000, 2.0 * Machine::kBatchMicros);
  EXPECT_NEAR(static_cast<double>(more), 6'000, 20);
}

}  // namespace
}  // namespace brindell
