#pragma once
// The benchmarks' show: a plain green tree with 256 lights of every colour
// on a grid over it, as the flashing-light stage records them.
#include "app/brindell.h"
#include "assets/catalogue.h"
#include "program/program.h"
#include "program/tree.h"
#include "show/screens.h"
#include "ui/frame.h"

namespace brindell::bench {

// The program as a run of it starts: its handlers, the picture bank, the
// random numbers seeded, the graphics screen and the title's speed count.
inline void startProgram(Program& p) {
  installHandlers(p);
  p.machine.bload("BRINDELL.DAT", p.state.ImageBank, 0);
  p.machine.randomize(p.machine.timer());
  p.machine.screenGraphics();
  calibrateDelay(p);
}

inline void decorateWith256Lights(Program& p) {
  State& s = p.state;
  drawStageFrame(p);
  for (int row = 0; row < kTreeRows; ++row) drawTreeRow(p, row, 1 + row * 185 / kLastTreeRow, colour::kGreen);
  s.flashCount = 0;
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 16; ++gx) {
      const auto image = catalogue::kFlashingLights[static_cast<std::size_t>(gx + gy) % 6].image;
      const auto period = static_cast<std::int16_t>(p.machine.rnd() * 50 + 1);
      FlashLight& l = s.FlashTable[static_cast<std::size_t>(s.flashCount++)];
      l = {static_cast<std::int16_t>(262 + gx * 22), static_cast<std::int16_t>(56 + gy * 15), image, period, period};
      p.machine.put(l.x, l.y, s.ImageBank, static_cast<std::size_t>(image), PutMode::Replace);
    }
}

}  // namespace brindell::bench
