#include "replay/trace_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/headless/headless_host.h"
#include "support/replay_run.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

// Lines go out in time order however they were told within a moment, the
// strings of a moment before its notes, each as it was told.
TEST(TraceWriter, LinesGoOutInTimeOrderTheStringsOfAMomentFirst) {
  const fs::path dir = freshFolder();
  TraceWriter trace;
  ASSERT_TRUE(trace.open(dir / "trace.txt"));
  trace.toneStarted(1'000'000, 262, 250'000);  // told before the string of its own moment
  trace.musicPlayed(1'000'000, "mbt120c\"");
  trace.toneStarted(1'000'000, 0, 1'500);
  trace.toneStarted(1'250'400, 330, 125'000);
  trace.musicPlayed(3'000'000, "mfc");
  ASSERT_TRUE(trace.finish("3125 end 0"));
  std::ifstream in(dir / "trace.txt");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  in.close();  // an open file holds its folder on Windows
  EXPECT_EQ(text,
            "1000 play \"mbt120c\\\"\"\n"
            "1000 tone 262 250.0\n"
            "1000 rest 1.5\n"
            "1250 tone 330 125.0\n"
            "3000 play \"mfc\"\n"
            "3125 end 0\n");
  fs::remove_all(dir);
}

// A whole run's trace, the show's carols and all: its moments never go back.
TEST(TraceWriter, AShowsTraceIsInTimeOrder) {
  ReplayRun run;
  EXPECT_EQ(
      run.go("wait 10000\ngap 300\n\"4\" \"4\" \"4\" \"2\" \"2\" \"2\" \"1\" \"1\" \"f\" \"r\" \"f\" \"1\" \"f\" \"1\" "
             "\"f\" \"a\" \"p\" \"6\" \"6\" \"p\" \"f\" \"f\" \"y\" \"p\" \"4\" \"p\" \"f\" \"f\" \"3\" \"p\" "
             "\"8\" \"p\" \"f\" \"f\"\nwait 20000\n"),
      0);
  std::istringstream lines(run.trace());
  long last = -1;
  int plays = 0, tones = 0;
  for (std::string line; std::getline(lines, line);) {
    const long ms = std::stol(line);
    EXPECT_GE(ms, last) << line;
    last = ms;
    plays += line.find(" play ") != std::string::npos;
    tones += line.find(" tone ") != std::string::npos;
  }
  EXPECT_GE(plays, 3);  // the carols' first segments
  EXPECT_GE(tones, 50);
}

}  // namespace
}  // namespace brindell::testing
