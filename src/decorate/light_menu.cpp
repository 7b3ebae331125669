/*
 * Turns a menu key into a picture index by searching the caller's table of lights.
 */
#include "decorate/light_menu.h"

#include <algorithm>

#include "ui/frame.h"
#include "ui/sounds.h"

namespace brindell {

catalogue::Index chooseLight(Program& p, std::string_view stageName, const Menu& menu,
                             std::span<const catalogue::Light> lights) {
  State& s = p.state;
  s.StageResult = kStay;
  clearLeftPanel(p);
  printStageName(p, 5, stageName);
  printMenu(p, menu);

  const std::string key = readChoice(p, menu);
  const auto light = std::find_if(lights.begin(), lights.end(), [&](const catalogue::Light& l) { return l.key == key; });
  // endsStage must run before the lookup result counts, as it sets StageResult for F or Q; a key
  // missing from the table also gives 0.
  const catalogue::Index lightImage = !endsStage(s, key) && light != lights.end() ? light->image : 0;
  clickSound(p);
  return lightImage;
}

}  // namespace brindell
