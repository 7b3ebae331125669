/*
 * Works out where the program's data file lies and which folders belong to the user. Variables are
 * read through the Environment passed in, so the same code runs on the real environment or on a
 * made-up one. User folders come from the XDG variables, then user-dirs.dirs, then the home
 * folder. The data file is searched for through one ordered list of folders, which installedData
 * and findPlaces share. Most failures of the file system are taken as "not there" and lead on to
 * the next candidate.
 */
#include "system/places.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "system/os.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// A folder as user-dirs names it, its quotes off: "$HOME/Pictures" or an
// absolute path. Home itself is how a folder is switched off.
std::optional<fs::path> userDirPath(std::string value, const fs::path& home) {
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    if (home.empty()) return std::nullopt;
    // Cuts the five characters of "$HOME": with home /home/u, "$HOME/Pictures" becomes
    // /home/u/Pictures.
    value = home.string() + value.substr(5);
  }
  if (value.empty() || value.front() != '/') return std::nullopt;
  const fs::path dir = fs::path(value).lexically_normal();
  // Home is compared with and without its trailing slash, because "$HOME/" normalises to /home/u/,
  // which is a different path from /home/u.
  if (!home.empty() && (dir == home.lexically_normal() || dir == (home / "").lexically_normal())) return std::nullopt;
  return dir;
}

// The value of `key` on one line of user-dirs.dirs, read as xdg-user-dirs
// reads it: blanks around the "=", a double-quoted value in which a
// backslash takes the next character as it is.
std::optional<std::string> userDirsValue(std::string_view line, std::string_view key) {
  const auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with(key)) return std::nullopt;
  line.remove_prefix(key.size());
  skipBlanks();
  // Also turns away a longer name that merely begins with the key.
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  std::string value;
  // Stops at the closing quote and ignores what follows it; without one, the rest of the line is
  // the value. A backslash that ends the line stands for itself.
  for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return value;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Catches two spellings of one folder, through a link for example. A folder that does not exist
  // gives an error and counts as different.
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

Environment processEnvironment() {
  return [](const char* name) { return std::getenv(name); };
}

std::optional<fs::path> xdgUserDir(std::string_view name, const Environment& env) {
  const fs::path home = homeFolder(env);
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  // A variable that is set decides alone: if its value is unusable or means home, the file is not
  // consulted.
  if (const char* value = env(key.c_str()); value && *value) return userDirPath(value, home);
  const char* config = env("XDG_CONFIG_HOME");
  const fs::path configDir = config && *config ? fs::path(config) : home.empty() ? fs::path() : home / ".config";
  if (configDir.empty()) return std::nullopt;
  std::ifstream in(configDir / "user-dirs.dirs");
  std::optional<fs::path> found;
  // The last matching line wins, even when its value yields no folder and so undoes an earlier
  // one. A file that cannot be opened gives no lines and no result.
  for (std::string line; std::getline(in, line);)
    if (const auto value = userDirsValue(line, key)) found = userDirPath(*value, home);
  return found;
}

fs::path userFolder(std::string_view name, std::string_view usual, const Environment& env) {
  if (auto named = xdgUserDir(name, env)) return std::move(*named);
  fs::path home = homeFolder(env);
  if (home.empty()) return home;
  std::error_code ec;
  if (fs::is_directory(home / usual, ec)) return home / usual;
  return home;
}

fs::path executableFolder() { return os::executablePath().parent_path(); }

bool holdsDataFile(const fs::path& folder) {
  // The program's own files are named in any case, as on the PC it was written for.
  const auto isDataFile = [](std::string_view name) {
    constexpr std::string_view kName = "BRINDELL.DAT";
    // Only a to z are folded, and only on the found name, so kName must stay in capitals.
    return name.size() == kName.size() && std::equal(name.begin(), name.end(), kName.begin(), [](char a, char b) {
             return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
           });
  };
  std::error_code ec;
  // A folder that cannot be opened gives an empty range, hence false. A folder that bears the data
  // file's name does not count.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (isDataFile(os::text(entry.path().filename())) && entry.is_regular_file(ec)) return true;
  return false;
}

std::vector<fs::path> dataFolders(const fs::path& cwd, const fs::path& exeFolder, const fs::path& dataFromBin) {
  std::vector<fs::path> folders{cwd};
  if (exeFolder.empty()) return folders;
  // From /opt/b/bin and ../share/b the second candidate is /opt/b/share/b.
  for (fs::path folder : {exeFolder, (exeFolder / dataFromBin).lexically_normal()}) {
    // "bin/." normalises to "bin/": the same folder as "bin".
    if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
    const bool seen = std::any_of(folders.begin(), folders.end(),
                                  [&](const fs::path& f) { return f == folder || sameFolder(f, folder); });
    if (!seen) folders.push_back(std::move(folder));
  }
  return folders;
}

std::optional<fs::path> installedData(const fs::path& cwd, const fs::path& exeFolder, const fs::path& dataFromBin) {
  const std::vector<fs::path> folders = dataFolders(cwd, exeFolder, dataFromBin);
  // front() needs no check, since dataFolders puts cwd first in each case.
  if (holdsDataFile(folders.front())) return std::nullopt;
  for (std::size_t i = 1; i < folders.size(); ++i)
    if (holdsDataFile(folders[i])) return folders[i];
  return std::nullopt;
}

Places findPlaces(const fs::path& cwd, const fs::path& exeFolder, const fs::path& dataFromBin, const Environment& env) {
  Places places{cwd, std::nullopt, dataFolders(cwd, exeFolder, dataFromBin)};
  for (const fs::path& folder : places.lookedIn)
    if (holdsDataFile(folder)) {
      places.data = folder;
      break;
    }
  std::error_code ec;
  const fs::path home = homeFolder(env);
  // The layouts folder is tried before home. An error from create_directories is passed over
  // because is_directory decides; if neither will do, places.folder keeps cwd.
  for (const fs::path& folder : {layoutsFolder(env), home}) {
    if (folder.empty()) continue;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec)) {
      places.folder = folder;
      break;
    }
  }
  return places;
}

}  // namespace brindell
