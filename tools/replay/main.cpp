// brindell-replay [--dir DIR] [--shot FILE.png] [--shots DIR] [--scale N] [--trace FILE] [--wav FILE.wav]
//                 [--after SECONDS] [--start HH:MM:SS] [--free BYTES]
//                 [--gif FILE.gif [--gif-seconds N]] [--video FILE.webm [--video-seconds N]] SCRIPT
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"
#include "replay_gif.h"
#include "system/os.h"
#include "system/places.h"
#ifdef BRINDELL_VIDEO
#include "replay/replay_video.h"
#endif
#include "session/script.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

// Shared by --help, which prints it to standard output, and usage(), which prints it to standard
// error.
constexpr const char* kUsage =
    "usage: brindell-replay [--dir DIR] [--shot FILE.png] [--shots DIR] [--scale N] [--trace FILE] [--wav FILE.wav] "
    "[--after SECONDS] [--start HH:MM:SS] [--free BYTES] [--gif FILE.gif [--gif-seconds N]] "
    "[--video FILE.webm [--video-seconds N]] SCRIPT\n";
// Far more than a virtual day of keys needs; an endless source stops here.
constexpr std::size_t kLongestScriptBytes = 256u << 20;

// Status 2 stands for a run refused before it began; main relies on that when it decides whether
// to finish a video.
int usage() {
  std::cerr << kUsage;
  return 2;
}

int refuse(const std::string& why) {
  std::cerr << "brindell-replay: " << why << "\n";
  return 2;
}

// The script whole, read through a reader that stops at the first fault, so
// that a source with no end (/dev/zero) stops at its first overlong token.
std::optional<std::string> readScript(std::istream& in, const std::string& name) {
  std::string text;
  bool tooLong = false;
  // The reader serves only to check the script here. The text is collected on the side, as the
  // callback hands over each block.
  brindell::ScriptReader reader([&](char* buffer, std::size_t size) -> std::size_t {
    // Returning 0 tells the reader the input has ended. A short read sets the stream's fail state,
    // so its last partial block is still appended and the following call stops here.
    if (tooLong || !in) return 0;
    in.read(buffer, static_cast<std::streamsize>(size));
    const auto n = static_cast<std::size_t>(in.gcount());
    // Tested before appending, so the text never grows beyond the limit; a script of exactly that
    // length is accepted.
    if (text.size() + n > kLongestScriptBytes) {
      tooLong = true;
      return 0;
    }
    text.append(buffer, n);
    return n;
  });
  // The events are thrown away; the loop runs to draw the whole source through the callback, or up
  // to the first fault.
  for (brindell::ScriptEvent e; reader.next(e);) {}
  // Read failure and excess length are reported before the reader's own error, since a text cut
  // short can also look like a faulty script.
  if (in.bad()) {
    std::cerr << "brindell-replay: cannot read " << name << "\n";
    return std::nullopt;
  }
  if (tooLong) {
    std::cerr << "brindell-replay: " << name << " is longer than " << (kLongestScriptBytes >> 20)
              << " MB, more than a script may be\n";
    return std::nullopt;
  }
  if (const auto& error = reader.error()) {
    std::cerr << name << ":" << error->line << ": " << error->message << "\n";
    return std::nullopt;
  }
  return text;
}

}  // namespace

