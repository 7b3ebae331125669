// brindell-replay [--dir DIR] [--shot FILE.png] [--scale N] [--trace FILE]
//                 [--after SECONDS] [--start HH:MM:SS] SCRIPT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "replay.h"

namespace {

int usage() {
  std::cerr << "usage: brindell-replay [--dir DIR] [--shot FILE.png] [--scale N] [--trace FILE] "
               "[--after SECONDS] [--start HH:MM:SS] SCRIPT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brindell::ReplayOptions options;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--dir" || arg == "--shot" || arg == "--scale" || arg == "--trace" || arg == "--after" ||
        arg == "--start") {
      const char* v = value();
      if (!v) return usage();
      if (arg == "--dir") options.dir = v;
      else if (arg == "--shot") options.shot = v;
      else if (arg == "--trace") options.trace = v;
      else if (arg == "--scale") {
        char* end = nullptr;
        const long scale = std::strtol(v, &end, 10);
        if (*end || scale < 1 || scale > 8) return usage();
        options.scale = static_cast<int>(scale);
      }
      else if (arg == "--after") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        if (*end || seconds < 0) return usage();
        options.afterMicros = static_cast<std::int64_t>(seconds * 1e6);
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
  if (scriptPath.empty()) return usage();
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
  return brindell::replay(options, std::cout, std::cerr);
}
