/*
 * Builds a home and an installed program in a temporary folder, then checks where the data file is
 * found and where layouts, pictures, journals and settings go. Variables reach the code through a
 * lookup function over a map, so a test changes them by editing the map and the process's own
 * environment stays as it is. The answers depend on what is on disk and in the map at the time of
 * the call, so tests change one or the other and ask again.
 */
#include "system/places.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "support/posix_only.h"
#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

// A home folder with an installed program, in a fresh temporary folder.
struct Tree {
  // Must stay the first member: the ones below are built from it, in the order they are declared.
  fs::path root = testing::freshFolder("brindell-places");
  fs::path home = root / "home";
  fs::path bin = root / "usr/bin";
  fs::path data = root / "usr/share/brindell";
  std::map<std::string, std::string> vars{{"HOME", (root / "home").string()}};

  Tree() {
    for (const fs::path& p : {home, bin, data}) fs::create_directories(p);
    touch(data / "BRINDELL.DAT");
  }
  ~Tree() { fs::remove_all(root); }
  // Replaces what the file held, but does not make its parent folder, which must exist already.
  static void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  // The function holds a pointer to this tree and hands out pointers into vars, so the tree must
  // outlive it and a result holds only until its entry is changed or erased. An unset variable
  // gives null, as getenv does.
  Environment env() const {
    return [this](const char* name) {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
  // The last folder is relative to bin: usr/bin/../share/brindell is usr/share/brindell, the same
  // as data.
  Places find(const fs::path& cwd) const { return findPlaces(cwd, bin, "../share/brindell", env()); }
};

TEST(Places, TheDataFileInTheStartFolderThenBesideTheProgramThenInstalled) {
  Tree t;
  const fs::path work = t.root / "work";
  fs::create_directories(work);
  const std::vector<fs::path> looked{work, t.bin, t.data};
  // Paths compare by spelling, not by what is on disk, so the installed folder must come back with
  // its ".." resolved.
  EXPECT_EQ(t.find(work).lookedIn, looked);
  // Stops the test when nothing was found, before the next line dereferences the result.
  ASSERT_TRUE(t.find(work).data);
  EXPECT_TRUE(fs::equivalent(*t.find(work).data, t.data));

  Tree::touch(t.bin / "BRINDELL.DAT");  // a build: the programs beside the data file
  EXPECT_EQ(t.find(work).data, t.bin);
  EXPECT_EQ(installedData(work, t.bin, "../share/brindell"), t.bin);
  Tree::touch(work / "brindell.dat");  // any case
  EXPECT_EQ(t.find(work).data, work);
  // The start folder has its own data file now and comes before the installed ones, so
  // installedData gives nothing, where it gave bin a moment ago.
  EXPECT_FALSE(installedData(work, t.bin, "../share/brindell"));

  for (const fs::path& f : {work / "brindell.dat", t.bin / "BRINDELL.DAT", t.data / "BRINDELL.DAT"}) fs::remove(f);
  EXPECT_FALSE(t.find(work).data) << "no data anywhere: the program gives its message";
  // Starting in bin would put bin in the list twice, as start folder and as program folder. The
  // second is dropped, leaving two entries instead of three.
  EXPECT_EQ(t.find(t.bin).lookedIn, (std::vector<fs::path>{t.bin, t.data})) << "each folder once";
  // Windows' layout, the data file beside the program: its folder once too.
  EXPECT_EQ(dataFolders(work, t.bin, "."), (std::vector<fs::path>{work, t.bin}));
}

#if BRINDELL_POSIX
TEST(Places, LayoutsAndPicturesGoToTheUsersFoldersWhereverItStarts) {
  const struct {
    const char* userDirs;              // none: no user-dirs.dirs
    std::vector<const char*> folders;  // made in the home folder first
    const char* layouts;               // where layouts start, under home
    const char* pictures;
  } cases[] = {
      {nullptr, {}, "Brindell", "Brindell"},
      {nullptr, {"Documents", "Pictures"}, "Documents/Brindell", "Pictures/Brindell"},
      {nullptr, {"Pictures"}, "Brindell", "Pictures/Brindell"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"Dokumente", "Bilder", "Documents", "Pictures"},
       "Dokumente/Brindell",
       "Bilder/Brindell"},
      // A named folder is the user's, made if need be.
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", {"Pictures"}, "Papers/Brindell", "Pictures/Brindell"},
      // Home itself is a folder switched off.
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_PICTURES_DIR=\"$HOME\"\n", {"Documents"}, "Documents/Brindell", "Brindell"},
  };
  // In the last row both entries name home, so neither counts. Documents exists and takes the
  // layouts, but no Pictures folder was made, so the pictures go to Brindell in home itself.
  for (const auto& c : cases) {
    Tree t;
    for (const char* f : c.folders) fs::create_directories(t.home / f);
    if (c.userDirs) {
      fs::create_directories(t.home / ".config");
      Tree::touch(t.home / ".config/user-dirs.dirs", c.userDirs);
    }
    const fs::path build = t.root / "src/build";
    fs::create_directories(build);
    Tree::touch(build / "BRINDELL.DAT");
    // The start folder must not sway the answer, not even a build folder that has the data file in
    // it.
    for (const fs::path& start : {t.home, build, t.root}) {
      const Places p = t.find(start);
      EXPECT_EQ(p.folder, t.home / c.layouts) << (c.userDirs ? c.userDirs : "no user-dirs") << " from " << start;
      // find() makes the layouts folder as well as naming it, even where its parent was missing,
      // as with Papers.
      EXPECT_TRUE(fs::is_directory(p.folder));
    }
    EXPECT_EQ(picturesFolder(t.env()), t.home / c.pictures) << (c.userDirs ? c.userDirs : "no user-dirs");
    EXPECT_EQ(fs::directory_iterator(build)->path().filename(), "BRINDELL.DAT") << "nothing made in the build";
  }
}
#else
BRINDELL_POSIX_ONLY(TEST, Places, LayoutsAndPicturesGoToTheUsersFoldersWhereverItStarts, "the XDG user folders")
#endif

