/*
 * Steps through the carol segments in a ring, one per queue-low event, with tuneIndex holding the
 * place.
 */
#include "audio/carol_player.h"

#include "audio/carols.h"

namespace brindell {

void playCarolSegment(Program& p, int n) {
  if (p.state.soundOff == 1 || n < 1 || n > static_cast<int>(kCarolSegments.size())) return;
  p.machine.play(kCarolSegments[static_cast<std::size_t>(n - 1)]);
}

void carolRefill(Program& p) {
  State& s = p.state;
  s.tuneIndex = static_cast<std::int16_t>(s.tuneIndex + 1);
  // After 21 comes 1 again; with the sound off the index still moves on.
  if (s.tuneIndex > static_cast<int>(kCarolSegments.size())) s.tuneIndex = 1;
  playCarolSegment(p, s.tuneIndex);
  p.machine.setPlayTrap(Trap::On);
}

}  // namespace brindell
