#pragma once
// A video of the last stretch of a journal, made exactly as
// `brindell-replay --video FILE --video-seconds N --after 0` makes it of the
// same journal: the program run headless on the virtual clock from the
// journal's start, its screens and samples from the stretch's start to the
// journal's end going to the video. The window's video key records the
// stretch into the tree's journal as it happens (SessionRequest::Clip), then
// has the video made here on a thread of its own while it goes on.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "session/journal.h"

namespace brindell {

struct JournalVideoJob {
  Journal journal;
  std::int64_t from = 0;  // the emulated moment the video starts at; it ends at the journal's end
  std::filesystem::path file;
  std::filesystem::path folder;      // the program's current folder
  std::filesystem::path dataFolder;  // where BRINDELL.DAT is
};

// Makes the video on this thread: true once saved; false, said on `errors`
// in lines beginning with `program`, leaving no file. `drop`, once set,
// stops it unfinished (false, nothing said).
bool writeJournalVideo(const JournalVideoJob& job, const std::string& program, std::ostream& errors,
                       const std::atomic<bool>* drop = nullptr);

// The same on a thread of its own, started at once.
class JournalVideo {
 public:
  // `done` is called from the video's thread once it is saved or has failed.
  JournalVideo(JournalVideoJob job, std::string program, std::function<void()> done = {});
  // A video not yet saved is dropped, leaving no file.
  ~JournalVideo();
  JournalVideo(const JournalVideo&) = delete;
  JournalVideo& operator=(const JournalVideo&) = delete;

  // nullopt while it is made; then "" when saved, else why it was not (the
  // error stream's line).
  std::optional<std::string> result() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  const std::filesystem::path file_;
  std::atomic<bool> drop_{false};
  mutable std::mutex lock_;
  std::optional<std::string> result_;
  std::thread worker_;
};

}  // namespace brindell
