#include "decorate/lights.h"

#include <algorithm>

#include "ui/frame.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

// Shows the stage name and the colour menu and waits for a choice, with one
// click. Returns the chosen light's picture, or 0 after F or Q, which leave
// StageResult at 1 or 2.
catalogue::Index chooseLight(Program& p, const LightStage& stage) {
  State& s = p.state;
  s.StageResult = kStay;
  clearLeftPanel(p);
  printStageName(p, 5, stage.stageName);
  printMenu(p, stage.menu);
  const std::string key = readChoice(p, stage.menu);
  const auto& lights = stage.lights;
  const auto light =
      std::find_if(lights.begin(), lights.end(), [&](const catalogue::Light& l) { return l.key == key; });
  const catalogue::Index lightImage = !endsStage(s, key) && light != lights.end() ? light->image : catalogue::Index{0};
  clickSound(p);
  return lightImage;
}

}  // namespace

void runLightStage(Program& p, const LightStage& stage) {
  Cursor c = startCursor(p.state);
  const int span = stage.lightSize - 1;
  for (;;) {
    const catalogue::Index lightImage = chooseLight(p, stage);
    if (p.state.StageResult != kStay) return;
    showInstructions(p, c);
    placingRun(p, {span, span, lightImage, kLightLimitDown, kLightLimitRight, stage.place}, c);
  }
}

}  // namespace brindell
