/*
 * Plays music strings on a machine with a headless host and compares the tones the host recorded
 * with emulated time. A foreground part makes play return once it has sounded, a background part
 * once its entries are queued. Time passes between calls only by polling the keyboard, which is
 * also a step at which a waiting handler can run. A note normally leaves two tones, the sounding
 * part and a silent one of 0 Hz, so the expected counts are mostly twice the notes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "machine/music/music_reader.h"
#include "machine/note_queue.h"
#include "support/music_checks.h"

namespace brindell {
namespace {

using Tone = HeadlessHost::Tone;
using testing::expectContiguous;
using testing::expectMicros;
using testing::unitMicros;

// The machine is built on the host and members are initialised in declaration order, so host must
// stay first. The error handler captures this, so a Rig has to stay where it was built.
struct Rig {
  HeadlessHost host;
  Machine machine{host};
  std::vector<int> errors;
  Rig() {
    host.stopAfter(std::nullopt);
    host.recordMusic(true);
    machine.onError([this](int code) { errors.push_back(code); });
  }
  const std::vector<Tone>& tones() const { return host.tones(); }
  // Lets emulated time pass between steps, as a program waiting for a key does.
  void pass(std::int64_t micros) {
    // The end is fixed before the loop because each poll moves elapsed on. The loop stops at the
    // first poll at or past it, so a pass may run slightly over.
    const std::int64_t end = machine.elapsed() + micros;
    while (machine.elapsed() < end) machine.inkey();
  }
  std::int64_t end(const Tone& t) const { return t.at + t.duration; }
};

TEST(Music, TheClickPlaysTwoNotesAndReturnsWhenTheyHaveSounded) {
  Rig r;
  r.pass(12'345);
  const std::int64_t start = r.machine.elapsed();
  // At tempo 120 a whole note is 800 units, so l24 gives 800 / 24 = 33. Seven eighths sound and
  // one eighth is silent, with fractions dropped: 28 and 4.
  r.machine.play("mfl24o2 c o3c");
  ASSERT_EQ(r.host.played().size(), 1u);
  EXPECT_EQ(r.host.played()[0].at, start);
  EXPECT_EQ(r.host.played()[0].music, "mfl24o2 c o3c");
  // This is a reference to the host's own list, so it also shows the tones added by the second
  // play below.
  const auto& t = r.tones();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].at, start);
  const int hz[] = {262, 0, 523, 0};
  const int units[] = {28, 4, 28, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[i].hz, hz[i]);
    expectMicros(t[i].duration, unitMicros(units[i]));
  }
  expectContiguous(t);
  EXPECT_GE(r.machine.elapsed(), r.end(t[3]));
  EXPECT_LE(r.machine.elapsed(), r.end(t[3]) + Machine::kBatchMicros);
  // Quarter note at tempo 120: the settings carried over from the click.
  r.machine.play("t120 l4 c");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[4].hz, 523);
  expectMicros(t[4].duration + t[5].duration, unitMicros(200));
}

TEST(Music, AForegroundStringWaitsForTheBackgroundNotesBeforeIt) {
  Rig r;
  r.machine.play("mbl8 c d e");
  const std::int64_t start = r.machine.elapsed();
  EXPECT_LT(start, 1000) << "a background string returns at once";
  ASSERT_FALSE(r.tones().empty());
  EXPECT_EQ(r.tones()[0].at, 0);
  r.machine.play("mfc");
  const auto& t = r.tones();
  ASSERT_EQ(t.size(), 8u);
  expectContiguous(t);
  // The three background notes take indexes 0 to 5, so index 6 is the foreground c, in the default
  // octave 4.
  EXPECT_EQ(t[6].hz, 1047);
  EXPECT_GE(r.machine.elapsed(), r.end(t[7]));
  EXPECT_LE(r.machine.elapsed(), r.end(t[7]) + Machine::kBatchMicros);
}

TEST(Music, AForegroundPartEndsBeforeTheStringGoesOnInTheBackground) {
  Rig r;
  // The first c gives tones 0 and 1, c64 gives 2 and 3, and the d starts as tone 4. Play must
  // return while d still sounds, so the silent part of d is not recorded yet.
  r.machine.play("mbl8 c mfc64mb l4 d");
  const auto& t = r.tones();
  ASSERT_EQ(t.size(), 5u) << "the foreground wait is over once c64 has sounded";
  EXPECT_GE(r.machine.elapsed(), r.end(t[3]));
  EXPECT_LT(r.machine.elapsed(), r.end(t[4]));
}

TEST(Music, ABackgroundStringLongerThanTheRoomWaitsUntilItIsQueued) {
  Rig r;
  r.pass(5'000);
  const std::int64_t start = r.machine.elapsed();
  r.machine.play("mbl64" + std::string(25, 'c'));  // 50 entries
  const auto& t = r.tones();
  EXPECT_EQ(t.front().at, start) << "sound starts as the queue fills";
  // The last entries go in once 50 - 38 = 12 entries have started.
  ASSERT_EQ(t.size(), 12u);
  EXPECT_GE(r.machine.elapsed(), t[11].at);
  EXPECT_LE(r.machine.elapsed(), t[11].at + Machine::kBatchMicros);
  r.pass(2'000'000);
  ASSERT_EQ(t.size(), 50u);
  expectContiguous(t);
}

TEST(Music, InvalidStringsReportErrorFiveAndQueueNothingAfterTheFault) {
  Rig r;
  r.machine.play("mbl8 c d x e");
  EXPECT_EQ(r.errors, std::vector<int>{err::kIllegalCall});
  r.pass(3'000'000);
  EXPECT_EQ(r.tones().size(), 4u);
  // Both strings fail at a command that queues nothing, so the tone count stays at the four from c
  // and d above.
  r.machine.play("mf b+");
  r.machine.play("o9");
  EXPECT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.tones().size(), 4u);
  r.machine.onPlay(33, [] {});
  EXPECT_EQ(r.errors.size(), 4u) << "the threshold is 1 to 32";
}

// A handler that counts its runs and switches its trap on again as its last step.
struct LowRig : Rig {
  int runs = 0;
  std::int64_t ranAt = -1;
  std::size_t tonesAtRun = 0;
  explicit LowRig(int threshold) {
    // Only the handler is installed here. The trap is left to the test, which has to choose On,
    // Held or Off before it plays.
    machine.onPlay(threshold, [this] {
      ++runs;
      ranAt = machine.elapsed();
      tonesAtRun = tones().size();
      machine.setPlayTrap(Trap::On);
    });
  }
};

TEST(QueueLow, TheEventComesAsTheThirdLastNoteStartsAndRunsAtTheNextStep) {
  LowRig r(3);
  r.machine.setPlayTrap(Trap::On);
  r.machine.play("mbl32 c d e n0 f g");
  r.pass(3'000'000);
  EXPECT_EQ(r.runs, 1);
  // Entries: c _ d _ e _ rest f _ g _; the rest is the third-last note.
  ASSERT_EQ(r.tones().size(), 11u);
  EXPECT_EQ(r.tonesAtRun, 7u);
  EXPECT_GE(r.ranAt, r.tones()[6].at);
  EXPECT_LE(r.ranAt, r.tones()[6].at + Machine::kBatchMicros + Machine::kSliceMicros);
}

TEST(QueueLow, HeldRemembersTheEventAndOffForgetsIt) {
  struct Case {
    std::vector<Trap> afterwards;  // trap changes once the event has fallen due
    int runs;
  } cases[] = {
      {{}, 0},
      {{Trap::On}, 1},
      {{Trap::Off, Trap::On}, 0},
      {{Trap::Held, Trap::On}, 1},
  };
  for (const Case& c : cases) {
    LowRig r(3);
    r.machine.setPlayTrap(Trap::Held);
    // With just three notes queued the first c is already the third-last, so the event falls due
    // as soon as the music starts, while the trap is still held.
    r.machine.play("mbl32 c d e");
    r.pass(1'000'000);
    EXPECT_EQ(r.runs, 0);
    for (Trap trap : c.afterwards) r.machine.setPlayTrap(trap);
    r.machine.inkey();
    EXPECT_EQ(r.runs, c.runs) << c.afterwards.size();
  }
  LowRig off(3);
  off.machine.setPlayTrap(Trap::Off);
  off.machine.play("mbl32 c d e");
  off.pass(1'000'000);
  off.machine.setPlayTrap(Trap::On);
  off.pass(1'000);
  EXPECT_EQ(off.runs, 0) << "with the trap off the event is not signalled at all";
}

TEST(QueueLow, TheHandlerWaitsUntilAWaitingMusicCallHasReturned) {
  {
    LowRig r(3);
    r.machine.setPlayTrap(Trap::On);
    r.machine.play("mbl16 c d e f");
    r.machine.play("mfc");  // the event falls due as the third note starts
    EXPECT_EQ(r.runs, 0);
    const std::int64_t returned = r.machine.elapsed();
    r.machine.inkey();
    EXPECT_EQ(r.runs, 1);
    EXPECT_GE(r.ranAt, returned);
  }
  {
    // The queue holds 38 entries, which is 19 notes of two entries. A threshold of 19 is therefore
    // reached while play is still feeding in the rest of the 30 notes.
    LowRig r(19);
    r.machine.setPlayTrap(Trap::On);
    r.machine.play("mbl32" + std::string(30, 'c'));  // falls due while waiting for room
    EXPECT_EQ(r.runs, 0);
    r.machine.inkey();
    EXPECT_EQ(r.runs, 1);
  }
}

}  // namespace
}  // namespace brindell
