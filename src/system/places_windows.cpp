/*
 * Supplies the Windows answers for the home folder and the program's own folders. Pictures and
 * documents are asked of the shell alone, whereas journals and settings share one folder that
 * LOCALAPPDATA can move.
 */
#include <shlobj.h>
#include <windows.h>

#include "system/places.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

fs::path knownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  fs::path found;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) found = fs::path(path);
  // The buffer is the caller's to free even when the call fails; freeing a null pointer does
  // nothing.
  CoTaskMemFree(path);
  return found;
}

fs::path named(const char* variable, const Environment& env) {
  const char* value = env(variable);
  // An empty variable counts as unset, so the callers go on to their next source.
  return value && *value ? fs::path(value) : fs::path();
}

}  // namespace

fs::path homeFolder(const Environment& env) {
  fs::path home = named("HOME", env);
  return home.empty() ? named("USERPROFILE", env) : home;
}

fs::path programFolder(ProgramFolder kind, const Environment& env) {
  fs::path user;
  switch (kind) {
    case ProgramFolder::Pictures: user = knownFolder(FOLDERID_Pictures); break;
    case ProgramFolder::Layouts: user = knownFolder(FOLDERID_Documents); break;
    case ProgramFolder::Journals:
    case ProgramFolder::Settings:
      // The environment first, so that a test (or a portable setup) can
      // move the program's own files.
      user = named("LOCALAPPDATA", env);
      if (user.empty()) user = knownFolder(FOLDERID_LocalAppData);
      break;
  }
  // An unknown folder stays empty; joined to the name it would become a path relative to the
  // current folder.
  return user.empty() ? user : user / "Brindell";
}

}  // namespace brindell
