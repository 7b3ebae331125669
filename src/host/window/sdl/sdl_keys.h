#pragma once
// Which of the machine's named keys an SDL key is. Scan codes name the
// physical key, so the keypad stays the keypad whatever NUM LOCK says.
#include <SDL.h>

#include <optional>

#include "host/live/shortcuts.h"
#include "machine/keys.h"

namespace brindell {

std::optional<NamedKey> namedKey(SDL_Scancode code);

// NUM LOCK as the PC saw it: Shift turns the keypad's meaning round.
bool numLockOn(Uint16 modifiers);

// The host's own keys, which never reach the program (host/live/shortcuts.h).
std::optional<Shortcut> hostShortcut(const SDL_Keysym& key);

}  // namespace brindell
