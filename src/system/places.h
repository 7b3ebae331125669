#pragma once
// Where a desktop program finds its files: the data file, the folder it
// works in, and the user's own folders (XDG user directories).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindell {

// Reads an environment variable; nullptr when unset. Tests pass their own.
using Environment = std::function<const char*(const char*)>;
Environment processEnvironment();

// The user's home folder, or empty when unknown: HOME (on Windows, else
// USERPROFILE).
std::filesystem::path homeFolder(const Environment& env);

// Where the program keeps things of a kind, by its system's rules, not
// created here. POSIX (places_posix.cpp): Brindell in the XDG pictures and
// documents folders (userFolder), brindell in $XDG_STATE_HOME
// (~/.local/state) for journals and in $XDG_CONFIG_HOME (~/.config) for
// settings. Windows (places_windows.cpp): Brindell in the known folders
// Pictures and Documents, journals and settings in %LOCALAPPDATA%\Brindell.
// Empty when the system names no such folder.
enum class ProgramFolder { Pictures, Layouts, Journals, Settings };
std::filesystem::path programFolder(ProgramFolder kind, const Environment& env);

// An XDG user directory such as "DOCUMENTS" or "PICTURES": from the
// environment (XDG_PICTURES_DIR) first, else from user-dirs.dirs, where
// "$HOME" stands for home; none when neither names one, or it is home itself
// (the folder switched off).
std::optional<std::filesystem::path> xdgUserDir(std::string_view name, const Environment& env);

// The user's folder of a kind: the XDG user directory `name` ("PICTURES")
// when one is named, else `usual` ("Pictures") in the home folder when that
// exists, else the home folder itself; empty when there is no home.
std::filesystem::path userFolder(std::string_view name, std::string_view usual, const Environment& env);

// Where what a person makes goes, never the folder the program was started
// in (a build tree, say): Brindell in the pictures folder for screenshots and
// animations, Brindell in the documents folder for layouts. Not created here.
inline std::filesystem::path picturesFolder(const Environment& env) {
  return programFolder(ProgramFolder::Pictures, env);
}
inline std::filesystem::path layoutsFolder(const Environment& env) {
  return programFolder(ProgramFolder::Layouts, env);
}

// The folder the running executable lies in, or empty when unknown.
std::filesystem::path executableFolder();

// The folders the data file is looked for in, in order: the current folder,
// the executable's own (a build puts the programs beside the data file), and
// the installed data folder (dataFromBin, relative to the executable's).
std::vector<std::filesystem::path> dataFolders(const std::filesystem::path& cwd, const std::filesystem::path& exeFolder,
                                               const std::filesystem::path& dataFromBin);

// The first folder of dataFolders after the current one that holds the data
// file, when the current folder holds none.
std::optional<std::filesystem::path> installedData(const std::filesystem::path& cwd,
                                                   const std::filesystem::path& exeFolder,
                                                   const std::filesystem::path& dataFromBin);

struct Places {
  // The program's current folder, where the layout dialogs start: the
  // layouts folder, created here; home, or the folder started in, when it
  // cannot be made.
  std::filesystem::path folder;
  // The folder that holds the data file; none when no folder of `lookedIn` does.
  std::optional<std::filesystem::path> data;
  std::vector<std::filesystem::path> lookedIn;
};

Places findPlaces(const std::filesystem::path& cwd, const std::filesystem::path& exeFolder,
                  const std::filesystem::path& dataFromBin, const Environment& env);

// Whether a folder holds the data file, whatever the case of its name.
bool holdsDataFile(const std::filesystem::path& folder);

}  // namespace brindell
