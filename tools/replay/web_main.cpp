// The replay tool for the replay page: the page writes the script to
// /replay/script.txt and the data file to /data, then reads the screen's
// picture and the trace from /replay/out.
#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "replay/replay.h"
#include "session/script.h"

int main(int argc, char** argv) {
  brindell::ReplayOptions options;
  std::ifstream in("/replay/script.txt");
  std::ostringstream text;
  text << in.rdbuf();
  options.script = text.str();
  options.scriptName = argc > 1 ? argv[1] : "script";
  // Seconds after the last key, as brindell-replay's --after.
  if (argc > 2) {
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end || !(seconds >= 0 && seconds <= brindell::kLongestWaitMs / 1000.0)) {
      std::cerr << "brindell-replay: after must be a number of seconds, at most a day\n";
      return 2;
    }
    options.afterMicros = static_cast<std::int64_t>(seconds * 1e6);
  }
  options.dir = "/replay/work";
  options.dataFolder = "/data";
  options.shot = "/replay/out/screen.png";
  options.trace = "/replay/out/trace.txt";
  return brindell::replay(options, std::cout, std::cerr);
}
