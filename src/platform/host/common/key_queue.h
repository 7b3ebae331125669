#pragma once
// Keys from the window system, each stamped with the host time it came in,
// handed to the machine once the machine's clock has reached that time. A
// machine that rested and is making up the time so sees every key at the
// moment it was pressed, not at the moment it woke.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace brindell {

class KeyQueue final : public KeySink {
 public:
  // The time stamped on the keys that come next.
  void setTime(std::int64_t t) { now_ = t; }
  void keyPressed(std::string_view key) override { keys_.push_back({now_, std::string(key), false}); }
  void keyRepeated(std::string_view key) override { keys_.push_back({now_, std::string(key), true}); }
  bool empty() const { return keys_.empty(); }
  // Hands on the keys stamped at or before t, oldest first.
  void deliver(std::int64_t t, KeySink& sink);

 private:
  struct Stamped {
    std::int64_t at;
    std::string key;
    bool repeat;
  };
  std::deque<Stamped> keys_;
  std::int64_t now_ = 0;
};

}  // namespace brindell
