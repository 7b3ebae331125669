// A keypad key held down in a placing run, in the real window: key repeat
// at a given rate moves a steady light over the needle texture for some
// seconds. Prints the CPU of the whole process while the key is held,
// whether every repeated press was handled, and how soon the key after the
// last one was.
// Needs a display; without one it runs itself under xvfb-run.
//
//   bench_held_key [--seconds N] [--rate PRESSES_PER_SECOND]
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench_util.h"
#include "decorate/placing_run.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/program_end.h"

namespace {

using namespace brindell;
using Clock = std::chrono::steady_clock;

// What SDL sends for a keypad key with NUM LOCK on: the key going down, then its text.
void pushKeypad(SDL_Scancode code, SDL_Keycode sym, const char* text, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = KMOD_NUM;
  SDL_PushEvent(&e);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strncpy(t.text.text, text, sizeof t.text.text - 1);
  SDL_PushEvent(&t);
}

void pushText(const char* text) {
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strncpy(t.text.text, text, sizeof t.text.text - 1);
  SDL_PushEvent(&t);
}

std::filesystem::path dataFile() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "BRINDELL.DAT";
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10, rate = 30;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--rate") == 0) rate = std::atof(argv[i + 1]);
  }
  bench::needDisplay(argc, argv);

  try {
    SdlHost host;
    Machine m(host);
    Program p(m);
    m.bload(dataFile().string(), p.state.ImageBank, 0);
    m.screenGraphics();
    m.put(251, 42, p.state.ImageBank, catalogue::kTexture, PutMode::Replace);
    p.state.topRow = 0;
    Cursor c = startCursor(p.state);
    showInstructions(p, c);
    const Placement lights = {12, 12, catalogue::kSteadyLights[0].image, 289, 617, placePlain};

    // The key goes right for a hundred presses, then left, and so on, so
    // that it never meets a limit and every press moves the light.
    const int presses = static_cast<int>(seconds * rate);
    int expectedX = c.cursorX;
    for (int i = 0; i < presses; ++i) expectedX += (i / 100) % 2 == 0 ? 1 : -1;

    std::atomic<double> cpuHeld{0}, wallHeld{0};
    std::atomic<Clock::rep> lastPush{0};
    std::thread keyboard([&] {
      std::this_thread::sleep_for(std::chrono::seconds(1));  // the window is up and shown
      const double cpu0 = bench::processCpuSeconds();
      const auto t0 = Clock::now();
      for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(static_cast<long>(i * 1e6 / rate)));
        if ((i / 100) % 2 == 0) pushKeypad(SDL_SCANCODE_KP_6, SDLK_KP_6, "6", i % 100 != 0);
        else pushKeypad(SDL_SCANCODE_KP_4, SDLK_KP_4, "4", i % 100 != 0);
      }
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(static_cast<long>(presses * 1e6 / rate)));
      cpuHeld = bench::processCpuSeconds() - cpu0;
      wallHeld = std::chrono::duration<double>(Clock::now() - t0).count();
      lastPush = Clock::now().time_since_epoch().count();
      pushText("f");
    });
    placingRun(p, lights, c);
    const double lag =
        std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch() - Clock::duration(lastPush.load()))
            .count();
    keyboard.join();

    const double cpuPercent = cpuHeld / wallHeld * 100.0;
    std::printf("window host, a keypad key held in a placing run (%.0f s at %.0f presses a second):\n", wallHeld.load(),
                rate);
    std::printf("  CPU of the process        %6.2f %% of one core\n", cpuPercent);
    std::printf("  presses handled           %s   (the light ended at x = %d, %d expected)\n",
                c.cursorX == expectedX ? "all" : "NOT ALL", c.cursorX, expectedX);
    std::printf("  the last key handled      %6.1f ms after it came   (aim < 17 ms, a frame)\n", lag);
    const bool met = c.cursorX == expectedX && lag < 1000.0 / 60;
    if (!met) std::printf("  MISSED an aim\n");
    return met ? 0 : 1;
  } catch (const ProgramEnd& end) {
    std::printf("bench_held_key: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
