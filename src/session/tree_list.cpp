/*
 * Lists the journals kept in a folder as text for a person, and finds where a kept journal leaves
 * off by replaying it without a display. The replay runs the real program on a machine fed by the
 * journal player, and an exception ends it at the moment a continued session would take live
 * input. The listing is built in two steps: first a record for each journal, its place worked out
 * by a callback, then the text made from those records. The wording of a failed replay is shared
 * between the two halves, so it must change in both together.
 */
#include "session/tree_list.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "session/journal_store.h"
#include "session/player.h"
#include "session/script.h"
#include "session/session.h"
#include "system/os.h"

namespace brindell {

namespace fs = std::filesystem;

namespace {

// The host of a replay nobody sees: the player keeps the time until the
// journal's end, where the replay is stopped.
class NoHost final : public Host {
 public:
  explicit NoHost(double startTimeOfDay) : startTimeOfDay_(startTimeOfDay) {}
  std::int64_t now() override { return 0; }
  void waitUntil(std::int64_t) override {}
  void pollInput(const Meeting&, KeySink&) override {}
  void present(const Screen&) override {}
  void setDisplay(Display) override {}
  void terminal(std::string_view) override {}
  void errorLine(std::string_view) override {}
  double startTimeOfDay() override { return startTimeOfDay_; }

 private:
  double startTimeOfDay_;
};

// Thrown through the program's own frames to stop it. It has no base class, so a handler for
// std::exception lets it pass.
struct Reached {};

// At the journal's end, where a continue would go live: what the look says.
class EndWatch final : public LiveInputs {
 public:
  // Only a reference is kept, so the function given must outlive this object.
  explicit EndWatch(const std::function<std::string()>& look) : look_(look) {}
  void key(std::int64_t, std::string_view, const Screen*) override {}
  void file(std::int64_t, const FileResult&) override {}
  void sounded() override {}
  void meeting(std::int64_t, const Screen*) override {}
  void live(std::int64_t, const Screen*) override {
    // The look has to run before the throw: unwinding destroys the machine it may be reading.
    seen = look_();
    throw Reached{};
  }
  void shown(std::int64_t) override {}
  std::string seen;

 private:
  const std::function<std::string()>& look_;
};

// "YYYY-MM-DD HH:MM" of a moment on the local clock.
std::string when(std::time_t t) {
  char text[20] = "";
  const std::tm local = os::localTime(t);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// When a tree began, by its journal's name (brindell-YYYYMMDD-HHMMSS...).
std::optional<std::string> begun(const fs::path& journal) {
  const std::string name = journal.filename().string();
  constexpr std::size_t kStamp = 9;  // after "brindell-"
  // The stamp is 8 digits, a hyphen and 6 digits, 15 characters, so a name needs at least 24, with
  // the hyphen at index 17.
  if (name.size() < kStamp + 15 || name[kStamp + 8] != '-') return std::nullopt;
  const std::string d = name.substr(kStamp, 8), t = name.substr(kStamp + 9, 4);
  for (const char c : d + t)
    if (c < '0' || c > '9') return std::nullopt;
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + t.substr(0, 2) + ":" + t.substr(2, 2);
}

}  // namespace

std::string whereLeft(const fs::path& journal, const fs::path& folder, const std::function<int(Machine&)>& program,
                      const std::function<std::string()>& look) {
  std::string why;
  const std::optional<std::string> text = readJournalFile(journal, why);
  // Either step may fail, and both report through the same `why`.
  std::optional<Journal> kept = text ? journalToContinue(*text, why) : std::nullopt;
  if (!kept) return "does not replay: " + why;
  NoHost host(kept->startTimeOfDay);
  EndWatch end(look);
  JournalPlayer player(host, JournalPlayer::Mode::Unseen, JournalPlayer::play(kept->events), kept->startTimeOfDay);
  player.liveTo(&end);
  try {
    Machine machine(player, folder);
    machine.setInputs(&player);
    program(machine);
  } catch (const Reached&) { return end.seen; } catch (const JournalMismatch& mismatch) {
    return std::string("does not replay: ") + mismatch.what();
  }
  // The program returned by itself before the replay went live.
  return "the end";
}

// Keeps the order keptJournals gives; treeListText does not sort either, though its heading
// promises one.
std::vector<KeptTree> keptTrees(const fs::path& folder, const std::function<std::string(const fs::path&)>& where) {
  std::vector<KeptTree> out;
  for (const KeptJournal& j : keptJournals(folder)) out.push_back({j.path, j.worked, where(j.path)});
  return out;
}

std::string treeListText(const std::vector<KeptTree>& trees, const fs::path& folder, const std::string& program) {
  const std::string shown = printable(folder.string());
  if (trees.empty()) return "No tree is kept in " + shown + " yet.\n";
  std::string text = "The trees kept in " + shown + ", worked on last first:\n";
  int n = 0;
  for (const KeptTree& tree : trees) {
    // The file clock's moment on the system clock, as far apart from now.
    const auto worked =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::system_clock::now() + (tree.worked - fs::file_time_type::clock::now())));
    text += "\n" + std::to_string(++n) + ". worked on " + when(worked);
    if (const auto from = begun(tree.path)) text += ", begun " + *from;
    // A failure reads as it stands, while a place gets "left at " before it, so "the end" becomes
    // "left at the end". An empty place is left out.
    if (!tree.where.empty()) text += "; " + (tree.where.starts_with("does not") ? tree.where : "left at " + tree.where);
    text += "\n   " + program + " --continue " + os::commandWord(printable(os::text(tree.path))) + "\n";
  }
  return text;
}

}  // namespace brindell
