#pragma once
// The trees a folder keeps, listed for a person to choose one: each journal,
// worked on last first, with when it was worked on and begun, and where it
// was left, which its replay to the end shows.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace brindell {

struct KeptTree {
  std::filesystem::path path;
  std::filesystem::file_time_type worked;
  std::string where;  // as `whereLeft` said, or why the journal does not replay
};

// Replays a journal unseen, as a continue would, to where it goes on from,
// and returns what `look` says there; `program` runs on the machine as in a
// session. A journal that will not replay says why.
std::string whereLeft(const std::filesystem::path& journal, const std::filesystem::path& folder,
                      const std::function<int(Machine&)>& program, const std::function<std::string()>& look);

std::vector<KeptTree> keptTrees(const std::filesystem::path& folder,
                                const std::function<std::string(const std::filesystem::path&)>& whereLeft);

// The list as text, with the command that opens each ("brindell" is
// `program`); a line that says so when there is none.
std::string treeListText(const std::vector<KeptTree>& trees, const std::filesystem::path& folder,
                         const std::string& program);

}  // namespace brindell
