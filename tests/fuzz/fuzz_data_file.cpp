// Any bytes as BRINDELL.DAT, loaded the way start-up loads it: either the
// program's missing-file message and status 1, or a bank whose pictures are
// put on the screen. The program trusts a whole bank, so a picture whose
// record does not fit the screen is reported as the error it is (5).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/brindell.h"
#include "assets/catalogue.h"
#include "assets/image_bank.h"
#include "host/headless/headless_host.h"
#include "machine/program_end.h"

namespace fs = std::filesystem;
using namespace brindell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = fs::temp_directory_path() / ("brindell-fuzz-data-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "BRINDELL.DAT", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  HeadlessHost host;
  host.stopAfter(0);  // nothing here waits for a key but an error report
  Machine machine(host, dir);
  Program p(machine);
  installHandlers(p);
  try {
    p.state.loadingImageBank = 1;
    loadImageBank(machine, p.state.ImageBank);
    p.state.loadingImageBank = 0;
    machine.screenGraphics();
    for (const catalogue::Picture& picture : catalogue::kPictures)
      machine.put(0, 0, p.state.ImageBank, static_cast<std::size_t>(picture.index), PutMode::Replace);
  } catch (const ProgramEnd& end) {
    // The only way out: the missing-file message. A put off the screen would
    // have waited for a key and found none.
    if (end.status != 1 || p.state.loadingImageBank != 1) __builtin_trap();
  } catch (const RunStopped&) {
    // The error report waits for a key that never comes.
    if (host.errorText().rfind("UNERROR  5 \n", 0) != 0) __builtin_trap();
  }
  return 0;
}
