#pragma once
// The window system's events. Keys go through KeyInput into a queue,
// stamped with the host time they came in, for the machine to take at that
// moment; the window's own events (closed, exposed, moved to another
// display) and the host's shortcuts (Alt+Enter, the screenshot keys) are
// dealt with here and never reach the program. A keypad or arrow key that
// NUM LOCK being off makes useless brings a note to the title.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/host/common/key_input.h"
#include "platform/host/common/key_queue.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace brindell {

class HostClock;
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
  // window event, the sound device calling.
  bool woken() const { return woken_ || !pending_.empty(); }
  // The window was closed, or destroyed from outside.
  bool closing() const { return closing_; }
  // Hands on the keys that came by the machine's time t.
  void deliver(std::int64_t t, KeySink& keys) { pending_.deliver(t, keys); }
  // Undo (-1) and redo (+1) asked for since the last call, oldest first.
  std::vector<int> takeHistorySteps() { return std::exchange(history_, {}); }

 private:
  // SDL's own look for events, at host time `now`.
  void takeAll(SdlWindow& window, std::int64_t now);
  // Whether the machine should hear of the event soon.
  bool handle(const SDL_Event& event, SdlWindow& window);
  void keyDown(const SDL_KeyboardEvent& event, SdlWindow& window);

  const HostClock& clock_;
  ScreenCapture& capture_;
  TitleNotes& title_;
  KeyInput keys_;
  KeyQueue pending_;  // keys not yet handed to the machine
  bool woken_ = false;
  bool closing_ = false;
  std::int64_t nextSdlLook_ = 0;
  std::vector<int> history_;
};

}  // namespace brindell
