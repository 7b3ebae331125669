#pragma once
// The replay tool run in the test's own process, in a fresh folder holding
// the data file, with its trace (unless asked not to) and its messages kept.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "replay/replay.h"
#include "support/rig.h"

namespace brindell::testing {

struct ReplayRun {
  fs::path dir = freshFolder();
  ReplayOptions options;
  std::ostringstream out, errors;
  explicit ReplayRun(bool withTrace = true) {
    fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
    options.dir = dir;
    if (withTrace) options.trace = dir / "trace.txt";
  }
  ~ReplayRun() { fs::remove_all(dir); }
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;
  int go(std::string script) {
    options.script = std::move(script);
    return replay(options, out, errors);
  }
  std::string trace() {
    std::ifstream in(*options.trace);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

}  // namespace brindell::testing
