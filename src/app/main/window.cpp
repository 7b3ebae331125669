// Brindell in a window, with sound when the computer has it. Each tree is
// kept as a journal; --list lists them, --continue goes on from one, and undo and redo start
// the program again from the journal without (or with again) what was done
// last, replayed in a moment on the virtual clock; Ctrl+F12's video is
// made from the journal the same way, beside the live program.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/brindell.h"
#include "app/command_line.h"
#include "host/window/sdl/sdl_host.h"
#include "host/window/window_place.h"
#include "output/screenshot.h"
#include "system/os.h"
#include "system/places.h"
#ifdef BRINDELL_VIDEO
#include "replay/journal_video.h"
#endif
#include "session/journal_store.h"
#include "session/session.h"
#include "session/tree_list.h"

namespace {

namespace fs = std::filesystem;
using namespace brindell;

// How long a video Ctrl+F12 saves.
constexpr std::int64_t kVideoMicros = 30'000'000;

// The window's part of a session: Ctrl+Z and Ctrl+Y, the title's notes,
// F12's screenshots, Ctrl+F12's videos.
class WindowFront final : public SessionFront {
 public:
  WindowFront(SdlHost& host, const Environment& env, fs::path folder, fs::path data)
      : host_(host), env_(env), folder_(std::move(folder)), data_(std::move(data)) {}
  // The session is over: a video not yet saved is dropped, and said to be.
  ~WindowFront() override {
#ifdef BRINDELL_VIDEO
    if (video_) {
      const auto error = video_->result();
      if (error && !error->empty()) host_.errorLine(*error);
      if (!error) videoFile_ = video_->file();
      video_.reset();
    }
#endif
    std::error_code ec;
    if (videoFile_ && !fs::exists(*videoFile_, ec))
      host_.errorLine("brindell: the window closed before the video was made: " + videoFile_->string() +
                      " was not saved");
  }
  std::optional<SessionRequest> request(std::int64_t) override {
    if (auto video = videoAsked()) return video;
    if (steps_.empty())
      for (int step : host_.takeHistorySteps()) steps_.push_back(step);
    if (steps_.empty()) return std::nullopt;
    const int step = steps_.front();
    steps_.erase(steps_.begin());
    return SessionRequest{step < 0 ? SessionRequest::Kind::Undo : SessionRequest::Kind::Redo, {}, {}};
  }
  void note(const std::string& text) override { host_.noteInTitle(text); }
  std::vector<std::string> takeSavedShots() override { return host_.takeSavedShots(); }
  double timeOfDayNow() override { return host_.startTimeOfDay(); }

  void clipped(const Journal& journal, std::int64_t from) override {
#ifdef BRINDELL_VIDEO
    if (!videoFile_) return;
    video_.emplace(JournalVideoJob{journal, from, *std::exchange(videoFile_, std::nullopt), folder_, data_}, "brindell",
                   SdlHost::wake);
#else
    (void)journal;
    (void)from;
#endif
  }

 private:
  // Where a video made is said, and whether the key was pressed: the clip
  // to record then.
  std::optional<SessionRequest> videoAsked() {
#ifdef BRINDELL_VIDEO
    if (video_)
      if (const auto error = video_->result()) {
        if (error->empty()) host_.noteInTitle("saved " + shownPath(video_->file()));
        else {
          host_.errorLine(*error);
          host_.noteInTitle("could not save the video");
        }
        host_.videoInTitle("");
        video_.reset();
      }
#endif
    const int presses = host_.takeVideoPresses();
    if (presses == 0) return std::nullopt;
#ifndef BRINDELL_VIDEO
    host_.noteInTitle("this Brindell was built without videos");
    return std::nullopt;
#else
    if (videoFile_ || video_) {
      host_.noteInTitle("already saving a video");
      return std::nullopt;
    }
    const std::vector<fs::path> folders = screenshotFolders(env_);
    if (folders.empty()) {
      host_.errorLine("brindell: no folder for the video");
      host_.noteInTitle("could not save the video");
      return std::nullopt;
    }
    videoFile_ = screenshotFile(folders.front(), os::localTime(std::time(nullptr)), ".webm");
    host_.videoInTitle("saving video...");
    return SessionRequest{SessionRequest::Kind::Clip, {}, {}, kVideoMicros};
#endif
  }

  SdlHost& host_;
  const Environment& env_;
  fs::path folder_, data_;
  std::vector<int> steps_;
  std::optional<fs::path> videoFile_;  // the video whose clip is being recorded
#ifdef BRINDELL_VIDEO
  std::optional<JournalVideo> video_;
#endif
};

}  // namespace

int main(int argc, char** argv) {
  os::useParentConsole();
  const std::vector<std::string> all = os::arguments(argc, argv);
  const std::string name = all.empty() ? "brindell" : os::text(os::path(all[0]).filename());
  const std::vector<std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
  if (auto answer = answerCommandLine(name, args)) {
    (answer->status == 0 ? std::cout : std::cerr) << answer->text;
    return answer->status;
  }
  std::error_code ec;
  const Environment env = processEnvironment();
  const Places places = findPlaces(fs::current_path(ec), executableFolder(), BRINDELL_DATA_FROM_BIN, env);
  const fs::path journals = journalFolder(env);
  // Without a data file anywhere the program says so, as ever, of the
  // folder it was started in.
  const fs::path data = places.data.value_or(places.lookedIn.front());
  if (listTrees(args)) {
    // Each tree replayed to where it was left, and the program asked where that is.
    const Program* running = nullptr;
    const auto program = [&](Machine& m) { return brindellMain(m, data, [&](const Program& p) { running = &p; }); };
    const auto look = [&] { return running ? std::string(whereInWords(running->where)) : std::string(); };
    const auto where = [&](const fs::path& journal) { return whereLeft(journal, places.folder, program, look); };
    std::cout << treeListText(keptTrees(journals, where), journals, name);
    return 0;
  }
  SdlHost host(windowPlaceFile(env));

  SessionSetup setup{places.folder,
                     [&data](Machine& m) { return brindellMain(m, data); },
                     freshJournal(host.startTimeOfDay()),
                     true,
                     {}};
  std::optional<fs::path> existing;
  if (const auto from = continueFrom(args)) {
    const std::optional<fs::path> file =
        from->empty() ? newestJournal(journals) : std::optional<fs::path>(os::path(*from));
    if (file) {
      std::string why;
      std::optional<Journal> journal;
      if (const auto text = readJournalFile(*file, why)) journal = journalToContinue(*text, why);
      if (journal) {
        setup.journal = std::move(*journal);
        setup.newTree = false;
        existing = *file;
      } else {
        setup.note = "could not continue " + printable(os::text(file->filename())) + ": " + why;
        std::cerr << "brindell: " << setup.note << "\n";
      }
    }
  }
  FolderJournal store(journals, existing);
  WindowFront front(host, env, places.folder, data);
  const int status = runSession(host, front, store, std::move(setup));
  store.flush();
  if (!places.data && status == 1) {
    std::string where;
    for (std::size_t i = 0; i < places.lookedIn.size(); ++i)
      where += (i == 0 ? "" : i + 1 == places.lookedIn.size() ? " or " : ", ") + os::text(places.lookedIn[i]);
    host.failureLine("brindell: no BRINDELL.DAT in " + where);
  }
  if (status != 0) host.showFailure();
  return status;
}
