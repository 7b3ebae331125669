#pragma once
// A fresh program on the headless host, with the real picture bank, for
// scenario tests: type keys, run a stage, then look at pixels, text and State.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/brindell.h"
#include "host/headless/headless_host.h"
#include "machine/keys.h"
#include "support/temp_folder.h"

namespace brindell::testing {

namespace fs = std::filesystem;

inline const fs::path kDataFile = fs::path(BRINDELL_BINARY_DIR) / "BRINDELL.DAT";

struct Rig {
  fs::path dir = freshFolder();
  HeadlessHost host;
  Machine machine{host, dir};
  Program program{machine};

  // withBank: the program's pictures, loaded the way start-up loads them.
  explicit Rig(bool withBank = true) {
    installHandlers(program);
    if (withBank) machine.bload(kDataFile.string(), program.state.ImageBank, 0);
    machine.screenGraphics();
    host.stopAfter(2'000'000);  // a stage left waiting for keys ends the run
    host.recordMusic(true);
  }
  ~Rig() { fs::remove_all(dir); }

  State& state() { return program.state; }
  int pixel(int x, int y) const { return machine.screen().pixel(x, y); }
  void type(std::string_view keys) { host.type(keys); }
  void press(const std::string& key) { host.pressAt(host.lastKeyTime() + 100'000, key); }

  // Runs a stage until it returns or runs out of keys.
  template <typename Stage>
  bool run(Stage stage) {
    try {
      stage(program);
      return true;
    } catch (const RunStopped&) { return false; }
  }

  std::string text(int row, int column, int length) const { return readText(machine.screen(), row, column, length); }
  // The colour of a cell's text (its first lit pixel), 0 for a blank cell.
  int textColour(int row, int column) const {
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        if (int c = pixel((column - 1) * 8 + x, (row - 1) * 14 + y)) return c;
    return 0;
  }
  int clicks() const {
    int n = 0;
    for (const auto& p : host.played()) n += p.music == "mfl24o2 c o3c";
    return n;
  }
};

}  // namespace brindell::testing
