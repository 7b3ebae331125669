#pragma once
#include <cstdint>

namespace brindell {

// a / b to the nearest whole number, an exact half going to the even
// neighbour (so 341 / 2 gives 170 and 343 / 2 gives 172); b > 0.
constexpr std::int32_t roundHalfEven(std::int32_t a, std::int32_t b) {
  std::int32_t q = a / b;
  std::int32_t r = a % b;
  if (r < 0) {  // floor division, so that 0 <= r < b
    --q;
    r += b;
  }
  if (2 * r > b || (2 * r == b && q % 2 != 0)) ++q;
  return q;
}

static_assert(roundHalfEven(341, 2) == 170 && roundHalfEven(343, 2) == 172 && roundHalfEven(345, 2) == 172);
static_assert(roundHalfEven(-3, 2) == -2 && roundHalfEven(7, 3) == 2 && roundHalfEven(10'000, 512) == 20);

}  // namespace brindell
