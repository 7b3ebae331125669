// brindell-replay [--dir DIR] [--shot FILE.png] [--scale N] [--trace FILE] [--wav FILE.wav]
//                 [--after SECONDS] [--start HH:MM:SS] [--free BYTES]
//                 [--gif FILE.gif [--gif-seconds N]] SCRIPT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/host/common/places.h"
#include "replay.h"
#include "replay_gif.h"
#include "script.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "usage: brindell-replay [--dir DIR] [--shot FILE.png] [--scale N] [--trace FILE] [--wav FILE.wav] "
    "[--after SECONDS] [--start HH:MM:SS] [--free BYTES] [--gif FILE.gif [--gif-seconds N]] SCRIPT\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brindell::ReplayOptions options;
  std::string scriptPath;
  std::optional<std::filesystem::path> gifFile;
  std::int64_t gifMicros = brindell::ReplayGif::kDefaultMicros;
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "brindell-replay " << brindell::kVersion << "\n";
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage
              << "Runs Brindell on a virtual clock from a key script and writes pictures of the screen;\n"
                 "see brindell(6).\n";
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--dir" || arg == "--shot" || arg == "--scale" || arg == "--trace" || arg == "--wav" ||
        arg == "--after" || arg == "--start" || arg == "--free" || arg == "--gif" || arg == "--gif-seconds") {
      const char* v = value();
      if (!v) return usage();
      if (arg == "--dir") options.dir = v;
      else if (arg == "--gif") gifFile = v;
      else if (arg == "--gif-seconds") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        if (end == v || *end || !(seconds > 0 && seconds <= brindell::ReplayGif::kLongestMicros / 1e6)) return usage();
        gifMicros = static_cast<std::int64_t>(seconds * 1e6);
      } else if (arg == "--shot") options.shot = v;
      else if (arg == "--trace") options.trace = v;
      else if (arg == "--wav") options.wav = v;
      else if (arg == "--scale") {
        char* end = nullptr;
        const long scale = std::strtol(v, &end, 10);
        if (*end || scale < 1 || scale > 8) return usage();
        options.scale = static_cast<int>(scale);
      } else if (arg == "--after") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        // At most a virtual day, as for the script's own waits; this also
        // refuses inf and nan.
        if (end == v || *end || !(seconds >= 0 && seconds <= brindell::kLongestScriptMs / 1000.0)) return usage();
        options.afterMicros = static_cast<std::int64_t>(seconds * 1e6);
      } else if (arg == "--free") {
        char* end = nullptr;
        const unsigned long long bytes = std::strtoull(v, &end, 10);
        if (*end || *v < '0' || *v > '9') return usage();
        options.freeBytes = bytes;
      } else {
        int h, m, s;
        char tail;
        if (std::sscanf(v, "%d:%d:%d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
            s > 59)
          return usage();
        options.startTimeOfDay = h * 3600.0 + m * 60.0 + s;
      }
    } else if (scriptPath.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      scriptPath = arg;
    } else {
      return usage();
    }
  }
  if (scriptPath.empty() || gifFile == std::filesystem::path()) return usage();
  std::ostringstream text;
  if (scriptPath == "-") {
    text << std::cin.rdbuf();
    options.scriptName = "<stdin>";
  } else {
    std::ifstream in(scriptPath);
    if (!in) {
      std::cerr << "brindell-replay: cannot read " << scriptPath << "\n";
      return 2;
    }
    text << in.rdbuf();
    options.scriptName = scriptPath;
  }
  options.script = text.str();
  std::error_code ec;
  options.dir = std::filesystem::absolute(options.dir, ec);
  if (options.shot) options.shot = std::filesystem::absolute(*options.shot, ec);
  if (options.trace) options.trace = std::filesystem::absolute(*options.trace, ec);
  if (options.wav) options.wav = std::filesystem::absolute(*options.wav, ec);
  std::optional<brindell::ReplayGif> gif;
  if (gifFile) gif.emplace(std::filesystem::absolute(*gifFile, ec), options.scale, gifMicros);
  if (gif) gif->watch(options);
  // An installed replay tool finds the installed data file, as brindell does.
  options.dataFolder = brindell::installedData(options.dir, brindell::executableFolder(), BRINDELL_DATA_FROM_BIN)
                           .value_or(std::filesystem::path());
  const int status = brindell::replay(options, std::cout, std::cerr);
  if (gif && !gif->save(std::cerr)) return status ? status : 1;
  return status;
}
