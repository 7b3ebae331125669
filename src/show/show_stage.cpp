// The show: the recorded flashing lights switch off and on, paced by key
// polls, while the carol refill keeps the background music going.
#include "show/show_stage.h"

#include <cstdint>
#include <string>

#include "assets/catalogue.h"
#include "machine/keys.h"
#include "program/countdown.h"
#include "program/rounding.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/sounds.h"

namespace brindell {

namespace {

constexpr MenuLine kOptionLines[] = {
    {"<", ") Decrease delay"}, {">", ") Increase delay"}, {"M", ") Turn music off"},
    {"S", ") Start over"},     {"Q", ") Quit"},
};
constexpr Menu kOptionsMenu = {"Options:", 7, 9, 5, kOptionLines};

// Three very short notes: as the first starts the queue runs low, and the
// refill queues the next carol segment.
constexpr std::string_view kCarolStart = "mbo0c64o1c64o2c64";
// One foreground note: it sounds only after every queued carol note.
constexpr std::string_view kMusicPause = "mfc64mb";
constexpr std::int32_t kFirstDelay = 512;

// The delay keys change the number of key polls after each light: "<"
// halves it (a faster show) by doubling showDelay, ">" doubles it.
enum class Command { FewerPolls, MorePolls, Music, StartOver, Quit };

struct KeyCommand {
  std::string_view key;
  Command command;
};
// "," and "." are "<" and ">" without Shift.
constexpr KeyCommand kKeys[] = {
    {"<", Command::FewerPolls}, {",", Command::FewerPolls}, {">", Command::MorePolls}, {".", Command::MorePolls},
    {"Q", Command::Quit},       {"S", Command::StartOver},  {"M", Command::Music},
};

struct Show {
  bool animating = false;  // the delay keys work only while lights flash
  // Not a delay but its divisor: the key polls after each light are
  // loopsPerSecond / showDelay. Wide, as loopsPerSecond is.
  std::int32_t showDelay = kFirstDelay;
};

void drawShowScreen(Program& p) {
  clearLeftPanel(p);
  setSoundOff(p, 0);
  printStageName(p, 5, "Isn't it beautiful?");
  printMenu(p, kOptionsMenu);
}

// M: with the music going off the event is held, so the segment that plays
// ends and its refill waits; the foreground note makes the show wait with it.
// With the music back on, a refill held meanwhile queues the next segment.
void toggleMusic(Program& p) {
  State& s = p.state;
  setSoundOff(p, 1 - s.soundOff);
  if (s.soundOff == 1) {
    p.machine.setPlayTrap(Trap::Held);
    p.machine.play(kMusicPause);
  } else {
    p.machine.setPlayTrap(Trap::On);
  }
}

// Reads at most one key and acts on it; true once S or Q has ended the show.
bool pollKey(Program& p, Show& show) {
  const std::string key = upperCase(p.machine.inkey());
  for (const KeyCommand& k : kKeys) {
    if (k.key != key) continue;
    switch (k.command) {
      case Command::FewerPolls:
        if (show.animating && 2 * std::int64_t{show.showDelay} < p.state.loopsPerSecond) show.showDelay *= 2;
        return false;
      case Command::MorePolls:
        if (show.animating && show.showDelay / 2 > 1) show.showDelay /= 2;
        return false;
      case Command::Quit: p.state.StageResult = kQuit; return true;
      case Command::StartOver: p.state.StageResult = kFinished; return true;
      case Command::Music: toggleMusic(p); return false;
    }
  }
  return false;
}

// Off when the countdown reaches a quarter of the period, on again at 0. Both
// put in replace mode, so a light shows over whatever was drawn on it since.
void stepLight(Program& p, FlashLight& light) {
  Machine& m = p.machine;
  --light.countdown;
  if (light.countdown == light.period / 4)
    m.put(light.x, light.y, p.state.ImageBank, catalogue::kUnlitLight, PutMode::Replace);
  if (light.countdown == 0) {
    m.put(light.x, light.y, p.state.ImageBank, static_cast<std::size_t>(light.image), PutMode::Replace);
    light.countdown = randomCountdown(m);
  }
}

void animate(Program& p, Show& show) {
  State& s = p.state;
  for (;;) {
    for (int i = 0; i < s.flashCount; ++i) {
      stepLight(p, s.FlashTable[static_cast<std::size_t>(i)]);
      const std::int32_t n = roundHalfEven(s.loopsPerSecond, show.showDelay);
      for (std::int32_t poll = 0; poll <= n; ++poll)
        if (pollKey(p, show)) return;
    }
  }
}

}  // namespace

void ShowStage(Program& p) {
  Machine& m = p.machine;
  drawShowScreen(p);
  m.setPlayTrap(Trap::Off);
  m.setPlayTrap(Trap::On);
  m.play(kCarolStart);
  Show show;
  if (p.state.flashCount == 0) {
    while (!pollKey(p, show)) {}
  } else {
    show.animating = true;
    animate(p, show);
  }
  m.setPlayTrap(Trap::Off);
}

}  // namespace brindell
