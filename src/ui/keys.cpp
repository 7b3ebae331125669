#include "ui/keys.h"

#include "platform/keys.h"

namespace brindell {

std::string readKey(Program& p) {
  for (;;) {
    std::string key = upperCase(p.machine.inkey());
    if (!key.empty()) return key;
  }
}

}  // namespace brindell
