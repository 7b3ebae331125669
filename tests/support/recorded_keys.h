#pragma once
// A key sink that keeps what it was handed, repeats marked with a leading "+".
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"

namespace brindell::testing {

struct RecordedKeys : KeySink {
  std::vector<std::string> got;
  void keyPressed(std::string_view key) override { got.emplace_back(key); }
  void keyRepeated(std::string_view key) override { got.push_back("+" + std::string(key)); }
};

}  // namespace brindell::testing
