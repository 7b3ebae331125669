#pragma once
// A flashing light's random count, drawn when it is placed (its period) and
// each time it comes on again in the show: the whole part of r x 50, plus 1.
#include <cstdint>

#include "machine/machine.h"

namespace brindell {

inline constexpr int kLongestCountdown = 50;

inline std::int16_t randomCountdown(Machine& m) {
  return static_cast<std::int16_t>(static_cast<int>(m.rnd() * kLongestCountdown) + 1);
}

}  // namespace brindell
