/*
 * Checks which folder findPlaces picks to work in, where it finds the installed data, and how
 * xdgUserDir reads the user's folder settings. Each test builds a Tree, a throwaway home and
 * installation, and passes its paths and variables in. The variables come from a map, not from the
 * process, so a test can change them freely and the real home folder plays no part.
 */
#include "platform/host/common/places.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;

// A home folder with an installed program, in a fresh temporary folder.
struct Tree {
  // Has to stay the first member, as the other paths and HOME are derived from it.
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
  static void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  // Answers like getenv, with null for a name that is not set. The pointer leads into vars, so it
  // holds only while the Tree lives and that entry is unchanged.
  Environment env() const {
    return [this](const char* name) {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
  // The data folder is given relative to bin: usr/bin/../share/brindell is the same folder as
  // data.
  Places find(const fs::path& cwd) const { return findPlaces(cwd, bin, "../share/brindell", env()); }
};

TEST(Places, TheCurrentFolderFirstThenTheInstalledCopy) {
  Tree t;
  const fs::path work = t.root / "work";
  fs::create_directories(work);
  Tree::touch(work / "brindell.dat");  // any case
  EXPECT_EQ(t.find(work).folder, work);
  // With the data file in the current folder, no separate data path is given, although the
  // installed copy is there too.
  EXPECT_FALSE(t.find(work).data);

  const fs::path elsewhere = t.root / "elsewhere";
  fs::create_directories(elsewhere);
  const Places p = t.find(elsewhere);
  EXPECT_EQ(p.folder, elsewhere) << "a terminal's folder stays the program's folder";
  ASSERT_TRUE(p.data);
  // Compares the folders on disk, so a path that still goes through bin/.. passes as well.
  EXPECT_TRUE(fs::equivalent(*p.data, t.data));

  fs::remove(t.data / "BRINDELL.DAT");
  EXPECT_FALSE(t.find(elsewhere).data) << "no data anywhere: the program gives its message";
}

TEST(Places, StartedInTheHomeFolderItWorksInBrindellInTheDocumentsFolder) {
  Tree t;
  // Without user-dirs.dirs, in the home folder itself.
  EXPECT_EQ(t.find(t.home).folder, t.home / "Brindell");
  // The test never makes this folder: the call to find above has to create it.
  EXPECT_TRUE(fs::is_directory(t.home / "Brindell"));

  fs::create_directories(t.home / ".config");
  fs::create_directories(t.home / "Dokumente");
  Tree::touch(
      t.home / ".config/user-dirs.dirs",
      "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n");
  EXPECT_EQ(t.find(t.home).folder, t.home / "Dokumente/Brindell");
  EXPECT_EQ(xdgUserDir("PICTURES", t.env()), fs::path("/srv/pics"));
  EXPECT_FALSE(xdgUserDir("MUSIC", t.env()));

  // A documents folder that does not exist is not created: home is used.
  Tree::touch(t.home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n");
  // The setting names Gone, which is missing, so the result falls back to the same folder as with
  // no settings file.
  EXPECT_EQ(t.find(t.home).folder, t.home / "Brindell");
  EXPECT_FALSE(xdgUserDir("DESKTOP", t.env())) << "$HOME/ alone is a folder switched off";
}

TEST(Places, TheXdgPicturesFolderFromTheEnvironmentOrUserDirs) {
  Tree t;
  fs::create_directories(t.home / ".config");
  // A null environment leaves the variable unset, and nullopt means no folder is found. A set
  // variable wins over the file, as /srv/shots does. The folders under home are not created here,
  // so a result does not depend on their existing. $HOMEWORK must not be taken for $HOME with more
  // text after it.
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
    // The cases share one Tree, so each overwrites the file and sets or erases the variable;
    // otherwise /srv/shots would carry over into the cases after it.
    Tree::touch(t.home / ".config/user-dirs.dirs", c.userDirs);
    if (c.environment) t.vars["XDG_PICTURES_DIR"] = c.environment;
    else t.vars.erase("XDG_PICTURES_DIR");
    EXPECT_EQ(xdgUserDir("PICTURES", t.env()), c.expected) << c.userDirs;
  }
}

}  // namespace
}  // namespace brindell
