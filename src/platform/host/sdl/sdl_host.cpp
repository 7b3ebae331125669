#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/host/common/screenshot.h"
#include "platform/host/common/wake_plan.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/sdl_keys.h"
#include "platform/host/sdl/sdl_window.h"
#include "platform/program_end.h"
#include "platform/screen.h"

namespace brindell {

namespace {

constexpr std::int64_t kTitleNoteMicros = 4'000'000;
// Screenshots at 1280 x 960.
constexpr int kScreenshotMultiple = 2;
// How often the window system is asked for events. Asking every batch costs
// a noticeable share of the idle CPU; a few milliseconds more between a key
// press and its arrival are far below what anyone can notice.
constexpr std::int64_t kPumpMicros = 4'000;

std::tm localTime(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

bool isEnter(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER; }

}  // namespace

SdlHost::SdlHost() {
  SDL_SetMainReady();

  const auto wall = std::chrono::system_clock::now();
  start_ = std::chrono::steady_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  const std::tm t = localTime(seconds);
  const double fraction = std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  startTimeOfDay_ = t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + fraction;
}

SdlHost::~SdlHost() {
  audio_.reset();
  window_.reset();
  if (!SdlWindow::gone()) SDL_Quit();  // see SdlWindow::Video
}

std::int64_t SdlHost::now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void SdlHost::waitUntil(std::int64_t t) {
  woken_ = false;
  for (;;) {
    const std::int64_t now = this->now();
    keepOwnMoments(now);
    if (now >= t || woken_ || !pending_.empty()) return;
    const WakePlan plan = planWake(now, t,
                                   {titleResetAt_ >= 0 ? std::optional(titleResetAt_) : std::nullopt,
                                    audio_ ? soundRest_.restAt() : std::nullopt});
    SDL_Event event;
    if (window_ && plan.eventMillis > 0) {
      if (SDL_WaitEventTimeout(&event, plan.eventMillis)) {
        pending_.setTime(this->now());
        woken_ = handle(event);
        pumpEvents();
      }
    } else {
      std::this_thread::sleep_until(start_ + std::chrono::microseconds(plan.at));
    }
  }
}

// What the host does of its own accord: take back the note in the title,
// rest the sound device once nothing has sounded for a while.
void SdlHost::keepOwnMoments(std::int64_t t) {
  if (window_ && titleResetAt_ >= 0 && t >= titleResetAt_) {
    titleResetAt_ = -1;
    titleNote_.clear();
    showTitle();
  }
  if (audio_) audio_->rest(soundRest_.update(t, pull_->idle()));
}

// Started from a file manager or a menu, nobody reads the terminal: what
// the program had to say there as it failed is shown in a box as well.
void SdlHost::showFailure() {
  if (message_.empty() || isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO)) return;
  audio_.reset();
  window_.reset();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SdlWindow::kTitle, message_.c_str(), nullptr);
}

// --- display ------------------------------------------------------------------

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
    window_ = std::make_unique<SdlWindow>();
  } catch (const WindowError& e) {
    const std::string line = std::string("brindell: cannot open a window: ") + e.what() + " (is a display available?)";
    errorLine(line);
    message_ += line;
    throw ProgramEnd{1};
  }
  redraw_ = true;
  lastShown_ = now() - window_->refreshMicros();
  showTitle();
}

void SdlHost::present(const Screen& screen) {
  if (!window_) return;
  if (screenshotWanted_) {
    screenshotWanted_ = false;
    saveScreenshot(screen);
  }
  const std::int64_t t = now();
  if (!redraw_ && screen.generation() == shownGeneration_) return;
  // At most one frame per display refresh; a change that comes sooner is
  // shown by the first call after the refresh interval has passed.
  if (t - lastShown_ < window_->refreshMicros()) return;
  if (window_->minimised()) return;
  window_->show(screen, redraw_);
  ++framesShown_;
  shownGeneration_ = screen.generation();
  redraw_ = false;
  lastShown_ = t;
}

void SdlHost::saveScreenshot(const Screen& screen) {
  const std::filesystem::path file =
      screenshotFile(screenshotFolder(processEnvironment()), localTime(std::time(nullptr)));
  if (writeScreenshot(file, screen, kScreenshotMultiple)) {
    titleNote_ = "saved " + shownPath(file);
  } else {
    titleNote_ = "could not save the screenshot";
    errorLine("brindell: cannot write " + file.string());
  }
  titleResetAt_ = now() + kTitleNoteMicros;
  showTitle();
}

void SdlHost::showSoundOff(bool off) {
  soundOff_ = off;
  showTitle();
}

// "Brindell", then what the user should know: the sound is off, a note.
// The separator is plain ASCII: X11 converts a title by the locale's
// character type, and in the C locale a dash beyond ASCII comes out garbled.
void SdlHost::showTitle() {
  if (!window_) return;
  std::string title = SdlWindow::kTitle;
  if (soundOff_) title += " - sound off";
  if (!titleNote_.empty()) title += " - " + titleNote_;
  window_->setTitle(title);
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

// --- input ----------------------------------------------------------------------

void SdlHost::pollInput(std::int64_t t, KeySink& keys) {
  const std::int64_t real = now();
  keepOwnMoments(real);
  if (window_ && real >= nextPump_) {
    nextPump_ = real + kPumpMicros;
    pumpEvents();
  }
  if (closing_) throw ProgramEnd{0};
  pending_.deliver(t, keys);
}

void SdlHost::pumpEvents() {
  pending_.setTime(now());
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (handle(event)) woken_ = true;
  if (window_ && SdlWindow::gone()) {
    closing_ = true;  // as if the user had closed it
    woken_ = true;
  }
}

bool SdlHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: closing_ = true; return true;
    case SDL_USEREVENT:  // the sound device calls for the program
      return true;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closing_ = true; return true;
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: window_->displayChanged(); break;
#endif
        default: break;
      }
      redraw_ = true;  // exposed, resized, restored...: draw again
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      // The host's own shortcuts never reach the program.
      if (isEnter(key.scancode) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) window_->toggleFullscreen();
        keys_.keyDown(std::nullopt, false, pending_);
      } else if (key.scancode == SDL_SCANCODE_PRINTSCREEN || key.scancode == SDL_SCANCODE_F12) {
        // Desktops often keep PrintScreen for their own tool; F12 is the
        // program's other screenshot key, one it never reads.
        if (!event.key.repeat) screenshotWanted_ = true;
        keys_.keyDown(std::nullopt, false, pending_);
      } else {
        keys_.keyDown(namedKey(key.scancode), numLockOn(key.mod), pending_, event.key.repeat != 0);
      }
      return true;
    }
    case SDL_TEXTINPUT: keys_.text(event.text.text, pending_); return true;
    default: return false;
  }
}

// --- sound ------------------------------------------------------------------------

int SdlHost::startAudio(AudioPull& pull) {
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brindell");
  pull_ = &pull;
  audio_ = std::make_unique<SdlAudio>(pull);
  if (audio_->rate() == 0) audio_.reset();
  return audio_ ? audio_->rate() : 0;
}

void SdlHost::stopAudio() { audio_.reset(); }

void SdlHost::musicPlayed(std::int64_t, std::string_view) {
  if (!audio_) return;
  soundRest_.wake(now());
  audio_->rest(false);
}

}  // namespace brindell
