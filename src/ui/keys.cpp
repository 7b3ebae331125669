/*
 * Waits for a key and upper-cases it, so callers compare capitals.
 */
#include "ui/keys.h"

#include "machine/keys.h"

namespace brindell {

std::string readKey(Program& p) { return upperCase(p.machine.waitForKey()); }

}  // namespace brindell
