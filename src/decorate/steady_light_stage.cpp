// The steady lights: a colour from the menu, then a placing run with it,
// until F or Q in the menu. The lights live only on the screen.
#include "decorate/decorate_stages.h"
#include "decorate/lights.h"

namespace brindell {

namespace {

constexpr MenuLine kColourLines[] = {
    {"A/B", ") Dark/light cyan"},
    {"C/D", ") Dark/light blue"},
    {"G/H", ") Dark/light green"},
    {"I/J", ") Dark/light red"},
    {"K/L", ") Dark/light purple"},
    {"M/N", ") Dark/light grey"},
    kFinishLine,
};
constexpr Menu kColourMenu = {"Please choose:", 7, 9, 5, kColourLines};

}  // namespace

void SteadyLightStage(Program& p) {
  runLightStage(
      p, {"Non-Flashing  Lights", kColourMenu, catalogue::kSteadyLights, catalogue::kSteadyLightSize, placePlain});
}

}  // namespace brindell
