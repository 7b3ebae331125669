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

#include "platform/host.h"

namespace brindell {

class KeyQueue final : public KeySink {
 public:
  // spacing: the least time between the moments of two keys. A keyboard
  // sends its keys one at a time; keys a host is handed in one go (a page's
  // events that came together) are stamped that far apart, so the machine
  // takes them as typed, not all at once.
  explicit KeyQueue(std::int64_t spacing = 0) : spacing_(spacing) {}

  // The time stamped on the keys that come next.
  void setTime(std::int64_t t) { now_ = t; }
  void keyPressed(std::string_view key) override { keys_.push_back({stamp(), std::string(key), false}); }
  void keyRepeated(std::string_view key) override { keys_.push_back({stamp(), std::string(key), true}); }
  bool empty() const { return keys_.empty(); }
  // The moment of the oldest key not yet handed on.
  std::optional<std::int64_t> nextAt() const {
    return keys_.empty() ? std::nullopt : std::optional<std::int64_t>(keys_.front().at);
  }
  // Hands on the keys stamped at or before t, oldest first.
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
  std::int64_t spacing_;
  std::optional<std::int64_t> last_;  // the moment of the last key stamped
};

}  // namespace brindell
