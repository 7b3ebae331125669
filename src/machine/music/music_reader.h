#pragma once
// Reads a music string one command at a time, changing the player's
// settings at once and handing back the queue entries of each note, so the
// caller can queue them, wait for room or switch modes in between.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "machine/music/music_timing.h"

namespace brindell::music {

enum class Mode { Foreground, Background };

// The player's settings; they carry over from one string to the next.
struct PlayerSettings {
  Mode mode = Mode::Foreground;
  int tempo = 120;
  int length = 4;
  int octave = 4;
  Articulation articulation = Articulation::Normal;
};

// One queue entry: a sounding part (hz > 0), the silent part after it, or a
// rest. Sounding parts and rests are counted as notes; silent parts are not.
struct Entry {
  int units;
  int hz;  // 0: silence
  bool counted;
  friend bool operator==(const Entry&, const Entry&) = default;
};

class MusicReader {
 public:
  enum class Step {
    Note,  // entries() holds the note's one or two entries
    Mode,  // an "mf" or "mb" was read; the settings hold the new mode
    End,   // the string has been read
    Fault  // an invalid command or number at position(); nothing after it is read
  };

  MusicReader(std::string_view text, PlayerSettings& settings) : text_(text), settings_(settings) {}

  Step next();
  std::span<const Entry> entries() const { return {entries_.data(), count_}; }
  // Where the command just read starts (on a fault, the faulty command).
  std::size_t position() const { return start_; }

 private:
  bool readNumber(int& value, bool& present);
  int readDots();
  Step note(int octave, int note, int length, int dots);
  Step rest(int length, int dots);
  Step fault();

  std::string_view text_;
  PlayerSettings& settings_;
  std::size_t at_ = 0;
  std::size_t start_ = 0;
  std::array<Entry, 2> entries_{};
  std::size_t count_ = 0;
  bool failed_ = false;
};

}  // namespace brindell::music
