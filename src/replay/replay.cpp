#include "replay/replay.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "machine/host_relay.h"
#include "output/png/png_writer.h"
#include "output/screenshot.h"
#include "replay/sound_record.h"
#include "replay/trace_writer.h"
#include "session/journal.h"
#include "session/player.h"
#include "session/script.h"
#include "system/os.h"
#include "system/output_file.h"

namespace brindell {

namespace {

bool writeShot(const Screen& screen, const std::filesystem::path& file, int scale, std::ostream& errors) {
  if (scale > 0 ? writeScreenshot(file, screen, scale)
                : writePalettePng(os::text(file), kScreenWidth, kScreenHeight, screen.pixels()))
    return true;
  errors << "brindell-replay: cannot write " << os::text(file) << "\n";
  return false;
}

// Where a shot named `name` is written in `folder`: the name as given,
// unless a link in its way (its folder's, or one at the name itself, even
// one leading nowhere yet) leads out of the folder.
std::optional<std::filesystem::path> shotIn(const std::filesystem::path& folder, const std::filesystem::path& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  fs::path at = base / name;
  int error = 0;
  if (!followLinks(at, error)) return std::nullopt;
  const fs::path file = fs::weakly_canonical(at, ec);
  if (ec) return std::nullopt;
  const auto [inBase, inFile] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (inBase != base.end() || inFile == file.end()) return std::nullopt;
  return base / name;
}

bool writeShotIn(const Screen& screen, const std::filesystem::path& folder, const std::filesystem::path& name,
                 int scale, std::ostream& errors) {
  if (const auto file = shotIn(folder, name)) return writeShot(screen, *file, scale, errors);
  errors << "brindell-replay: shot " << os::text(name) << " leads out of " << os::text(folder) << ": not written\n";
  return false;
}

std::string clockText(std::int64_t micros) {
  const std::int64_t s = micros / 1'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// What the whole script says before the run.
struct Script {
  bool journal = false;
  std::int64_t end = 0;  // its last moment
  double startTimeOfDay = 0;
};

// The whole script is read once to refuse a malformed one before the run
// (said on `errors`), then again as the run goes, a batch of events at a
// time. A journal gives the time of day it started at, and what the files
// held: it replays from those, never from the disk, through the journal
// player.
std::optional<Script> readScript(const ReplayOptions& options, std::ostream& errors) {
  Script script{looksLikeJournal(options.script), 0, options.startTimeOfDay};
  if (script.journal) {
    JournalReader check(options.script);
    for (ScriptEvent e; check.next(e);) {
      script.end = e.at;
      if (e.kind == ScriptEvent::Kind::Start) script.startTimeOfDay = e.timeOfDay;
    }
    if (const auto& fault = check.fault()) {
      if (fault->line > 0) errors << options.scriptName << ":" << fault->line << ": " << fault->message << "\n";
      else errors << options.scriptName << ": not a journal that can be replayed: " << fault->message << "\n";
      return std::nullopt;
    }
    if (check.cut()) errors << options.scriptName << ": its last line is cut short: replayed to the line before it\n";
    return script;
  }
  ScriptReader check(options.script);
  for (ScriptEvent e; check.next(e);) {
    script.end = e.at;
    // What the program found or did is a journal's to say; a key script
    // that says it would be taken for what it is not.
    using Kind = ScriptEvent::Kind;
    if (e.kind == Kind::File || e.kind == Kind::Check || e.kind == Kind::Ended) {
      errors << options.scriptName << ":" << e.line
             << ": only a journal holds what the program found or did (it begins # brindell journal)\n";
      return std::nullopt;
    }
  }
  if (const auto& error = check.error()) {
    errors << options.scriptName << ":" << error->line << ": " << error->message << "\n";
    return std::nullopt;
  }
  return script;
}

// How the run ended, for the outputs of its end.
struct RunEnd {
  const Machine& machine;
  std::string ending;  // "end N", or "stopped"
};

// One of the run's outputs. As the run goes it is told each screen the
// machine shows, at the machine's moment, and each sample its speaker makes
// (pulled as by a sound device, on the virtual clock, only when an output
// takes them); the music and the notes reach it as the machine's listener.
// At the end: ended, then the sound plays out (stopped at the run's end, a
// note still sounding fading out after it), then finished. False from
// ended or finish: what it writes could not be written, said on `errors`.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  virtual bool takesSamples() const { return false; }
  virtual MachineListener* listener() { return nullptr; }
  // The script's last moment, once the run has read it.
  virtual void scriptEnded(std::int64_t) {}
  virtual void screen(const Screen&, std::int64_t /*at*/) {}
  virtual void samples(std::span<const std::int16_t>) {}
  virtual bool ended(const RunEnd&, std::ostream&) { return true; }
  virtual void stopped(std::int64_t /*at*/) {}
  virtual bool finish(std::ostream&) { return true; }
};

std::string cannotWrite(const std::filesystem::path& file, const std::string& reason) {
  return "brindell-replay: cannot write " + file.string() + ": " + reason + "\n";
}

// --shot: the last screen.
class ShotSink final : public ReplaySink {
 public:
  ShotSink(std::filesystem::path file, int scale) : file_(std::move(file)), scale_(scale) {}
  bool ended(const RunEnd& end, std::ostream& errors) override {
    return writeShot(end.machine.screen(), file_, scale_, errors);
  }

