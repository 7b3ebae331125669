// The trees a folder keeps, as brindell --list shows them: worked on last
// first, each replayed to where it was left (before a Quit, as a continue
// goes on), a journal that does not replay said so, and the command that
// opens each one whole, whatever its path holds.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app/brindell.h"
#include "session/tree_list.h"
#include "support/rig.h"
#include "support/session_rig.h"
#include "support/temp_folder.h"
#include "system/os.h"

namespace brindell::testing {
namespace {

// A session of these keys from after the title, as the window keeps it,
// and a key that does nothing a second later, once the last has acted.
std::string journalOf(const fs::path& dir, std::string_view keys) {
  HeadlessHost live;
  live.pressAt(14'000'000, std::string(1, keys.front()));
  live.type(keys.substr(1), 150'000);
  live.pressAt(live.lastKeyTime() + 1'000'000, "x");
  MemoryJournal store;
  ScriptedFront front(&live);
  runUntilStopped(live, front, store, {dir, theProgram(), freshJournal(12 * 3600.0), true, {}});
  return store.text();
}

TEST(TreeList, ListsTheTreesWorkedOnLastFirstWithWhereEachWasLeft) {
  const fs::path dir = freshFolder("brindell-list");
  fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
  const fs::path kept = dir / "the trees it's";
  fs::create_directories(kept);
  EXPECT_EQ(treeListText(keptTrees(kept, [](const fs::path&) { return std::string(); }), kept, "brindell"),
            "No tree is kept in " + kept.string() + " yet.\n");

  struct Case {
    const char* name;  // as the folder keeps it
    std::string text;
    int hoursAgo;  // last worked on
    const char* where;
  } cases[] = {
      {"brindell-20261201-100000.journal", journalOf(dir, "2"), 3, "the outline"},
      {"brindell-20261202-110000.journal", journalOf(dir, "2frf2f1f"), 1, "the steady lights"},
      {"brindell-20261203-120000.journal", journalOf(dir, "22q"), 2, "the outline"},  // before its Quit
      {"brindell-20261204-130000.journal", "# brindell journal 2\nnot a journal\n", 4, "does not replay"},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Case& c : cases) {
    std::ofstream(kept / c.name) << c.text;
    fs::last_write_time(kept / c.name, now - std::chrono::hours(c.hoursAgo));
  }
  const Program* running = nullptr;
  const auto program = [&](Machine& m) { return brindellMain(m, {}, [&](const Program& p) { running = &p; }); };
  const auto look = [&] { return std::string(whereInWords(running->where)); };
  const std::vector<KeptTree> trees =
      keptTrees(kept, [&](const fs::path& journal) { return whereLeft(journal, dir, program, look); });

  ASSERT_EQ(trees.size(), 4u);
  for (const auto& [at, which] : {std::pair{0, 1}, {1, 2}, {2, 0}, {3, 3}}) {
    EXPECT_EQ(trees[static_cast<std::size_t>(at)].path.filename(), cases[which].name) << at;
    EXPECT_TRUE(trees[static_cast<std::size_t>(at)].where.starts_with(cases[which].where))
        << cases[which].name << ": " << trees[static_cast<std::size_t>(at)].where;
  }
  const std::string text = treeListText(trees, kept, "brindell");
  EXPECT_NE(text.find("1. worked on "), std::string::npos) << text;
  EXPECT_NE(text.find(", begun 2026-12-02 11:00; left at the steady lights\n   brindell --continue " +
                      os::commandWord(os::text(kept / "brindell-20261202-110000.journal")) + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("4. worked on "), std::string::npos) << text;
  EXPECT_NE(text.find("; does not replay: "), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brindell::testing
