#include "replay/replay.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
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

// Shows the watcher each screen the machine shows from `from` on, for as
// long as it watches.
class ScreenWatch final : public HostRelay {
 public:
  ScreenWatch(Host& inner, const ReplayOptions& options) : HostRelay(inner), options_(options) {}
  void from(std::int64_t t) { from_ = t; }
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    at_ = meeting.at;  // the machine's moment, for the screen it shows next
    HostRelay::pollInput(meeting, keys);
  }
  void present(const Screen& screen) override {
    HostRelay::present(screen);
    if (options_.watch && from_ && at_ >= *from_ && at_ - *from_ <= options_.watchMicros)
      options_.watch(screen, at_ - *from_);
    if (options_.recorder) options_.recorder->screen(screen, at_);
  }

 private:
  const ReplayOptions& options_;
  std::optional<std::int64_t> from_;
  std::int64_t at_ = 0;
};

// The window saves its screenshots at twice the 640 x 480 frame.
constexpr int kWindowShotScale = 2;

}  // namespace

int replay(const ReplayOptions& options, std::ostream& out, std::ostream& errors) {
  // The whole script is read once to refuse a malformed one before the run,
  // then again as the run goes, a batch of events at a time.
  // A journal gives the time of day it started at, and what the files held:
  // it replays from those, never from the disk, through the journal player.
  std::int64_t scriptEnd = 0;
  const bool journal = looksLikeJournal(options.script);
  double startTimeOfDay = options.startTimeOfDay;
  if (journal) {
    JournalReader check(options.script);
    for (ScriptEvent e; check.next(e);) {
      scriptEnd = e.at;
      if (e.kind == ScriptEvent::Kind::Start) startTimeOfDay = e.timeOfDay;
    }
    if (const auto& fault = check.fault()) {
      if (fault->line > 0) errors << options.scriptName << ":" << fault->line << ": " << fault->message << "\n";
      else errors << options.scriptName << ": not a journal that can be replayed: " << fault->message << "\n";
      return 2;
    }
    if (check.cut()) errors << options.scriptName << ": its last line is cut short: replayed to the line before it\n";
  } else {
    ScriptReader check(options.script);
    for (ScriptEvent e; check.next(e);) {
      scriptEnd = e.at;
      // What the program found or did is a journal's to say; a key script
      // that says it would be taken for what it is not.
      using Kind = ScriptEvent::Kind;
      if (e.kind == Kind::File || e.kind == Kind::Check || e.kind == Kind::Ended) {
        errors << options.scriptName << ":" << e.line
               << ": only a journal holds what the program found or did (it begins # brindell journal)\n";
        return 2;
      }
    }
    if (const auto& error = check.error()) {
      errors << options.scriptName << ":" << error->line << ": " << error->message << "\n";
      return 2;
    }
  }
  // The run stops within a batch of the time after the script's end.
  const std::int64_t longest = scriptEnd + options.afterMicros + Machine::kMaxRestMicros;
  const std::int64_t wavLongest = static_cast<std::int64_t>(WavFile::kMostSamples * 1'000'000 / SoundRecord::kRate);
  if (options.wav && longest > wavLongest) {
    errors << "brindell-replay: --wav: the run may last " << clockText(longest) << ", longer than the "
           << clockText(wavLongest) << " a WAV file can hold\n";
    return 2;
  }

  HeadlessHost host(startTimeOfDay);
  host.echoTerminal(&out);
  // With --wav (or a recorder) the speaker is pulled as by a sound device,
  // on the virtual clock, and its samples go to the file as they come.
  SoundRecord record(host);
  WavFile wav;
  bool ok = true;
  if (options.wav && !wav.open(*options.wav)) {
    errors << "brindell-replay: cannot write " << options.wav->string() << ": " << wav.reason() << "\n";
    return 1;
  }
  const std::int64_t stop = scriptEnd + options.afterMicros + (options.watch ? options.watchMicros : 0);
  if (options.recorder && !options.recorder->begin(stop, errors)) return 1;
  record.onSamples([&wav, &options](std::span<const std::int16_t> s) {
    if (options.wav) wav.add(s);
    if (options.recorder) options.recorder->sound(s);
  });
  const bool listening = options.wav || options.recorder;
  Host& heard = listening ? static_cast<Host&>(record) : host;
  TraceWriter trace;
  if (options.trace && !trace.open(*options.trace)) {
    errors << "brindell-replay: cannot write " << options.trace->string() << ": " << trace.reason() << "\n";
    return 1;
  }
  ScreenWatch watch(heard, options);
  Host& watched = options.watch || options.recorder ? static_cast<Host&>(watch) : heard;
  JournalReader events(options.script);
  JournalPlayer player(
      watched, JournalPlayer::Mode::Seen, [&events](ScriptEvent& e) { return events.next(e); }, startTimeOfDay);
  Machine machine(journal ? static_cast<Host&>(player) : watched, options.dir);
  if (options.freeBytes) machine.pinFreeSpace(*options.freeBytes);
  if (options.trace) machine.listen(trace);
  if (journal) {
    machine.setInputs(&player);
    // A journal's shots are the window's screenshots: at its size, and only
    // where --shots asks for them again.
    player.onShot([&](const ScriptEvent& e) {
      if (!options.shots) return;
      ok = writeShotIn(machine.screen(), *options.shots, std::filesystem::path(e.value).filename(), kWindowShotScale,
                       errors) &&
           ok;
    });
    host.at(scriptEnd, [] {});
    watch.from(scriptEnd + options.afterMicros);
  }
  ScriptReader reader(journal ? std::string_view() : std::string_view(options.script));
  host.whenKeysRunOut([&] {
    if (journal) return false;  // the player hands over a journal's keys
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
          watch.from(e.at + options.afterMicros);
          break;
      }
    }
    return n > 0;
  });
  host.stopAfter(options.afterMicros + (options.watch ? options.watchMicros : 0));

  int status = 0;
  std::string ending;
  try {
    status = brindellMain(machine, options.dataFolder);
    ending = "end " + std::to_string(status);
  } catch (const RunStopped&) { ending = "stopped"; } catch (const ReplayEnded&) {
    ending = "stopped";
  } catch (const JournalMismatch& mismatch) {
    errors << options.scriptName << ": " << mismatch.what() << "\n";
    return 2;
  }
  const std::int64_t endMs = machine.elapsed() / 1000;
  if (options.shot) ok = writeShot(machine.screen(), *options.shot, options.scale, errors) && ok;
  if (options.trace && !trace.finish(std::to_string(endMs) + " " + ending)) {
    errors << "brindell-replay: cannot write " << options.trace->string() << ": " << trace.reason() << "\n";
    ok = false;
  }
  if (listening) {
    record.renderUntil(machine.elapsed());
    if (options.recorder) options.recorder->stopped(machine.elapsed());
    record.fadeOut();
  }
  if (options.wav) {
    if (!wav.finish()) {
      errors << "brindell-replay: cannot write " << options.wav->string() << ": " << wav.reason() << "\n";
      ok = false;
    }
  }
  return ok ? status : (status ? status : 1);
}

}  // namespace brindell
