#pragma once
// A web page's key events (KeyboardEvent.code and .key) as key texts. The
// page's one event per press carries both what the key is and what it types.
#include <optional>
#include <string_view>

#include "host/live/key_input.h"
#include "machine/keys.h"

namespace brindell {

std::optional<NamedKey> webNamedKey(std::string_view code);

// Whether a keypad key event says NUM LOCK is on: its key is then the digit
// or the dot, otherwise the navigation key's name.
bool webNumLockOn(std::string_view key);

// One keydown event of the page: its code and its key (the character typed,
// or empty for a key that types none); repeat: sent by the auto-repeat of a
// key held down.
void webKeyDown(KeyInput& input, std::string_view code, std::string_view key, KeySink& sink, bool repeat = false);

}  // namespace brindell