#if BRINDELL_POSIX
TEST(Places, ALayoutsFolderThatCannotBeMadeGivesWayToHome) {
  Tree t;
  Tree::touch(t.home / "Brindell");  // a file in the way
  // The name is taken by a plain file, so no folder can be made there and home itself is the
  // answer.
  EXPECT_EQ(t.find(t.root).folder, t.home);
  t.vars.erase("HOME");
  EXPECT_EQ(t.find(t.root).folder, t.root) << "no home at all: the folder it started in";
  // Unlike find(), this is given no start folder to fall back on, so without a home the path is
  // empty.
  EXPECT_EQ(picturesFolder(t.env()), fs::path());
}
#else
BRINDELL_POSIX_ONLY(TEST, Places, ALayoutsFolderThatCannotBeMadeGivesWayToHome, "the XDG user folders")
#endif

#if BRINDELL_POSIX
TEST(Places, TheXdgPicturesFolderFromTheEnvironmentOrUserDirs) {
  Tree t;
  fs::create_directories(t.home / ".config");
  // A null environment leaves the variable unset, and nullopt means that neither source names a
  // usable folder. In the quoting rows C++ takes off one layer of backslashes first: the file
  // reads "$HOME/My \"Pics\"", and the folder is My "Pics" in home.
  struct Case {
    const char* environment;
    const char* userDirs;
    std::optional<fs::path> expected;
  } cases[] = {
      {nullptr,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       t.home / "Bilder"},
      {nullptr, "XDG_PICTURES_DIR=\"/data/pictures\"\n", fs::path("/data/pictures")},
      {"/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", fs::path("/srv/shots")},
      {nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},  // switched off: home itself
      {nullptr, "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, "XDG_PICTURES_DIR=\"relative\"\n", std::nullopt},
      // Read with the file's quoting: a backslash takes the next character as it is.
      {nullptr, "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", t.home / "My \"Pics\""},
      {nullptr, "  XDG_PICTURES_DIR = \"/srv/a\\\\b c\"  # shots\n", fs::path("/srv/a\\b c")},
      {nullptr, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {nullptr, "# XDG_PICTURES_DIR=\"/srv/old\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    Tree::touch(t.home / ".config/user-dirs.dirs", c.userDirs);
    // One tree serves all the rows, so the variable must be erased again, or /srv/shots would win
    // over user-dirs.dirs in every later row.
    if (c.environment) t.vars["XDG_PICTURES_DIR"] = c.environment;
    else t.vars.erase("XDG_PICTURES_DIR");
    EXPECT_EQ(xdgUserDir("PICTURES", t.env()), c.expected) << c.userDirs;
  }
}
#else
BRINDELL_POSIX_ONLY(TEST, Places, TheXdgPicturesFolderFromTheEnvironmentOrUserDirs, "the XDG user folders")
#endif

// Where the program keeps each kind of thing, by its system's own rules.
TEST(Places, EachKindOfFileHasItsSystemsFolder) {
  Tree t;
#if BRINDELL_POSIX
  t.vars["XDG_STATE_HOME"] = "relative/state";  // ignored, as the base directory rules say
  t.vars["XDG_CONFIG_HOME"] = (t.root / "conf").string();
  // With the relative value ignored, the state folder falls back to .local/state in home, while
  // the absolute config folder below is taken as given.
  EXPECT_EQ(programFolder(ProgramFolder::Journals, t.env()), t.home / ".local/state/brindell");
  EXPECT_EQ(programFolder(ProgramFolder::Settings, t.env()), t.root / "conf/brindell");
  EXPECT_EQ(programFolder(ProgramFolder::Layouts, t.env()), t.home / "Brindell");  // no Documents: home
#else
  // %LOCALAPPDATA% as the environment has it, else the known folder; the
  // pictures and documents are the known folders, wherever they were moved.
  t.vars["LOCALAPPDATA"] = (t.root / "local").string();
  EXPECT_EQ(programFolder(ProgramFolder::Journals, t.env()), t.root / "local/Brindell");
  EXPECT_EQ(programFolder(ProgramFolder::Settings, t.env()), t.root / "local/Brindell");
  // With no variables left the answers come from the system and differ between machines, so only
  // their form is checked.
  t.vars.clear();
  for (const auto kind :
       {ProgramFolder::Pictures, ProgramFolder::Layouts, ProgramFolder::Journals, ProgramFolder::Settings}) {
    const fs::path folder = programFolder(kind, t.env());
    EXPECT_TRUE(folder.is_absolute() && folder.has_root_name()) << folder;
    EXPECT_EQ(folder.filename(), "Brindell");
    // Only the parent has to exist; the program's own folder may not have been made yet.
    EXPECT_TRUE(fs::is_directory(folder.parent_path())) << folder;
  }
#endif
}

}  // namespace
}  // namespace brindell
