#pragma once
// Runs the whole program headless from a key script: the code brindell runs,
// on a virtual clock, with pictures of the screen and a trace of the sound.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace brindell {

class Screen;

// What records a whole run (--video) is told: before it, when it will stop
// unless the program ends first; then every screen shown and every sample
// the speaker made (--wav's), from the machine's start, as they come; and
// at last when it stopped.
class ReplayRecorder {
 public:
  virtual ~ReplayRecorder() = default;
  // False, said on `errors`, stops the replay before it starts.
  virtual bool begin(std::int64_t end, std::ostream& errors) = 0;
  virtual void screen(const Screen& screen, std::int64_t at) = 0;
  virtual void sound(std::span<const std::int16_t> samples) = 0;
  virtual void stopped(std::int64_t at) = 0;
};

struct ReplayOptions {
  std::filesystem::path dir = std::filesystem::current_path();
  std::filesystem::path dataFolder;  // the installed data, when dir holds none
  std::optional<std::filesystem::path> shot;
  // Where the script's shots go, under their own names; a journal's
  // screenshots are written again only there, as the window saved them.
  std::optional<std::filesystem::path> shots;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> wav;
  // 0: the exact 640 x 350 screen, its palette the 16 colours. N: the
  // window's sharp 4:3 picture, 640 x 480 times N.
  int scale = 0;
  std::int64_t afterMicros = 5'000'000;
  double startTimeOfDay = 12 * 3600.0;
  // The free space the folder listings show, for pictures that are the same
  // on every computer; unset, the file system's own figure.
  std::optional<std::uintmax_t> freeBytes;
  std::string script;
  std::string scriptName = "script";
  // When set, the run goes on for watchMicros more after the script and
  // --after, and `watch` sees every screen shown then, at its moment
  // counted from the start of that time (--gif).
  std::function<void(const Screen&, std::int64_t)> watch;
  std::int64_t watchMicros = 0;
  ReplayRecorder* recorder = nullptr;
};

// Returns the exit status: the program's own, 0 when stopped after the
// script's time, 2 for a malformed script (reported on `errors`).
int replay(const ReplayOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace brindell
