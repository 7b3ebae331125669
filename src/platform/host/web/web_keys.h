#pragma once
// The page's key codes (KeyboardEvent.code) as the machine's named keys.
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace brindell {

std::optional<NamedKey> webNamedKey(std::string_view code);

// Whether a keypad key event says NUM LOCK is on: its key is then the digit
// or the dot, otherwise the navigation key's name.
bool webNumLockOn(std::string_view key);

}  // namespace brindell
