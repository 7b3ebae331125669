// Any bytes as a replay script: read to its end or to the fault it names,
// with time only moving forward and within a virtual day.
#include <cstdint>
#include <string_view>

#include "session/script.h"

using namespace brindell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScriptReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  std::int64_t last = 0;
  ScriptEvent e;
  bool ended = false;
  while (reader.next(e)) {
    if (e.at < last || e.at > kLongestScriptMs * 1000 || ended) __builtin_trap();
    last = e.at;
    ended = e.kind == ScriptEvent::Kind::End;
    if (e.kind == ScriptEvent::Kind::Key && (e.value.empty() || e.value.size() > 2)) __builtin_trap();
  }
  if (reader.error() ? reader.error()->line < 1 || reader.error()->message.empty() : !ended) __builtin_trap();
  return 0;
}
