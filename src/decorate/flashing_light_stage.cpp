// The flashing lights: placed like the steady lights, and each one recorded
// in FlashTable with a random period for the show.
#include "decorate/decorate_stages.h"
#include "decorate/lights.h"
#include "program/countdown.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

constexpr MenuLine kColourLines[] = {
    {"Y", ") Yellow"}, {"G", ") Green"}, {"C", ") Cyan"}, {"P", ") Purple"},
    {"B", ") Blue"},   {"R", ") Red"},   kFinishLine,
};
constexpr Menu kColourMenu = {"Please choose:", 7, 9, 5, kColourLines};

// P keeps the light and records it, while the table has room; a full table
// takes no more, without a sound.
void recordLight(Program& p, const Placement& run, const Cursor& c) {
  State& s = p.state;
  if (s.flashCount >= kFlashLights) return;
  keepPicture(p, run, c);
  const std::int16_t period = randomCountdown(p.machine);
  s.FlashTable[static_cast<std::size_t>(s.flashCount)] = {c.cursorX, c.cursorY, run.picture, period, period};
  ++s.flashCount;
  clickSound(p);
}

}  // namespace

void FlashingLightStage(Program& p) {
  p.state.flashCount = 0;  // each pass records its lights afresh
  runLightStage(
      p, {"  Flashing  Lights  ", kColourMenu, catalogue::kFlashingLights, catalogue::kFlashingLightSize, recordLight});
}

}  // namespace brindell
