// Key latency of the window host: from a key press sent to the X server
// (XTest, as a keyboard would) to the key coming out of the machine's
// buffer, while the program only waits for keys. Needs a display; without
// one it runs itself under xvfb-run.
//
//   bench_key_latency [--presses N]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "host/window/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace {

using namespace brindell;

// Presses "a" now and then on its own X connection, noting the host time
// just before each press goes out.
class Presser {
 public:
  Presser(SdlHost& host, int presses) : host_(host), presses_(presses) {}
  bool start() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
    const ::Screen* screen = DefaultScreenOfDisplay(display_);
    // The window opens in the middle; with no window manager the focus follows the pointer.
    XTestFakeMotionEvent(display_, -1, WidthOfScreen(screen) / 2, HeightOfScreen(screen) / 2, CurrentTime);
    XFlush(display_);
    thread_ = std::thread([this] { run(); });
    return true;
  }
  ~Presser() {
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }
  std::vector<std::int64_t> sent;  // host times, each written before `count` passes it
  std::atomic<int> count{0};

 private:
  void run() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(300, 900);  // ms: the machine rests in between
    const KeyCode code = XKeysymToKeycode(display_, XK_a);
    sent.resize(static_cast<std::size_t>(presses_));
    for (int i = 0; i < presses_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
      sent[static_cast<std::size_t>(i)] = host_.now();
      XTestFakeKeyEvent(display_, code, True, CurrentTime);
      XFlush(display_);
      count = i + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      XFlush(display_);
    }
  }

  SdlHost& host_;
  int presses_;
  ::Display* display_ = nullptr;
  std::thread thread_;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = static_cast<int>(bench::numberFlag(argc, argv, "--presses", 30));
  bench::needDisplay(argc, argv);
  try {
    SdlHost host;
    Machine m(host);
    m.screenGraphics();
    const std::int64_t settle = host.now() + 1'000'000;
    while (host.now() < settle) m.inkey();  // the window is up and shown
    Presser presser(host, presses);
    if (!presser.start()) {
      std::printf("bench_key_latency: skipped: no X display with XTest\n");
      return 0;
    }
    std::vector<double> latencies;
    const std::int64_t giveUp = host.now() + static_cast<std::int64_t>(presses) * 2'000'000;
    while (static_cast<int>(latencies.size()) < presses && host.now() < giveUp) {
      const std::string key = m.inkey();
      if (key.empty()) continue;
      const std::int64_t got = host.now();
      const int n = presser.count;  // the press this key came from has been sent
      const std::int64_t sent = presser.sent[static_cast<std::size_t>(std::max(n, 1) - 1)];
      if (key == "a") latencies.push_back(static_cast<double>(got - sent) / 1000.0);
    }
    if (latencies.empty()) {
      std::printf("bench_key_latency: no key arrived (no keyboard focus?)\n");
      return 1;
    }
    std::printf("key latency, X server to the machine's key buffer, %zu presses while waiting:\n", latencies.size());
    std::printf("  median %6.2f ms   90th percentile %6.2f ms   worst %6.2f ms\n", percentile(latencies, 0.5),
                percentile(latencies, 0.9), percentile(latencies, 1.0));
    return 0;
  } catch (const ProgramEnd& end) {
    std::printf("bench_key_latency: the host ended the run (status %d)\n", end.status);
    return end.status == 0 ? 1 : end.status;
  }
}
