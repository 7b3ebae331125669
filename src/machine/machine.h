#pragma once
// The emulated PC the program runs on: screen, keyboard, speaker, clock,
// random numbers, memory-image files and the event traps. Every public call
// is a step boundary: pending events are serviced at its start, on the
// program's thread, and never in the middle of a draw, key read or music call.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/event.h"
#include "machine/host.h"
#include "machine/inputs.h"
#include "machine/screen.h"

namespace brindell {

class Speaker;

// Error numbers the machine reports.
namespace err {
inline constexpr int kIllegalCall = 5;
inline constexpr int kFileNotFound = 53;
inline constexpr int kShortFile = 54;
inline constexpr int kDeviceIO = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

// The kinds of folder entry a name may be looked up as.
enum class EntryKind { File, Folder };

class Machine final : public KeySink {
 public:
  // Emulated time each keyboard poll and clock read costs, and how often the
  // machine meets its host to collect keys, move the music on and show the
  // screen.
  static constexpr std::int64_t kSliceMicros = 100;
  static constexpr std::int64_t kBatchMicros = 1000;
  // After this long with no key, no drawing and no music call the program
  // only waits: the machine rests until input or the next moment anything is
  // due, at most kMaxRestMicros, and then makes up the polls of the time it
  // rested at full speed, so that waiting costs almost nothing.
  static constexpr std::int64_t kIdleAfterMicros = 100'000;
  static constexpr std::int64_t kMaxRestMicros = 1'000'000;
  // A program that draws or plays out of its polls alone (an animation paced
  // by counting polls) is not rested for this long after doing so; it gets
  // the host's idle batch instead.
  static constexpr std::int64_t kSelfPacedMicros = 60'000'000;
  static constexpr std::size_t kKeyBufferSize = 15;

  explicit Machine(Host& host, const std::filesystem::path& folder = std::filesystem::current_path());
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Failures: every failed operation calls the one handler with its error
  // number. If the handler returns, the operation returns having done
  // nothing more; the handler ends the program by throwing ProgramEnd. The
  // operations that may fail as a matter of course (files and folders) also
  // return whether they succeeded, for a caller that handles the failure.
  void onError(std::function<void(int)> handler) { errorHandler_ = std::move(handler); }

  // Where what enters the machine from outside is recorded, or replayed
  // from (null: nowhere). From the moment the clock starts.
  void setInputs(Inputs* inputs) { inputs_ = inputs; }

  // Who is told of the music and of the sound switched off, beside the
  // host's own listener, in the order they came.
  void listen(MachineListener& listener) { listeners_.push_back(&listener); }

  // Display.
  void screenGraphics();
  void screenText();
  Display display() const { return display_; }
  // Tells the listeners whether the program's sound is off, for the user to see.
  void showSoundOff(bool off);
  // Whether the machine has given its host its screen to show yet.
  bool screenShown() const { return screenShown_; }

