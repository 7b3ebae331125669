#pragma once
// Pitch and duration of the music notation. Durations are whole time units;
// one unit is 1.5 periods of the 1,193,180 / 2,048 Hz timer, that is 3072
// ticks of the 1,193,180 Hz clock, so every duration is a whole number of ticks.
#include <array>
#include <cstdint>

namespace brindell::music {

inline constexpr std::int64_t kTicksPerSecond = 1'193'180;
inline constexpr std::int64_t kTicksPerUnit = 3072;
inline constexpr int kTopOctave = 6;

enum class Articulation { Legato, Normal, Staccato };

// Equal temperament, c to b of the top octave (a = 7040 Hz).
inline constexpr std::array<int, 12> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588,
                                                     5920, 6272, 6645, 7040, 7459, 7902};

// Note 0 (c) … 11 (b) of octave 0 … 6, divided down from the top octave and
// rounded to the nearest hertz with halves going up.
constexpr int noteHz(int octave, int note) {
  const int shift = kTopOctave - octave;
  const int hz = kTopOctaveHz[static_cast<std::size_t>(note)];
  return shift == 0 ? hz : (hz + (1 << (shift - 1))) >> shift;
}

// A note or rest of length 1/length of a whole note at tempo quarter notes a
// minute; each dot adds half of what the one before added, fractions dropped.
constexpr int noteUnits(int tempo, int length, int dots) {
  int units = 96000 / (tempo * length);
  for (int add = units / 2; dots > 0 && add > 0; --dots, add /= 2) units += add;
  return units;
}

struct Parts {
  int sounding;
  int silent;  // 0: no silent entry follows
};

// How a note of the given units divides into sound and silence: normal
// sounds 7/8, staccato 3/4, legato all of it; the silence is the matching
// fraction with its remainder dropped.
constexpr Parts articulate(int units, Articulation articulation) {
  switch (articulation) {
    case Articulation::Legato: return {units, 0};
    case Articulation::Staccato: return {units * 3 / 4 > 0 ? units * 3 / 4 : 1, units / 4};
    case Articulation::Normal: break;
  }
  return {units * 7 / 8 > 0 ? units * 7 / 8 : 1, units / 8};
}

}  // namespace brindell::music
