/*
 * Turns keys into the texts the program reads, and those texts into script names and back. One
 * table gives what each key sends and keyText reads it; a second pairs names with keys. Both name
 * lookups go through keyText, so a code is written down only once and the two directions cannot
 * disagree.
 */
#include "machine/keys.h"

#include <array>

namespace brindell {

namespace {

// What each named key sends: an ordinary character, an extended code, or,
// for the keypad, its digit with NUM LOCK on and its code with it off.
struct KeyCode {
  NamedKey key;
  char character;  // 0: none
  int scanCode;    // 0: none
};

constexpr KeyCode kKeyCodes[] = {
    {NamedKey::Enter, '\r', 0},     {NamedKey::KeypadEnter, '\r', 0},
    {NamedKey::Backspace, '\b', 0}, {NamedKey::Tab, '\t', 0},
    {NamedKey::Escape, '\x1b', 0},  {NamedKey::F1, 0, 59},
    {NamedKey::F2, 0, 60},          {NamedKey::F3, 0, 61},
    {NamedKey::F4, 0, 62},          {NamedKey::F5, 0, 63},
    {NamedKey::F6, 0, 64},          {NamedKey::F7, 0, 65},
    {NamedKey::F8, 0, 66},          {NamedKey::F9, 0, 67},
    {NamedKey::F10, 0, 68},         {NamedKey::F11, 0, 133},
    {NamedKey::F12, 0, 134},        {NamedKey::Up, 0, 72},
    {NamedKey::Down, 0, 80},        {NamedKey::Left, 0, 75},
    {NamedKey::Right, 0, 77},       {NamedKey::Home, 0, 71},
    {NamedKey::End, 0, 79},         {NamedKey::PageUp, 0, 73},
    {NamedKey::PageDown, 0, 81},    {NamedKey::Insert, 0, 82},
    {NamedKey::Delete, 0, 83},      {NamedKey::Keypad0, '0', 82},
    {NamedKey::Keypad1, '1', 79},   {NamedKey::Keypad2, '2', 80},
    {NamedKey::Keypad3, '3', 81},   {NamedKey::Keypad4, '4', 75},
    {NamedKey::Keypad5, '5', 76},   {NamedKey::Keypad6, '6', 77},
    {NamedKey::Keypad7, '7', 71},   {NamedKey::Keypad8, '8', 72},
    {NamedKey::Keypad9, '9', 73},   {NamedKey::KeypadPeriod, '.', 83},
};

struct KeyName {
  std::string_view name;
  NamedKey key;
};

// Keypad keys need no rows: their digits, period and Enter are ordinary characters, and their
// codes, but for Keypad5's 76, are those of the navigation keys listed here.
constexpr KeyName kKeyNames[] = {
    {"Enter", NamedKey::Enter}, {"Esc", NamedKey::Escape},  {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},     {"F1", NamedKey::F1},       {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},       {"F4", NamedKey::F4},       {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},       {"F7", NamedKey::F7},       {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},       {"F10", NamedKey::F10},     {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},     {"Up", NamedKey::Up},       {"Down", NamedKey::Down},
    {"Left", NamedKey::Left},   {"Right", NamedKey::Right}, {"Home", NamedKey::Home},
    {"End", NamedKey::End},     {"PgUp", NamedKey::PageUp}, {"PgDn", NamedKey::PageDown},
    {"Ins", NamedKey::Insert},  {"Del", NamedKey::Delete},
};

}  // namespace

// Compares whole texts, NUL included, so Keypad8 with NUM LOCK off, which sends code 72, comes
// back as "Up". The view returned points at a literal and stays valid.
std::optional<std::string_view> keyName(std::string_view text) {
  for (const KeyName& k : kKeyNames)
    if (keyText(k.key, true) == text) return k.name;
  return std::nullopt;
}

// Names match exactly, case included: "F1" gives NUL and 59, "f1" gives nullopt.
std::optional<std::string> namedKeyText(std::string_view name) {
  for (const KeyName& k : kKeyNames)
    if (k.name == name) return keyText(k.key, true);
  return std::nullopt;
}

std::string keyText(NamedKey key, bool numLock) {
  for (const KeyCode& k : kKeyCodes) {
    if (k.key != key) continue;
    // Keypad8 has both '8' and 72: NUM LOCK on gives "8", off falls through to the code. Enter has
    // no code, so it sends its character either way.
    if (k.character != 0 && (k.scanCode == 0 || numLock)) return std::string(1, k.character);
    return extendedKey(k.scanCode);
  }
  return {};
}

// Extended keys pass unchanged, since no code in the table lies between 97 and 122, the range of a
// to z.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace brindell
