#pragma once
// Where a desktop program finds its files: the data file, the folder it
// works in, and the user's own folders (XDG user directories).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brindell {

// Reads an environment variable; nullptr when unset. Tests pass their own.
using Environment = std::function<const char*(const char*)>;
Environment processEnvironment();

// The user's home folder, or empty when unknown.
std::filesystem::path homeFolder(const Environment& env);

// An XDG user directory such as "DOCUMENTS" or "PICTURES": from the
// environment (XDG_PICTURES_DIR) first, else from user-dirs.dirs, where
// "$HOME" stands for home; none when neither names one, or it is home itself
// (the folder switched off).
std::optional<std::filesystem::path> xdgUserDir(std::string_view name, const Environment& env);

// The folder the running executable lies in, or empty when unknown.
std::filesystem::path executableFolder();

struct Places {
  std::filesystem::path folder;  // the program's current folder
  // The folder of the installed data file, when the current folder has none.
  std::optional<std::filesystem::path> data;
};

// The installed data folder (dataFromBin, relative to the executable's
// folder) when the current folder holds no data file and that one does.
std::optional<std::filesystem::path> installedData(const std::filesystem::path& cwd,
                                                   const std::filesystem::path& exeFolder,
                                                   const std::filesystem::path& dataFromBin);

// The data file is looked for in the current folder first, then in the
// installed data folder (dataFromBin, relative to the executable's folder).
// A program that uses the installed data and was started in the home folder
// itself, as desktop menus start programs, works in a Brindell folder in the
// user's documents folder (or home), created here.
Places findPlaces(const std::filesystem::path& cwd, const std::filesystem::path& exeFolder,
                  const std::filesystem::path& dataFromBin, const Environment& env);

// Whether a folder holds the data file, whatever the case of its name.
bool holdsDataFile(const std::filesystem::path& folder);

}  // namespace brindell
