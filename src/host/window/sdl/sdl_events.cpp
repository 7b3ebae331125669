/*
 * Drains SDL's event queue on the host's thread and sorts what it finds: keys and clicks are kept
 * with the time they were taken, shortcuts act at once or are noted for later collection, and
 * window events ask for a redraw. Both pump and wait end in takeAll, which sets the time of the
 * next compulsory look; whatever the machine should hear of sets woken_.
 */
#include "host/window/sdl/sdl_events.h"

#include <SDL.h>

#include <string>

#include "host/live/host_clock.h"
#include "host/live/num_lock_note.h"
#include "host/window/sdl/sdl_keys.h"
#include "host/window/sdl/sdl_window.h"
#include "host/window/title_notes.h"
#include "output/frame_scale.h"
#include "output/screen_capture.h"

namespace brindell {

namespace {

// SDL looks for events itself at least this often, for what only it hears
// of (a Ctrl+C in the terminal); otherwise only when the window system or
// another thread has something.
constexpr std::int64_t kSdlLookMicros = 100'000;

}  // namespace

void SdlEvents::pump(SdlWindow& window) {
  const std::int64_t now = clock_.now();
  // SDL_HasEvents only checks the queue and gathers nothing new, hence the deadline: after a look
  // at 1,000,000 a quiet window is skipped until 1,100,000. A destroyed window is still noticed on
  // the skipped calls.
  if (now < nextSdlLook_ && !window.mayHaveEvents() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    if (SdlWindow::gone()) {
      closing_ = true;
      woken_ = true;
    }
    return;
  }
  takeAll(window, now);
}

void SdlEvents::takeAll(SdlWindow& window, std::int64_t now) {
  nextSdlLook_ = now + kSdlLookMicros;
  // One time serves the whole batch, so keys found together carry the same moment.
  pending_.setTime(now);
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (handle(event, window)) woken_ = true;
  if (SdlWindow::gone()) {
    closing_ = true;  // as if the user had closed it
    woken_ = true;
  }
}

void SdlEvents::wait(SdlWindow& window, int millis) {
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, millis)) return;
  // Read after the wait, so that a key is stamped when it came and not when the sleep began. SDL
  // has already removed this event from its queue, so it is handled here before takeAll fetches
  // the rest.
  const std::int64_t now = clock_.now();
  pending_.setTime(now);
  if (handle(event, window)) woken_ = true;
  takeAll(window, now);
}

bool SdlEvents::handle(const SDL_Event& event, SdlWindow& window) {
  switch (event.type) {
    case SDL_QUIT: closing_ = true; return true;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closing_ = true; return true;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: window.placeChanged(); break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: window.displayChanged(); break;
#endif
        default: break;
      }
      window.exposed();  // exposed, resized, restored...: draw again
      return true;
    case SDL_KEYDOWN: keyDown(event.key, window); return true;
    case SDL_TEXTINPUT: keys_.text(event.text.text, pending_); return true;
    case SDL_MOUSEBUTTONDOWN: return click(event.button);
    case SDL_USEREVENT: return true;  // another thread's news (SdlHost::wake)
    default: return false;
  }
}

void SdlEvents::keyDown(const SDL_KeyboardEvent& event, SdlWindow& window) {
  const SDL_Keysym& key = event.keysym;
  const auto shortcut = hostShortcut(key);
  if (!shortcut) {
    const auto named = namedKey(key.scancode);
    // The note is only a hint: the key still goes on to keys_ below.
    if (const auto note =
            named ? numLockNote(*named, (key.mod & KMOD_NUM) != 0, (key.mod & KMOD_SHIFT) != 0) : std::nullopt) {
      title_.note(std::string(*note), clock_.now());
      window.setTitle(title_.text());
    }
    keys_.keyDown(named, numLockOn(key.mod), pending_, event.repeat != 0);
    return;
  }
  // Holding a shortcut down acts once; otherwise Alt+Enter would flip the window back and forth.
  if (!event.repeat) {
    switch (*shortcut) {
      case Shortcut::Fullscreen: window.toggleFullscreen(); break;
      case Shortcut::Screenshot: capture_.screenshotKey(); break;
      case Shortcut::Animation: capture_.animationKey(); break;
      // Kept with its time, unlike undo and redo, because takeVideoPresses hands presses out by
      // the machine's time.
      case Shortcut::Video: videoPresses_.push_back(clock_.now()); break;
      case Shortcut::Undo: history_.push_back(-1); break;
      case Shortcut::Redo: history_.push_back(+1); break;
    }
  }
  keys_.keyDown(std::nullopt, false, pending_);
}

// Where in the screen the click fell, through the window's 4:3 frame; the
// mouse counts in the window's own units, as its size does.
bool SdlEvents::click(const SDL_MouseButtonEvent& event) {
  if (event.button != SDL_BUTTON_LEFT) return false;
  // Null if the window with this ID no longer exists.
  SDL_Window* window = SDL_GetWindowFromID(event.windowID);
  if (!window) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return clicks_.pointed(clock_.now(), frameIn(w, h), event.x, event.y);
}

// Presses counted are removed, so none is reported twice: with presses at 100, 200 and 300, t =
// 200 returns 2 and leaves 300.
int SdlEvents::takeVideoPresses(std::int64_t t) {
  const auto n = std::erase_if(videoPresses_, [t](std::int64_t at) { return at <= t; });
  return static_cast<int>(n);
}

}  // namespace brindell
