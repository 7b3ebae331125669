/*
 * Folds case so that menus need list letter keys only as capitals.
 */
#include "ui/keys.h"

#include "platform/keys.h"

namespace brindell {

std::string readKey(Program& p) { return upperCase(p.machine.waitForKey()); }

}  // namespace brindell