 private:
  std::filesystem::path file_;
  int scale_;
};

// --trace: the music and the notes, and how the run ended.
class TraceSink final : public ReplaySink {
 public:
  explicit TraceSink(std::filesystem::path file) : file_(std::move(file)) {}
  bool open(std::ostream& errors) {
    if (trace_.open(file_)) return true;
    errors << cannotWrite(file_, trace_.reason());
    return false;
  }
  MachineListener* listener() override { return &trace_; }
  bool ended(const RunEnd& end, std::ostream& errors) override {
    if (trace_.finish(std::to_string(end.machine.elapsed() / 1000) + " " + end.ending)) return true;
    errors << cannotWrite(file_, trace_.reason());
    return false;
  }

 private:
  std::filesystem::path file_;
  TraceWriter trace_;
};

// --wav: the samples, streamed as they come.
class WavSink final : public ReplaySink {
 public:
  explicit WavSink(std::filesystem::path file) : file_(std::move(file)) {}
  bool open(std::ostream& errors) {
    if (wav_.open(file_)) return true;
    errors << cannotWrite(file_, wav_.reason());
    return false;
  }
  bool takesSamples() const override { return true; }
  void samples(std::span<const std::int16_t> s) override { wav_.add(s); }
  bool finish(std::ostream& errors) override {
    if (wav_.finish()) return true;
    errors << cannotWrite(file_, wav_.reason());
    return false;
  }

 private:
  std::filesystem::path file_;
  WavFile wav_;
};

// --gif: every screen shown from `after` past the script's end, for as long
// as the watcher watches.
class WatchSink final : public ReplaySink {
 public:
  explicit WatchSink(const ReplayOptions& options) : options_(options) {}
  void scriptEnded(std::int64_t at) override { from_ = at + options_.afterMicros; }
  void screen(const Screen& screen, std::int64_t at) override {
    if (from_ && at >= *from_ && at - *from_ <= options_.watchMicros) options_.watch(screen, at - *from_);
  }

 private:
  const ReplayOptions& options_;
  std::optional<std::int64_t> from_;
};

// --video: the whole run, screens and samples.
class RecorderSink final : public ReplaySink {
 public:
  explicit RecorderSink(ReplayRecorder& recorder) : recorder_(recorder) {}
  bool takesSamples() const override { return true; }
  void screen(const Screen& screen, std::int64_t at) override { recorder_.screen(screen, at); }
  void samples(std::span<const std::int16_t> s) override { recorder_.sound(s); }
  void stopped(std::int64_t at) override { recorder_.stopped(at); }

