// Any bytes as a layout file, loaded through the load dialog as a user
// would: L's prompt, the name, Enter. Either the outline holds the file's
// rows, or it is as it was; nothing else in State changes, and the dialog
// closes on X.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "layout/layout_files.h"

namespace fs = std::filesystem;
using namespace brindell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = fs::temp_directory_path() / ("brindell-fuzz-layout-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "TREE1.TRE", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  HeadlessHost host;
  host.stopAfter(60'000'000);
  Machine machine(host, dir);
  machine.pinFreeSpace(1'000'000);
  Program p(machine);
  installHandlers(p);
  machine.screenGraphics();
  for (std::size_t r = 0; r < p.state.TreeLayout.size(); ++r) p.state.TreeLayout[r] = static_cast<std::int16_t>(-1 - r);
  const State before = p.state;
  // The load; then a key for a failure's message (or one that only redraws); then X.
  host.type("ltree1\rkx");
  try {
    loadLayoutDialog(p);
  } catch (const RunStopped&) {
    __builtin_trap();  // the dialog did not close on X
  }
  if (p.state.errorExpected != 0) __builtin_trap();
  State rest = p.state;
  rest.TreeLayout = before.TreeLayout;
  rest.errorExpected = before.errorExpected;
  if (std::memcmp(&rest, &before, sizeof rest) != 0) __builtin_trap();  // only the outline may change

  // A loaded outline holds the file's bytes from row 0; anything else leaves it whole.
  const bool changed = p.state.TreeLayout != before.TreeLayout;
  if (changed) {
    if (size < 7) __builtin_trap();
    const std::size_t length = std::min<std::size_t>(data[5] | (data[6] << 8), 518);
    if (size < 7 + length) __builtin_trap();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.state.TreeLayout.data());
    if (std::memcmp(bytes, data + 7, length) != 0) __builtin_trap();
  }
  return 0;
}
