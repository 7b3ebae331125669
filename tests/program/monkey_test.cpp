// A short run of the key monkey in every test run; bench/monkey_bench.cpp
// runs a long one.
#include <gtest/gtest.h>

#include "support/monkey.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

TEST(KeyMonkey, RandomKeysNeverBreakTheProgram) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const MonkeyReport r = runMonkey(kDataFile, seed, 4000);
    EXPECT_EQ(r.errors, "") << "seed " << seed;
    EXPECT_EQ(r.otherEnds, 0) << "seed " << seed;
    EXPECT_GE(r.lowestFlashCount, 0) << "seed " << seed;
    EXPECT_LE(r.highestFlashCount, 256) << "seed " << seed;
    EXPECT_TRUE(r.answeredAtEnd) << "seed " << seed << ": the way out did not end the program";
    EXPECT_EQ(r.keys, 4000) << "seed " << seed;
    // A monkey that never gets past the first stage would prove little.
    for (const char* stage : {"ShowStage", "saveLayoutDialog"})
      EXPECT_TRUE(r.stagesSeen.contains(stage)) << "seed " << seed << " never reached " << stage;
  }
}

}  // namespace
}  // namespace brindell::testing
