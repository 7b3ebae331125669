#pragma once
// A fresh program on the headless host set up for the show: lights recorded
// and drawn as the flashing-light stage leaves them, and what to look at.
#include <string>
#include <vector>

#include "assets/catalogue.h"
#include "support/rig.h"

namespace brindell::testing {

inline constexpr std::int64_t kMs = 1000;
inline constexpr std::int64_t kSecond = 1'000'000;
inline constexpr std::string_view kCarolStart = "mbo0c64o1c64o2c64";
inline constexpr std::int16_t kYellow = catalogue::kFlashingLights[0].image;

struct ShowRig : Rig {
  // Records a light and draws it lit, as the flashing-light stage leaves it.
  void addLight(int x, int y, std::int16_t countdown, std::int16_t period, std::int16_t image = kYellow) {
    State& s = state();
    s.FlashTable[static_cast<std::size_t>(s.flashCount++)] = {static_cast<std::int16_t>(x),
                                                              static_cast<std::int16_t>(y), image, countdown, period};
    machine.put(x, y, s.ImageBank, static_cast<std::size_t>(image), PutMode::Replace);
  }
  // Whether the 9 x 9 block at (x, y) is exactly the picture.
  bool shows(int x, int y, std::size_t image) const {
    Screen alone;
    alone.put(x, y, program.state.ImageBank, image, PutMode::Replace);
    for (int dy = 0; dy < catalogue::kFlashingLightSize; ++dy)
      for (int dx = 0; dx < catalogue::kFlashingLightSize; ++dx)
        if (pixel(x + dx, y + dy) != alone.pixel(x + dx, y + dy)) return false;
    return true;
  }
  bool lit(const FlashLight& l) const { return shows(l.x, l.y, static_cast<std::size_t>(l.image)); }
  bool unlit(const FlashLight& l) const { return shows(l.x, l.y, catalogue::kUnlitLight); }
  // Every millisecond up to `until`, calls look(t).
  template <typename Look>
  void everyMs(std::int64_t until, Look look) {
    for (std::int64_t t = kMs; t <= until; t += kMs) host.at(t, [look, t] { look(t); });
  }
  std::vector<std::string> playedMusic() const {
    std::vector<std::string> out;
    for (const auto& p : host.played()) out.push_back(p.music);
    return out;
  }
};

}  // namespace brindell::testing