 private:
  ReplayRecorder& recorder_;
};

using Sinks = std::vector<std::unique_ptr<ReplaySink>>;

// The outputs the options ask for, opened, in the order each is told
// things, which is the order of what they say on `errors`; nullopt when one
// cannot be written (said on `errors`).
std::optional<Sinks> openSinks(const ReplayOptions& options, const Script& script, std::ostream& errors) {
  Sinks sinks;
  if (options.shot) sinks.push_back(std::make_unique<ShotSink>(*options.shot, options.scale));
  if (options.wav) {
    auto wav = std::make_unique<WavSink>(*options.wav);
    if (!wav->open(errors)) return std::nullopt;
    sinks.push_back(std::move(wav));
  }
  if (options.recorder) {
    const std::int64_t stop = script.end + options.afterMicros + (options.watch ? options.watchMicros : 0);
    if (!options.recorder->begin(stop, errors)) return std::nullopt;
    sinks.push_back(std::make_unique<RecorderSink>(*options.recorder));
  }
  if (options.trace) {
    auto trace = std::make_unique<TraceSink>(*options.trace);
    if (!trace->open(errors)) return std::nullopt;
    sinks.push_back(std::move(trace));
  }
  if (options.watch) sinks.push_back(std::make_unique<WatchSink>(options));
  return sinks;
}

// The run's host: every screen the machine shows told to the outputs at
// the machine's moment, above the replay's sound device, which plays only
// when an output takes its samples.
class SinkHost final : public HostRelay {
 public:
  SinkHost(SoundRecord& record, Sinks& sinks) : HostRelay(static_cast<Host&>(record)), record_(record), sinks_(sinks) {
    if (std::any_of(sinks_.begin(), sinks_.end(), [](const auto& sink) { return sink->takesSamples(); }))
      record_.onSamples([this](std::span<const std::int16_t> s) {
        for (const auto& sink : sinks_) sink->samples(s);
      });
  }
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    at_ = meeting.at;  // the machine's moment, for the screen it shows next
    HostRelay::pollInput(meeting, keys);
  }
  void present(const Screen& screen) override {
    HostRelay::present(screen);
    for (const auto& sink : sinks_) sink->screen(screen, at_);
  }
  // The run is over at `at`: the samples up to it, then a note still
  // sounding fades out.
  void playOut(std::int64_t at) {
    record_.renderUntil(at);
    for (const auto& sink : sinks_) sink->stopped(at);
    record_.fadeOut();
  }