int main(int argc, char** argvGiven) {
  // The arguments as the program's text, whatever the system's code page.
  const std::vector<std::string> arguments = brindell::os::arguments(argc, argvGiven);
  // The pointers refer into the strings of arguments, which must stay unchanged while argv is
  // used. No null pointer ends the list, so loops have to go by argc.
  std::vector<const char*> pointers;
  for (const std::string& a : arguments) pointers.push_back(a.c_str());
  argc = static_cast<int>(pointers.size());
  const char* const* argv = pointers.data();
  brindell::ReplayOptions options;
  std::string scriptPath;
  std::optional<std::filesystem::path> gifFile;
  std::int64_t gifMicros = brindell::ReplayGif::kDefaultMicros;
  std::optional<std::filesystem::path> videoFile;
  // Stays empty unless --video-seconds is given, whereas the GIF starts out with a default length.
  std::optional<std::int64_t> videoMicros;
  // Recognised only as the sole argument; next to others, --version is reported as an unknown
  // option.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "brindell-replay " << brindell::kVersion << "\n";
    return 0;
  }
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage
              << "Runs Brindell on a virtual clock from a key script and writes pictures of the screen, its sound\n"
                 "and videos of both;\n"
                 "see brindell-replay(6), and brindell(6) for the program itself.\n";
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i past the value, so the loop does not see it again. The next word is taken whatever
    // it looks like: in "--dir --shot" the folder is "--shot".
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // A new option with a value needs its name here and its own branch below, because the last
    // branch takes whatever is left to be --start.
    if (arg == "--dir" || arg == "--shot" || arg == "--scale" || arg == "--trace" || arg == "--wav" ||
        arg == "--after" || arg == "--start" || arg == "--free" || arg == "--gif" || arg == "--gif-seconds" ||
        arg == "--shots" || arg == "--video" || arg == "--video-seconds") {
      const char* v = value();
      if (!v) return usage();
      const std::string_view text = v;
      if (arg == "--shots") {
        if (text.empty()) return refuse("--shots needs a folder");
        options.shots = brindell::os::path(v);
      } else if (arg == "--gif") {
        if (text.empty()) return refuse("--gif needs a file name");
        gifFile = brindell::os::path(v);
      } else if (arg == "--video") {
#ifndef BRINDELL_VIDEO
        // Without video support this return always comes first. The option is still listed above,
        // so the user gets this reason and not "unknown option".
        return refuse("--video: this brindell-replay was built without videos (libvpx, libopus, libwebm)");
#endif
        if (text.empty()) return refuse("--video needs a file name");
        videoFile = brindell::os::path(v);
      } else if (arg == "--video-seconds") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        // end == v means no number was found, and *end that text follows it, as in "1.5s". Writing
        // the range as a negated test also refuses nan, for which every comparison is false.
        if (end == v || *end || !(seconds > 0 && seconds <= brindell::kLongestWaitMs / 1000.0))
          return refuse("--video-seconds takes a number of seconds above 0, at most a day (86400)");
        videoMicros = static_cast<std::int64_t>(seconds * 1e6);
      } else if (arg == "--gif-seconds") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        if (end == v || *end || !(seconds > 0 && seconds <= brindell::ReplayGif::kLongestMicros / 1e6))
          return refuse("--gif-seconds takes a number of seconds above 0, at most " +
                        std::to_string(brindell::ReplayGif::kLongestMicros / 1'000'000));
        gifMicros = static_cast<std::int64_t>(seconds * 1e6);
      } else if (arg == "--dir" || arg == "--shot" || arg == "--trace" || arg == "--wav") {
        if (text.empty()) return refuse(arg + (arg == "--dir" ? " needs a folder" : " needs a file name"));
        const std::filesystem::path file = brindell::os::path(v);
        if (arg == "--dir") options.dir = file;
        else if (arg == "--shot") options.shot = file;
        else if (arg == "--trace") options.trace = file;
        else options.wav = file;
      } else if (arg == "--scale") {
        int scale = 0;
        // The number must fill the whole text: "4x" stops at the x and is refused, as are an empty
        // text and a number too large for int.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
        if (ec != std::errc() || end != text.data() + text.size() || scale < 1 || scale > 8)
          return refuse("--scale takes a whole number from 1 to 8");
        options.scale = scale;
      } else if (arg == "--after") {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        // At most a virtual day, as for the script's own waits; this also
        // refuses inf and nan.
        if (end == v || *end || !(seconds >= 0 && seconds <= brindell::kLongestWaitMs / 1000.0))
          return refuse("--after takes a number of seconds, at most a day (86400)");
        options.afterMicros = static_cast<std::int64_t>(seconds * 1e6);
      } else if (arg == "--free") {
        std::uintmax_t bytes = 0;
        // Parsed as unsigned, so a minus sign is refused and does not wrap round to a huge count.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bytes);
        if (ec != std::errc() || end != text.data() + text.size())
          return refuse("--free takes a number of bytes, at most " +
                        std::to_string(std::numeric_limits<std::uintmax_t>::max()));
        options.freeBytes = bytes;
      } else {
        int h, m, s;
        char tail;
        // The extra %c catches trailing text: "12:30:00x" converts four items and "12:30" only
        // two. The count is tested first because h, m and s are unset until all three have been
        // read.
        if (std::sscanf(v, "%d:%d:%d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
            s > 59)
          return refuse("--start takes a time of day, HH:MM:SS");
        // Seconds since midnight: 01:30:05 gives 3600 + 1800 + 5 = 5405.
        options.startTimeOfDay = h * 3600.0 + m * 60.0 + s;
      }
    } else if (scriptPath.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      scriptPath = arg;
    } else {
      if (arg.rfind("--", 0) == 0) std::cerr << "brindell-replay: unknown option '" << arg << "'\n";
      return usage();
    }
  }
  if (scriptPath.empty()) return usage();
  std::error_code ec;
  // With an error code passed, a path that cannot be examined gives false and no exception, so it
  // is refused here too.
  if (!fs::is_directory(options.dir, ec))
    return refuse("--dir " + brindell::os::text(options.dir) + ": no such folder");
  std::optional<std::string> script;
  if (scriptPath == "-") {
    options.scriptName = "<stdin>";
    script = readScript(std::cin, options.scriptName);
  } else {
    options.scriptName = scriptPath;
    // Checked first because some systems let a folder be opened as a file and fail only when it is
    // read.
    if (fs::is_directory(brindell::os::path(scriptPath), ec)) return refuse(scriptPath + " is a folder, not a script");
    std::ifstream in(brindell::os::path(scriptPath), std::ios::binary);
    if (!in) return refuse("cannot read " + scriptPath);
    script = readScript(in, scriptPath);
  }
  if (!script) return 2;
  options.script = std::move(*script);
  // Relative paths are resolved against the working directory, not against --dir, and are fixed
  // before the run starts.
  options.dir = fs::absolute(options.dir, ec);
  if (options.shot) options.shot = fs::absolute(*options.shot, ec);
  if (options.shots) {
    if (!fs::is_directory(*options.shots, ec))
      return refuse("--shots " + brindell::os::text(*options.shots) + ": no such folder");
    options.shots = fs::absolute(*options.shots, ec);
  }
  if (options.trace) options.trace = fs::absolute(*options.trace, ec);
  if (options.wav) options.wav = fs::absolute(*options.wav, ec);
  std::optional<brindell::ReplayGif> gif;
  // Made after all the arguments are read, so --scale and --gif-seconds count wherever they stand.
  // It has to be attached to options before the replay begins.
  if (gifFile) gif.emplace(fs::absolute(*gifFile, ec), options.scale, gifMicros);
  if (gif) gif->watch(options);
#ifdef BRINDELL_VIDEO
  std::optional<brindell::ReplayVideo> video;
  if (videoFile) {
    video.emplace(fs::absolute(*videoFile, ec), videoMicros, std::cerr);
    video->record(options);
  }
#endif
  // An installed replay tool finds the installed data file, as brindell does.
  options.dataFolder = brindell::installedData(options.dir, brindell::executableFolder(), BRINDELL_DATA_FROM_BIN)
                           .value_or(std::filesystem::path());
  const int status = brindell::replay(options, std::cout, std::cerr);
  // The GIF is saved whatever the run's status. The video's save below is called before saved is
  // tested, so a failed GIF does not stop it.
  bool saved = !gif || gif->save(std::cerr);
#ifdef BRINDELL_VIDEO
  // A run refused before it began has no video to finish.
  if (video && status != 2) saved = video->save(std::cerr) && saved;
#endif
  // A failed save turns a status of 0 into 1; a status the replay itself set is kept.
  return saved ? status : (status ? status : 1);
}
