#include "host/window/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/window/sdl/sdl_window.h"
#include "host/window/wake_plan.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "system/os.h"

namespace brindell {

SdlHost::SdlHost(std::filesystem::path placeFile) : placeFile_(std::move(placeFile)), title_(SdlWindow::kTitle) {
  SDL_SetMainReady();
  // An animation saved beside the program wakes it to say so in the title.
  capture_.whenSaved(wake);
}

void SdlHost::wake() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

SdlHost::~SdlHost() {
  // An animation under way is saved with what was shown, while SDL still
  // takes the saving thread's wake-up.
  if (const auto saved = capture_.stop(); saved && !saved->error.empty()) errorLine(saved->error);
  sound_.close();
  window_.reset();
  if (!SdlWindow::gone()) SDL_Quit();  // see SdlWindow::Video
}

std::int64_t SdlHost::frameMicros() { return window_ ? window_->refreshMicros() : SdlPace::kNoWindowFrameMicros; }

void SdlHost::waitUntil(std::int64_t t) {
  events_.sleepStarts();
  for (;;) {
    const std::int64_t now = real_ = clock_.now();
    keepOwnMoments(now);
    // A change drawn just before the machine rested is shown at its frame;
    // one the machine's own wake-up shows within a frame needs no wake.
    std::optional<std::int64_t> frame;
    if (window_ && shown_) frame = window_->frameDue(*shown_);
    if (frame && t - *frame < window_->refreshMicros()) frame.reset();
    if (frame && now >= *frame) {
      present(*shown_);
      frame.reset();
    }
    if (now >= t || events_.woken()) return;
    pace_.sleep(planWake(now, t, {title_.changeAt(), sound_.dueAt(), frame}), window_.get());
  }
}

void SdlHost::pollInput(const Meeting& meeting, KeySink& keys) {
  // The machine meets its host at its emulated moment: a poll, then the
  // screen shown, so this is the moment of the next frame too. It read the
  // clock just before, unless it is making up a rest, which takes a moment
  // only: the events that came since are taken when it is done. A sleep
  // may have read it later.
  const std::int64_t t = meeting.at;
  real_ = std::max(real_, meeting.clock);
  emulated_ = t;
  sound_.met(t);
  keepOwnMoments(real_);
  if (window_) pace_.poll(*window_, real_);
  if (events_.closing()) throw ProgramEnd{0};
  events_.deliver(t, keys);
}

// What the host does of its own accord: take back the note in the title,
// say where an animation went, feed the sound device what the machine's
// music has made since, rest it once nothing has sounded for a while.
void SdlHost::keepOwnMoments(std::int64_t t) {
  if (title_.update(t)) showTitle();
  if (const auto saved = capture_.saved()) captured(*saved);
  sound_.keep(t);
}

void SdlHost::captured(const ScreenCapture::Outcome& outcome) {
  if (!outcome.error.empty()) errorLine(outcome.error);
  if (outcome.lasting) title_.lasting(*outcome.lasting);
  if (!outcome.note.empty()) title_.note(outcome.note, clock_.now());
  showTitle();
}

// Started from a file manager or a menu, nobody reads the terminal: what
// the program had to say there as it failed is shown in a box as well.
void SdlHost::showFailure() {
  if (message_.empty() || os::atTerminal()) return;
  sound_.close();
  window_.reset();
  // SDL shows the box from a child process of its own: the program ended
  // while the box is up (by a task manager, the session ending) takes it
  // along, as one process group.
  os::endTogetherWithChildren();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SdlWindow::kTitle, message_.c_str(), nullptr);
}

void SdlHost::failureLine(const std::string& line) {
  errorLine(line);
  if (!message_.empty() && message_.back() != '\n') message_ += '\n';
  message_ += line;
}

void SdlHost::setDisplay(Display display) {
  if (display == Display::Graphics) {
    if (!window_) openWindow();
    return;
  }
  // Text mode is the terminal: the window goes, and what the program
  // prints next is read there.
  window_.reset();
  textMode_ = true;
}

void SdlHost::openWindow() {
  try {
    window_ = std::make_unique<SdlWindow>(placeFile_);
  } catch (const WindowError& e) {
    const std::string line = std::string("brindell: cannot open a window: ") + e.what() + " (is a display available?)";
    errorLine(line);
    message_ += line;
    throw ProgramEnd{1};
  }
  // Its first frame is paced from the moment it opened.
  real_ = clock_.now();
  showTitle();
}

void SdlHost::present(const Screen& screen) {
  if (!window_) return;
  shown_ = &screen;
  events_.shown(screen);
  if (const auto saved = capture_.saved()) captured(*saved);
  if (const auto outcome = capture_.shown(screen, emulated_)) captured(*outcome);
  if (window_->present(screen, real_)) ++framesShown_;
}

void SdlHost::attach(Machine& machine) {
  if (!machine.screenShown()) return;
  shown_ = &machine.screen();
  if (!window_) return;
  window_->exposed();
  present(machine.screen());
}

void SdlHost::detach(Machine& machine) {
  if (shown_ == &machine.screen()) shown_ = nullptr;
}

void SdlHost::noteInTitle(const std::string& note) {
  title_.note(note, clock_.now());
  showTitle();
}

void SdlHost::videoInTitle(const std::string& text) {
  title_.lasting(text, TitleNotes::Work::Video);
  showTitle();
}

void SdlHost::soundOffShown(bool off) {
  title_.soundOff(off);
  showTitle();
}

void SdlHost::showTitle() {
  if (window_) window_->setTitle(title_.text());
}

void SdlHost::terminal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (textMode_) message_ += text;
}

void SdlHost::errorLine(std::string_view text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void SdlHost::musicPlayed(std::int64_t, std::string_view) { sound_.wake(clock_.now()); }

}  // namespace brindell
