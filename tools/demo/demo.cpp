// brindell-demo: the window host on its own. Draws with every screen
// operation, echoes each key as the program would see it, and plays a test
// tone, so the window, keyboard, sound, full screen and screenshot can be
// tried by hand.
#include <cstdio>
#include <exception>

#include "demo_scene.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "tone_host.h"

namespace {

using brindell::Machine;

constexpr std::int64_t kStepMicros = 40'000;

[[noreturn]] void endInTextMode(Machine& m) {
  m.screenText();
  m.print("Brindell demo: switched to text mode, so the window closed. Goodbye.");
  throw brindell::ProgramEnd{0};
}

void run(brindell::SdlHost& sdl, brindell::demo::ToneHost& host, Machine& m) {
  m.onError([&](int code) {
    host.errorLine("brindell-demo: machine error " + std::to_string(code));
    throw brindell::ProgramEnd{2};
  });
  m.print("Brindell demo: opening the window (close it to end).");
  m.screenGraphics();
  brindell::demo::Scene scene(m);
  scene.drawBackdrop();

  long polls = 0;
  std::int64_t nextStep = m.elapsed();
  std::int64_t secondStart = sdl.now();
  for (;;) {
    const std::string key = m.inkey();
    ++polls;
    if (!key.empty()) {
      scene.logKey(key);
      if (key == "t" || key == "T") host.toggleTone();
      if (key == "m" || key == "M") m.play("mb t150 l8 o3 c e g o4 c");
      if (key == "x" || key == "X") endInTextMode(m);
    }
    if (m.elapsed() >= nextStep) {
      scene.step();
      nextStep += kStepMicros;
    }
    // Counted against the real clock: with the pacing right this reads
    // close to 10,000 on any computer.
    if (const std::int64_t t = sdl.now(); t - secondStart >= 1'000'000) {
      scene.status(polls, host.toneOn(), host.soundOn() ? brindell::AudioPull::kRate : 0);
      polls = 0;
      secondStart = t;
    }
  }
}

}  // namespace

int main() {
  try {
    brindell::SdlHost sdl;
    brindell::demo::ToneHost host(sdl);
    Machine machine(host);
    run(sdl, host, machine);
  } catch (const brindell::ProgramEnd& end) { return end.status; } catch (const std::exception& e) {
    std::fprintf(stderr, "brindell-demo: %s\n", e.what());
    return 1;
  }
}
