// The decorated tree's show (docs/decorated-tree.txt) as brindell-replay
// --video makes it, for 10, 30 and 60 seconds: the file's size, the time the
// run takes with the video beyond the same run without it (the encoding),
// and the CPU that took on all threads. Aims for 30 s: under 3 MB, under
// 10 s.
//
//   bench_video [--keep FOLDER]   (FOLDER keeps the videos)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bench_util.h"
#include "replay/replay.h"
#include "replay/replay_video.h"

namespace {

using namespace brindell;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Run {
  double seconds = 0, cpu = 0;
  std::uintmax_t bytes = 0;
  bool ok = false;
};

// The script and `after` seconds of its show, with a video of those seconds
// into `file` when one is named.
Run replayShow(const std::string& script, double after, const fs::path& folder, const fs::path* file) {
  ReplayOptions options;
  options.dir = BRINDELL_BINARY_DIR;
  options.shots = folder;  // the script's own pictures
  options.script = script;
  options.afterMicros = static_cast<std::int64_t>(after * 1e6);
  std::ostringstream out, errors;
  std::optional<ReplayVideo> video;
  if (file) {
    video.emplace(*file, options.afterMicros, errors);
    video->record(options);
  }
  Run run;
  const double cpu = bench::processCpuSeconds();
  const auto t = Clock::now();
  run.ok = replay(options, out, errors) == 0 && (!video || video->save(errors));
  run.seconds = secondsSince(t);
  run.cpu = bench::processCpuSeconds() - cpu;
  if (file && run.ok) run.bytes = fs::file_size(*file);
  if (!run.ok) std::printf("  failed: %s", errors.str().c_str());
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder = fs::temp_directory_path() / "brindell-video-bench";
  bool keep = false;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--keep") {
      folder = argv[i + 1];
      keep = true;
    }
  fs::create_directories(folder);
  std::ifstream in(fs::path(BRINDELL_SOURCE_DIR) / "docs" / "decorated-tree.txt");
  const std::string script{std::istreambuf_iterator<char>(in), {}};

  std::printf("the decorated tree's show as a 1280 x 960 WebM (VP9, Opus), its last N seconds:\n");
  bool met = true;
  for (const double seconds : {10.0, 30.0, 60.0}) {
    const Run without = replayShow(script, seconds, folder, nullptr);
    const fs::path file = folder / ("show-" + std::to_string(static_cast<int>(seconds)) + ".webm");
    const Run with = replayShow(script, seconds, folder, &file);
    const double encoding = with.seconds - without.seconds;
    std::printf("  %2.0f s: %8ju bytes (%5.0f KB, %4.0f kbit/s); encoding %.2f s (%.0f x real time), %.2f s of CPU\n",
                seconds, with.bytes, static_cast<double>(with.bytes) / 1024.0,
                static_cast<double>(with.bytes) * 8 / seconds / 1000, encoding, seconds / encoding,
                with.cpu - without.cpu);
    met = met && with.ok && without.ok;
    if (seconds == 30.0 && (with.bytes >= 3'000'000 || encoding >= 10.0)) {
      std::printf("  MISSED an aim for 30 s (under 3 MB, under 10 s)\n");
      met = false;
    }
  }
  if (!keep) fs::remove_all(folder);
  return met ? 0 : 1;
}
