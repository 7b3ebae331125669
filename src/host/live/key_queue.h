#pragma once
// Keys from the window system, each stamped with the host time it came in,
// handed to the machine once the machine's clock has reached that time. A
// machine that rested and is making up the time so sees every key at the
// moment it was pressed, not at the moment it woke.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "machine/host.h"

namespace brindell {

class KeyQueue final : public KeySink {
 public:
  // oneAMeeting: at most one key is handed on at each meeting with the
  // machine, as a keyboard sends its keys one at a time. Keys a host is
  // handed in one go (a page's events that came together, or came while the
  // machine ran ahead of the host's clock) then reach the program as typed,
  // not all at once.
  explicit KeyQueue(bool oneAMeeting = false) : oneAMeeting_(oneAMeeting) {}

  // The time stamped on the keys that come next.
  void setTime(std::int64_t t) { now_ = t; }
  void keyPressed(std::string_view key) override { keys_.push_back({stamp(), std::string(key), false}); }
  void keyRepeated(std::string_view key) override { keys_.push_back({stamp(), std::string(key), true}); }
  bool empty() const { return keys_.empty(); }
  // The moment of the oldest key not yet handed on.
  std::optional<std::int64_t> nextAt() const {
    return keys_.empty() ? std::nullopt : std::optional<std::int64_t>(keys_.front().at);
  }
  // Hands on the keys stamped at or before t, oldest first (or the oldest
  // of them alone).
  void deliver(std::int64_t t, KeySink& sink);

 private:
  struct Stamped {
    std::int64_t at;
    std::string key;
    bool repeat;
  };
  std::int64_t stamp();

  std::deque<Stamped> keys_;
  std::int64_t now_ = 0;
  bool oneAMeeting_;
};

}  // namespace brindell
