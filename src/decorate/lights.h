#pragma once
// What the two light stages share: a colour menu, then a placing run with
// the chosen light, over and over until F or Q in the menu. Both keep the
// steady lights' limits, although a flashing light's block is smaller.
#include <span>
#include <string_view>

#include "assets/catalogue.h"
#include "decorate/placing_run.h"
#include "program/program.h"
#include "program/tree.h"
#include "ui/menu.h"

namespace brindell {

// A steady light's block may reach the tree area's border below and on the
// right; the flashing lights keep these limits.
inline constexpr int kLightLimitDown = kTreeBorder.y2 - (catalogue::kSteadyLightSize - 1);
inline constexpr int kLightLimitRight = kTreeBorder.x2 - (catalogue::kSteadyLightSize - 1);

struct LightStage {
  std::string_view stageName;
  const Menu& menu;  // the colour keys and the finish line
  std::span<const catalogue::Light> lights;
  int lightSize;
  void (*place)(Program& p, const Placement& run, const Cursor& c);
};

// Runs the stage from its entry: the cursor starts afresh, and each colour
// goes on from where the last one stopped.
void runLightStage(Program& p, const LightStage& stage);

}  // namespace brindell
