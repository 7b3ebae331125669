/*
 * Settles which folder the program works in and where its data file comes from. findPlaces asks
 * installedData first; only when the installed copy is used and the current folder is home does it
 * go on to xdgUserDir and create a folder. Environment variables come in through the Environment
 * function, and a place that cannot be found comes back as an empty path or nullopt.
 */
#include "platform/host/common/places.h"

#include <cstdlib>
#include <fstream>

#include "platform/keys.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// A value of user-dirs.dirs: "$HOME/Pictures" or an absolute path, quoted.
std::optional<fs::path> userDirValue(std::string_view value, const fs::path& home) {
  // The length test keeps a lone quote from passing as both the opening and the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) {
    if (home.empty()) return std::nullopt;
    value.remove_prefix(5);
    while (!value.empty() && value.front() == '/') value.remove_prefix(1);
    // "$HOME/" alone is how user-dirs writes a folder that is switched off.
    return value.empty() ? std::nullopt : std::optional<fs::path>(home / fs::path(value));
  }
  if (value.empty() || value.front() != '/') return std::nullopt;
  return fs::path(value);
}

// Compares the folders themselves, not their spelling, so a symlink to home counts as home; an
// error counts as different.
bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

Environment processEnvironment() {
  return [](const char* name) { return std::getenv(name); };
}

fs::path homeFolder(const Environment& env) {
  const char* home = env("HOME");
  return home && *home ? fs::path(home) : fs::path();
}

std::optional<fs::path> xdgUserDir(std::string_view name, const Environment& env) {
  const fs::path home = homeFolder(env);
  const char* config = env("XDG_CONFIG_HOME");
  const fs::path configDir = config && *config ? fs::path(config) : home.empty() ? fs::path() : home / ".config";
  if (configDir.empty()) return std::nullopt;
  std::ifstream in(configDir / "user-dirs.dirs");
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<fs::path> found;
  // A later line for the same key replaces an earlier one, even with nullopt. A file that cannot
  // be opened yields no lines, so the result stays empty.
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) found = userDirValue(std::string_view(line).substr(key.size()), home);
  }
  return found;
}

fs::path executableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

bool holdsDataFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (upperCase(entry.path().filename().string()) == "BRINDELL.DAT" && entry.is_regular_file(ec)) return true;
  return false;
}

std::optional<fs::path> installedData(const fs::path& cwd, const fs::path& exeFolder, const fs::path& dataFromBin) {
  if (holdsDataFile(cwd) || exeFolder.empty()) return std::nullopt;
  // Drops ".." by text alone: /usr/bin with ../share/x gives /usr/share/x.
  fs::path installed = (exeFolder / dataFromBin).lexically_normal();
  if (!holdsDataFile(installed)) return std::nullopt;
  return installed;
}

Places findPlaces(const fs::path& cwd, const fs::path& exeFolder, const fs::path& dataFromBin,
                  const Environment& env) {
  Places places{cwd, installedData(cwd, exeFolder, dataFromBin)};
  if (!places.data) return places;

  const fs::path home = homeFolder(env);
  if (!sameFolder(cwd, home)) return places;
  std::error_code ec;
  const std::optional<fs::path> documents = xdgUserDir("DOCUMENTS", env);
  const fs::path mine = (documents && fs::is_directory(*documents, ec) ? *documents : home) / "Brindell";
  fs::create_directories(mine, ec);
  // Checked on disk after the attempt, so if the folder could not be made the program stays in
  // cwd.
  if (fs::is_directory(mine, ec)) places.folder = mine;
  return places;
}

}  // namespace brindell
