#pragma once
// A trappable event (the F1 key, the music queue running low). Signals and
// handlers both happen on the program's thread: handlers at the start of a
// machine call; the audio thread only reports, and the machine signals.
#include <atomic>
#include <functional>
#include <utility>

namespace brindell {

enum class Trap { Off, On, Held };

class Event {
 public:
  void install(std::function<void()> handler) { handler_ = std::move(handler); }

  void setTrap(Trap trap) {
    if (trap == Trap::Off) pending_ = false;  // off forgets a remembered event
    trap_ = trap;
  }
  Trap trap() const { return trap_; }

  // Off: not signalled at all. On or held: remembered until serviced.
  void signal() {
    if (trap_ != Trap::Off) pending_ = true;
  }
  bool due() const { return pending_ && trap_ == Trap::On && handler_; }

  // Runs the handler if the event is due. The trap is held while it runs, so
  // it is not re-entered for its own event; the handler switches it on again.
  bool service() {
    if (!due()) return false;
    pending_ = false;
    trap_ = Trap::Held;
    handler_();
    return true;
  }

 private:
  std::function<void()> handler_;
  std::atomic<Trap> trap_{Trap::Off};
  std::atomic<bool> pending_{false};
};

}  // namespace brindell