  // Screen and text grid (graphics mode; text output goes to the terminal otherwise).
  void cls();
  void color(int colour);
  void locate(int row, int column);
  void print(std::string_view text, bool lineEnd = true);
  void printInt(int value, bool lineEnd = true);
  void line(int x1, int y1, int x2, int y2, int colour);
  void box(int x1, int y1, int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  void put(int x, int y, std::span<const std::int16_t> words, std::size_t index, PutMode mode);
  void get(int x1, int y1, int x2, int y2, std::span<std::int16_t> dest);
  const Screen& screen() const { return screen_; }
  // A line for the terminal's error stream, whatever the display shows.
  void errorLine(std::string_view text) { host_.errorLine(text); }

  // Keyboard: one key without waiting, empty when none.
  std::string inkey();
  // Polls until a key comes and takes it: the very polls of a loop of
  // inkey(), each its slice and its step boundary, without the loop's cost,
  // so that a long session replays in a moment.
  std::string waitForKey();
  // A typed line on the graphics screen: prints the prompt at the text
  // position and echoes the typing in the text colour, with a cursor cell.
  // Printable characters only, as many as fit on the row; Backspace erases
  // the last one, Esc the whole line, Enter ends it and moves to the next
  // row. Every key passes a step boundary, so F1 works while typing.
  std::string lineInput(std::string_view prompt);
  void onF1(std::function<void()> handler) { f1_.install(std::move(handler)); }
  void setF1Trap(Trap trap);

  // Clock and random numbers.
  double timer();           // seconds since midnight
  std::string timeText();   // "hh:mm:ss"
  void sleep(int seconds);  // ends early on a key press or a due event
  void randomize(double seed);
  double rnd();  // 0 <= r < 1

  // Music (the notation is in audio/).
  void play(std::string_view music);
  void onPlay(int threshold, std::function<void()> handler);
  void setPlayTrap(Trap trap);
  Trap playTrap() const { return queueLow_.trap(); }

  // Memory-image files, by a name relative to the machine's current folder
  // or absolute; every part of it is matched whatever its case. Only regular
  // files load, and a load never waits on a pipe. A load stores nothing unless the whole payload is there. A
  // payload longer than the array from `start` is refused, or read as far as
  // the array goes; one shorter than `required` bytes is refused.
  enum class Overlong { Refuse, ReadWhatFits };
  bool bload(std::string_view name, std::span<std::int16_t> dest, std::size_t start,
             Overlong overlong = Overlong::Refuse, std::size_t required = 0);
  // Replaces an existing file of any case, whole or not at all (see
  // OutputFile): a failed or killed save leaves it as it was. A name that
  // is a link saves to the file it names; one that is read-only, a device
  // or a pipe is refused.
  bool bsave(std::string_view name, std::span<const std::int16_t> src, std::size_t start, std::size_t bytes);

  // The current folder: the machine's own, never the process's.
  const std::filesystem::path& folder() const { return folder_; }
  // A host that keeps only one folder (the page) keeps what the program
  // writes inside it: a save or a folder outside is not found, and a
  // replayed journal that left the program elsewhere finds it back there at
  // its first live operation. Loads read anywhere (the data file is
  // elsewhere); what a journal recorded replays as it was.
  void confine(const std::filesystem::path& root) { root_ = folderPath(root); }
  // Prints the folder's entries that match a pattern of * and ? at the text
  // position, in at most `rows` rows; fails when nothing matches.
  bool files(std::string_view pattern, int rows = kTextRows);
  // Relative, absolute or ".."; fails for an empty path or no such folder.
  bool chdir(std::string_view path);
  // Bytes free on the current folder's file system.
  std::uintmax_t freeSpace();
  // For pictures that are the same on every computer: the free space the
  // machine reports from now on, whatever the file system says.
  void pinFreeSpace(std::uintmax_t bytes) { pinnedFree_ = bytes; }

  // From the host. A repeat of a held key joins only an empty buffer, so a
  // held key stops when it is let go, however slowly the program reads.
  void keyPressed(std::string_view key) override;
  void keyRepeated(std::string_view key) override;

  // Emulated microseconds since the machine started.
  std::int64_t elapsed() const { return emu_; }
  Speaker& speaker() { return *speaker_; }

 private:
  void boundary();
  bool fail(int code);  // false, once the handler has returned
  // pacing
  void spend(std::int64_t micros);
  void sync(bool mayRest = true);
  void notice();
  void rest();
  std::int64_t nextDue() const;
  std::int64_t hostTime();  // the host's clock, counted as emulated time
  std::int64_t readClock() { return clock_ = host_.now(); }
  void present();
  template <class Tell>
  void tell(const Tell& tell) const {
    for (MachineListener* listener : listeners_) tell(*listener);
  }
  void rebase(std::int64_t base);
  void waitFor(const std::function<bool()>& done);  // passes time without servicing events
  // Sets keyWait_ for as long as it lives.
  struct KeyWait {
    explicit KeyWait(bool& flag) : flag_(flag) { flag_ = true; }
    ~KeyWait() { flag_ = false; }
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;
    bool& flag_;
  };
  // `last`: what the name's last part should be when several entries differ
  // only in case.
  std::filesystem::path resolve(std::string_view name, EntryKind last) const;
  static std::filesystem::path folderPath(const std::filesystem::path& path);  // absolute, normal, no end slash
  std::optional<std::uintmax_t> freeBytes() const;
  // What a file or folder operation found: what the journal being replayed
  // says it found, else what the disk says; either way recorded.
  FileResult outcome(FileResult::Op op, const std::function<FileResult()>& fromDisk);
  // music
  void startSound();
  void advanceMusic();
  void startMusic();  // lets a held queue start
  void playOut();     // waits until the queue has played out

  Host& host_;
  Inputs* inputs_ = nullptr;
  std::vector<MachineListener*> listeners_;
  std::int64_t clock_ = 0;  // the host's clock as last read
  bool screenShown_ = false;
  Screen screen_;
  Display display_ = Display::Terminal;
  std::function<void(int)> errorHandler_;
  std::deque<std::string> keys_;
  std::uint64_t presses_ = 0;
  Event f1_;
  Event queueLow_;
  std::unique_ptr<Speaker> speaker_;
  std::int64_t emu_ = 0;
  std::int64_t nextSync_ = 0;
  std::int64_t hostBase_ = 0;            // host time at emulated time 0
  bool clockStarted_ = false;            // counted from the window's opening
  std::int64_t behindUntil_ = 0;         // host time rested to while the clock stood still
  std::int64_t quietSince_ = 0;          // the last key, handler, wait's end, drawing or music call
  std::int64_t selfPacedUntil_ = 0;      // no rests before this
  bool keyWait_ = false;                 // in waitForKey's own polls
  std::optional<std::int64_t> waitEnd_;  // of the timed wait that runs
  std::uint64_t stimuli_ = 0;            // handlers run and waits ended
  std::uint64_t musicCalls_ = 0;
  struct Seen {
    std::uint64_t presses, stimuli, generation, musicCalls;
  } seen_{};
  double startTimeOfDay_ = 0;
  std::mt19937 random_{0};
  std::filesystem::path folder_;
  std::optional<std::filesystem::path> root_;
  bool within(const std::filesystem::path& path) const;
  std::optional<std::uintmax_t> pinnedFree_;
};

}  // namespace brindell
