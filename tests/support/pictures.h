#pragma once
// Checks for the decorating stages: whether a bank picture shows at a place,
// pixel for pixel, and how the screen compares with an earlier copy of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"

namespace brindell::testing {

struct Size {
  int w, h;
};

inline Size pictureSize(const Rig& r, int image) {
  const auto& bank = r.program.state.ImageBank;
  return {bank[static_cast<std::size_t>(image)], bank[static_cast<std::size_t>(image) + 1]};
}

// Every pixel of the picture's rectangle at (x, y) has the picture's colour.
inline ::testing::AssertionResult showsPicture(const Rig& r, int x, int y, int image) {
  Screen alone;
  if (!alone.put(x, y, r.program.state.ImageBank, static_cast<std::size_t>(image), PutMode::Replace))
    return ::testing::AssertionFailure() << "picture " << image << " does not fit at " << x << "," << y;
  const Size s = pictureSize(r, image);
  for (int j = y; j < y + s.h; ++j)
    for (int i = x; i < x + s.w; ++i)
      if (r.pixel(i, j) != alone.pixel(i, j))
        return ::testing::AssertionFailure() << "picture " << image << " at " << x << "," << y << ": pixel " << i << ","
                                             << j << " is " << r.pixel(i, j) << " not " << int(alone.pixel(i, j));
  return ::testing::AssertionSuccess();
}

using Pixels = std::vector<std::uint8_t>;
inline Pixels snapshot(const Rig& r) {
  const auto px = r.machine.screen().pixels();
  return {px.begin(), px.end()};
}

// The screen inside (x1, y1)-(x2, y2) is as it was in the snapshot.
inline ::testing::AssertionResult unchangedIn(const Rig& r, const Pixels& before, int x1, int y1, int x2, int y2) {
  int differ = 0;
  std::string first;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (r.pixel(x, y) != before[static_cast<std::size_t>(y) * kScreenWidth + x] && differ++ == 0)
        first = std::to_string(x) + "," + std::to_string(y);
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels changed, the first at " << first;
}

// Keys for a placing run: keypad digits follow each other quickly; any other
// key waits for the click it may play, so that none is lost meanwhile.
inline void typeQuickly(Rig& r, std::string_view keys) {
  char previous = ' ';
  for (char k : keys) {
    const bool afterDigit = previous >= '0' && previous <= '9';
    r.host.pressAt(r.host.lastKeyTime() + (afterDigit ? 1'000 : 250'000), std::string(1, k));
    previous = k;
  }
}

// Keys for menus, each of which may click: every one waits for the last.
inline void typeSlowly(Rig& r, std::string_view keys) { r.host.type(keys, 250'000); }

inline std::string repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

}  // namespace brindell::testing
