// Any string as a music string, in the background and in the foreground,
// with the queue, its limits and the queue-low event in play.
#include <cstdint>
#include <string_view>

#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "machine/speaker.h"

using namespace brindell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeadlessHost host;
  host.stopAfter(std::nullopt);
  Machine machine(host);
  int faults = 0;
  machine.onError([&](int code) {
    if (code != err::kIllegalCall) __builtin_trap();
    ++faults;
  });
  int lows = 0;
  machine.onPlay(3, [&] {
    ++lows;
    machine.setPlayTrap(Trap::On);
  });
  machine.setPlayTrap(Trap::On);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  machine.play("mb");
  machine.play(text);
  machine.play(text.substr(0, text.size() / 2));
  // Whatever was queued plays out; the queue's own check stops a push past it.
  while (!machine.speaker().idle()) machine.sleep(1);
  return 0;
}
