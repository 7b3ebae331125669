#pragma once
#include <string>

#include "program/program.h"

namespace brindell {

// Waits for a key and returns its text upper-cased; never empty.
std::string readKey(Program& p);

// A keypad key's value: its first character's code minus 48, so "1".."9"
// give 1..9 and an extended key (NUL first) gives -48.
inline int keypadValue(const std::string& key) { return key.empty() ? -48 : static_cast<unsigned char>(key[0]) - 48; }

}  // namespace brindell
