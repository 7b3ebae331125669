#include "machine/note_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace brindell {
namespace {

using music::Entry;
using music::kTicksPerUnit;

// n notes of a sounding and a silent part each.
std::vector<Entry> notes(int n) {
  std::vector<Entry> entries;
  for (int i = 0; i < n; ++i) {
    entries.push_back({4, 440, true});
    entries.push_back({1, 0, false});
  }
  return entries;
}

struct Recorder : NoteQueue::Listener {
  std::vector<ToneSpan> tones;
  std::vector<std::size_t> lowAt;  // how many entries had started when the event came
  void started(const ToneSpan& tone) override { tones.push_back(tone); }
  void queueLow() override { lowAt.push_back(tones.size()); }
};

TEST(NoteQueue, EntriesFollowEachOtherWithoutGapsAndARestartedQueueStartsWhenMovedOn) {
  NoteQueue q;
  Recorder r;
  q.push({10, 440, true});
  q.push({2, 0, false});
  q.push({5, 0, true});
  q.advanceTo(1000, r);
  ASSERT_EQ(r.tones.size(), 1u);
  EXPECT_EQ(r.tones[0].start, 1000);
  // Moved on late and in odd steps, the entries still start where the one before ended.
  for (std::int64_t t = 1000; t < 1000 + 40 * kTicksPerUnit; t += 7777) q.advanceTo(t, r);
  ASSERT_EQ(r.tones.size(), 3u);
  EXPECT_EQ(r.tones[1].start, 1000 + 10 * kTicksPerUnit);
  EXPECT_EQ(r.tones[2].start, 1000 + 12 * kTicksPerUnit);
  EXPECT_EQ(r.tones[2].end, 1000 + 17 * kTicksPerUnit);
  EXPECT_EQ(r.tones[1].hz, 0);
  EXPECT_TRUE(q.idle());
  // Once it has run dry, the next entry starts at the time it is moved on to.
  q.push({1, 262, true});
  q.advanceTo(1'000'000, r);
  EXPECT_EQ(r.tones.back().start, 1'000'000);
}

TEST(NoteQueue, AHeldIdleQueueWaitsAndHoldsThirtyEightEntries) {
  NoteQueue q;
  Recorder r;
  q.hold(true);
  for (std::size_t i = 0; i < NoteQueue::kCapacity; ++i) q.push({1, 0, true});
  EXPECT_EQ(q.size(), NoteQueue::kCapacity);
  EXPECT_EQ(q.room(), 0u);
  EXPECT_THROW(q.push({1, 0, true}), std::logic_error) << "a full queue is never pushed";
  EXPECT_EQ(q.size(), NoteQueue::kCapacity);
  q.advanceTo(5000, r);
  EXPECT_TRUE(r.tones.empty());
  q.hold(false);
  q.advanceTo(6000, r);
  ASSERT_EQ(r.tones.size(), 1u);
  EXPECT_EQ(r.tones[0].start, 6000);
  EXPECT_EQ(q.room(), 1u);
  EXPECT_EQ(q.notes(), 37);
}

TEST(NoteQueue, TheLowEventComesAsTheNoteWithThresholdMinusOneBehindItStarts) {
  struct Case {
    int threshold;
    std::vector<Entry> entries;
    std::vector<std::size_t> lowAt;
  } cases[] = {
      // Six notes of two entries: the event comes as the fourth note (entry 7) starts.
      {3, notes(6), {6}},
      {3, notes(3), {0}},
      // Notes, rests and silent parts mixed: only the counted entries count.
      {3, {{4, 440, true}, {1, 0, false}, {8, 0, true}, {4, 440, true}, {1, 0, false}, {8, 0, true}}, {2}},
      {1, {{4, 440, true}, {1, 0, false}, {8, 0, true}}, {2}},
      {5, {{4, 440, true}, {8, 0, true}}, {}},
  };
  for (const Case& c : cases) {
    NoteQueue q;
    Recorder r;
    q.setThreshold(c.threshold);
    for (const Entry& e : c.entries) q.push(e);
    for (std::int64_t t = 0; !q.idle() || r.tones.empty(); t += 1000) q.advanceTo(t, r);
    EXPECT_EQ(r.lowAt, c.lowAt) << "threshold " << c.threshold;
  }
}

}  // namespace
}  // namespace brindell
