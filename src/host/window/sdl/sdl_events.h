#pragma once
// The window system's events. Keys go through KeyInput into a queue,
// stamped with the host time they came in, for the machine to take at that
// moment; the window's own events (closed, exposed, moved to another
// display) and the host's shortcuts (Alt+Enter, the screenshot keys) are
// dealt with here and never reach the program. A keypad or arrow key that
// NUM LOCK being off makes useless brings a note to the title. A click on a
// menu line of the picture presses that line's key.
#include <cstdint>
#include <utility>
#include <vector>

#include "host/live/key_input.h"
#include "host/live/key_queue.h"
#include "host/live/presenter.h"
#include "machine/host.h"

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;

namespace brindell {

class HostClock;
class Screen;
class ScreenCapture;
class SdlWindow;
class TitleNotes;

class SdlEvents {
 public:
  SdlEvents(const HostClock& clock, ScreenCapture& capture, TitleNotes& title)
      : clock_(clock), capture_(capture), title_(title) {}

  // Takes every event waiting.
  void pump(SdlWindow& window);
  // Waits up to `millis` for an event, then takes it and every other one waiting.
  void wait(SdlWindow& window, int millis);

  // A sleep starts: nothing has woken it yet.
  void sleepStarts() { woken_ = false; }
  // Since then the machine has had something to hear of soon: a key, a
  // click, a window event, the sound device calling, an undo, a redo or a
  // video not yet taken (one that came just after the machine's last
  // meeting must not wait out the rest that follows).
  bool woken() const {
    return woken_ || !pending_.empty() || !clicks_.empty() || !history_.empty() || !videoPresses_.empty();
  }
  // The window was closed, or destroyed from outside.
  bool closing() const { return closing_; }
  // Hands on the keys that came by the machine's time t.
  void deliver(std::int64_t t, KeySink& keys) { pending_.deliver(t, keys); }
  // The screen about to be shown: the clicks since are read off it, each
  // as the key of the menu choice it fell on, at the moment it came.
  void shown(const Screen& screen) { clicks_.press(screen, pending_); }
  // Undo (-1) and redo (+1) asked for since the last call, oldest first.
  std::vector<int> takeHistorySteps() { return std::exchange(history_, {}); }
  // The video key's presses that came by the machine's time t, which a
  // clip starts from as a key pressed then would.
  int takeVideoPresses(std::int64_t t);

 private:
  // SDL's own look for events, at host time `now`.
  void takeAll(SdlWindow& window, std::int64_t now);
  // Whether the machine should hear of the event soon.
  bool handle(const SDL_Event& event, SdlWindow& window);
  void keyDown(const SDL_KeyboardEvent& event, SdlWindow& window);
  bool click(const SDL_MouseButtonEvent& event);

  const HostClock& clock_;
  ScreenCapture& capture_;
  TitleNotes& title_;
  KeyInput keys_;
  KeyQueue pending_;    // keys not yet handed to the machine
  PointedKeys clicks_;  // not yet read off the screen
  bool woken_ = false;
  bool closing_ = false;
  std::int64_t nextSdlLook_ = 0;
  std::vector<int> history_;
  std::vector<std::int64_t> videoPresses_;  // when each came
};

}  // namespace brindell