 private:
  SoundRecord& record_;
  Sinks& sinks_;
  std::int64_t at_ = 0;
};

// The window saves its screenshots at twice the 640 x 480 frame.
constexpr int kWindowShotScale = 2;

// Hands the host a key script's keys and shots a batch at a time; tells
// the outputs where it ends once it is read that far.
std::function<bool()> keyFeed(const ReplayOptions& options, HeadlessHost& host, ScriptReader& reader,
                              const Machine& machine, Sinks& sinks, std::ostream& errors, bool& ok) {
  return [&options, &host, &reader, &machine, &sinks, &errors, &ok] {
    constexpr int kBatch = 4096;
    int n = 0;
    for (ScriptEvent e; n < kBatch && reader.next(e); ++n) {
      switch (e.kind) {
        case ScriptEvent::Kind::Key: host.pressAt(e.at, std::move(e.value)); break;
        case ScriptEvent::Kind::Shot: {
          // Within the current folder, or --shots DIR (by the name's last part).
          const std::filesystem::path name = e.value;
          std::error_code ec;
          const std::filesystem::path folder = options.shots ? *options.shots : std::filesystem::current_path(ec);
          host.at(e.at, [&machine, &errors, &ok, scale = options.scale, folder,
                         leaf = options.shots ? name.filename() : name] {
            ok = writeShotIn(machine.screen(), folder, leaf, scale, errors) && ok;
          });
          break;
        }
        default: break;
        case ScriptEvent::Kind::End:
          host.at(e.at, [] {});
          for (const auto& sink : sinks) sink->scriptEnded(e.at);
          break;
      }
    }
    return n > 0;
  };
}

// A journal's keys and what the files held come from the player, which
// ends it at the journal's end. Its shots are the window's screenshots: at
// its size, and only where --shots asks for them again.
void replayJournal(const ReplayOptions& options, std::int64_t end, HeadlessHost& host, JournalPlayer& player,
                   Machine& machine, Sinks& sinks, std::ostream& errors, bool& ok) {
  machine.setInputs(&player);
  player.onShot([&options, &machine, &errors, &ok](const ScriptEvent& e) {
    if (!options.shots) return;
    ok = writeShotIn(machine.screen(), *options.shots, std::filesystem::path(e.value).filename(), kWindowShotScale,
                     errors) &&
         ok;
  });
  host.at(end, [] {});
  for (const auto& sink : sinks) sink->scriptEnded(end);
}

// A run that went as far as it could: the program's status and how it ended.
struct Ran {
  int status = 0;
  std::string ending;
};

// Runs the program to its end or the script's; nullopt when a journal went
// another way (said on `errors`).
std::optional<Ran> run(Machine& machine, const ReplayOptions& options, std::ostream& errors) {
  try {
    const int status = brindellMain(machine, options.dataFolder);
    return Ran{status, "end " + std::to_string(status)};
  } catch (const RunStopped&) { return Ran{0, "stopped"}; } catch (const ReplayEnded&) {
    return Ran{0, "stopped"};
  } catch (const JournalMismatch& mismatch) {
    errors << options.scriptName << ": " << mismatch.what() << "\n";
    return std::nullopt;
  }
}

bool fitsAWav(const ReplayOptions& options, const Script& script, std::ostream& errors) {
  // The run stops within a batch of the time after the script's end.
  const std::int64_t longest = script.end + options.afterMicros + Machine::kMaxRestMicros;
  const std::int64_t wavLongest = static_cast<std::int64_t>(WavFile::kMostSamples * 1'000'000 / SoundRecord::kRate);
  if (!options.wav || longest <= wavLongest) return true;
  errors << "brindell-replay: --wav: the run may last " << clockText(longest) << ", longer than the "
         << clockText(wavLongest) << " a WAV file can hold\n";
  return false;
}

}  // namespace

int replay(const ReplayOptions& options, std::ostream& out, std::ostream& errors) {
  const std::optional<Script> script = readScript(options, errors);
  if (!script || !fitsAWav(options, *script, errors)) return 2;
  std::optional<Sinks> sinks = openSinks(options, *script, errors);
  if (!sinks) return 1;

  HeadlessHost host(script->startTimeOfDay);
  host.echoTerminal(&out);
  SoundRecord record(host);
  SinkHost outputs(record, *sinks);
  JournalReader events(options.script);
  JournalPlayer player(
      outputs, JournalPlayer::Mode::Seen, [&events](ScriptEvent& e) { return events.next(e); }, script->startTimeOfDay);
  Machine machine(script->journal ? static_cast<Host&>(player) : outputs, options.dir);
  if (options.freeBytes) machine.pinFreeSpace(*options.freeBytes);
  for (const auto& sink : *sinks)
    if (MachineListener* listener = sink->listener()) machine.listen(*listener);
  bool ok = true;
  ScriptReader keys(script->journal ? std::string_view() : std::string_view(options.script));
  if (script->journal) replayJournal(options, script->end, host, player, machine, *sinks, errors, ok);
  else host.whenKeysRunOut(keyFeed(options, host, keys, machine, *sinks, errors, ok));
  host.stopAfter(options.afterMicros + (options.watch ? options.watchMicros : 0));

  const std::optional<Ran> ran = run(machine, options, errors);
  if (!ran) return 2;
  for (const auto& sink : *sinks) ok = sink->ended({machine, ran->ending}, errors) && ok;
  outputs.playOut(machine.elapsed());
  for (const auto& sink : *sinks) ok = sink->finish(errors) && ok;
  return ok ? ran->status : (ran->status ? ran->status : 1);
}

}  // namespace brindell
