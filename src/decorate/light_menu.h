#pragma once
// What the two light stages share: their colour menu, and the limits their
// cursor moves within (the flashing lights keep the steady lights' limits
// although their block is smaller).
#include <span>
#include <string_view>

#include "assets/catalogue.h"
#include "program/program.h"
#include "ui/menu.h"

namespace brindell {

inline constexpr int kLightLimitDown = 289;
inline constexpr int kLightLimitRight = 617;

// Shows the stage name and the colour menu and waits for a choice, with one
// click. Returns the chosen light's picture, or 0 after F or Q, which leave
// StageResult at 1 or 2.
catalogue::Index chooseLight(Program& p, std::string_view stageName, const Menu& menu,
                             std::span<const catalogue::Light> lights);

}  // namespace brindell
