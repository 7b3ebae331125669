// Start-up, the stage sequence and the end.
#include "app/brindell.h"

#include <array>

#include "app/error_trap.h"
#include "assets/image_bank.h"
#include "audio/carol_player.h"
#include "decorate/decorate_stages.h"
#include "layout/layout_stage.h"
#include "machine/program_end.h"
#include "show/screens.h"
#include "show/show_stage.h"

namespace brindell {

namespace {

struct Stage {
  std::string_view name;
  void (*run)(Program&);
  std::string_view words;  // for a person
};

// The stages in their order; after the last one the sequence begins again.
// The name is what the stop line of an unexpected failure says.
constexpr std::array<Stage, 7> kStages = {{
    {"LayoutStage", LayoutStage, "the outline"},
    {"StandStage", StandStage, "the stand"},
    {"TopperStage", TopperStage, "the star or angel"},
    {"SteadyLightStage", SteadyLightStage, "the steady lights"},
    {"FlashingLightStage", FlashingLightStage, "the flashing lights"},
    {"OrnamentStage", OrnamentStage, "the ornaments"},
    {"ShowStage", ShowStage, "the show"},
}};

// The carols' queue-low threshold: a segment is queued as the third-last note starts.
constexpr int kCarolThreshold = 3;

}  // namespace

void installHandlers(Program& p) {
  Machine& m = p.machine;
  m.onError([&p](int code) { errorTrap(p, code); });
  m.onF1([&p] { soundToggle(p); });
  m.onPlay(kCarolThreshold, [&p] { carolRefill(p); });
}

void runBrindell(Program& p) {
  Machine& m = p.machine;
  State& s = p.state;
  installHandlers(p);
  s.loadingImageBank = 1;
  p.where = "loading BRINDELL.DAT";
  loadImageBank(m, s.ImageBank, p.dataFolder);
  s.loadingImageBank = 0;
  s.soundOff = 0;
  m.randomize(m.timer());
  m.screenGraphics();
  p.where = "TitleScreen";
  TitleScreen(p);
  m.setF1Trap(Trap::On);
  for (;;) {
    for (const Stage& stage : kStages) {
      p.where = stage.name;
      stage.run(p);
      if (s.StageResult != kQuit) continue;
      p.where = "ClosingScreen";
      ClosingScreen(p);
    }
  }
}

std::string_view whereInWords(std::string_view where) {
  for (const Stage& stage : kStages)
    if (stage.name == where) return stage.words;
  if (where == "TitleScreen") return "the title";
  if (where == "ClosingScreen") return "the end";
  return {};
}

int brindellMain(Machine& machine, const std::filesystem::path& dataFolder,
                 const std::function<void(const Program&)>& started) {
  try {
    Program program(machine);
    program.dataFolder = dataFolder;
    if (started) started(program);
    runBrindell(program);
  } catch (const ProgramEnd& end) { return end.status; }
  return 0;
}

}  // namespace brindell
