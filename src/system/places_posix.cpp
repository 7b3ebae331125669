/*
 * Supplies the POSIX answers for the home folder and the program's own folders. Pictures and
 * layouts go through userFolder, while journals and settings go through baseFolder; an unknown
 * home leads to an empty path unless a variable names the folder.
 */
#include "system/places.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// Only an absolute XDG base folder counts, as the base directory rules say.
fs::path baseFolder(const char* variable, const char* usual, const Environment& env) {
  // A relative or empty value is treated as unset: with HOME=/home/u, journals then go to
  // /home/u/.local/state/brindell.
  if (const char* value = env(variable); value && *value == '/') return fs::path(value) / "brindell";
  const fs::path home = homeFolder(env);
  return home.empty() ? home : home / usual / "brindell";
}

}  // namespace

fs::path homeFolder(const Environment& env) {
  const char* home = env("HOME");
  return home && *home ? fs::path(home) : fs::path();
}

fs::path programFolder(ProgramFolder kind, const Environment& env) {
  fs::path user;
  switch (kind) {
    case ProgramFolder::Pictures: user = userFolder("PICTURES", "Pictures", env); break;
    case ProgramFolder::Layouts: user = userFolder("DOCUMENTS", "Documents", env); break;
    case ProgramFolder::Journals: return baseFolder("XDG_STATE_HOME", ".local/state", env);
    case ProgramFolder::Settings: return baseFolder("XDG_CONFIG_HOME", ".config", env);
  }
  // Joining to an empty path would give a relative "Brindell" in the current folder.
  return user.empty() ? user : user / "Brindell";
}

}  // namespace brindell
