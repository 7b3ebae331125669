#pragma once
// What a window's title says: the program's name, then what the user should
// know: that the sound is off, and for a few seconds a note such as where a
// screenshot went, or else, for as long as it lasts, what is under way
// (an animation or a video being saved).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace brindell {

class TitleNotes {
 public:
  static constexpr std::int64_t kNoteMicros = 4'000'000;
  // What can be under way, each at once with the other.
  enum class Work { Animation, Video };

  explicit TitleNotes(std::string name) : name_(std::move(name)) {}

  void soundOff(bool off) { soundOff_ = off; }
  // A note from host time t, for kNoteMicros; it replaces the one before.
  void note(std::string text, std::int64_t t);
  // What is under way, shown while no note is; "" when nothing is.
  void lasting(std::string text, Work work = Work::Animation) {
    lasting_[static_cast<std::size_t>(work)] = std::move(text);
  }
  // Takes back a note whose time is up at t; true when the title changed.
  bool update(std::int64_t t);
  // When update will next change the title, for a host that sleeps.
  std::optional<std::int64_t> changeAt() const { return noteEnds_; }
  std::string text() const;

 private:
  std::string name_;
  bool soundOff_ = false;
  std::string note_;
  std::array<std::string, 2> lasting_;
  std::optional<std::int64_t> noteEnds_;
};

}  // namespace brindell
