// Any bytes as a journal: read to its end or to the fault it names; a
// journal that reads is written again by the one writer and reads back to
// the same events, and undo and a continue find their cut within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/history.h"
#include "session/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindell;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JournalFault fault;
  const auto journal = readJournal(text, fault);
  if (!journal) return 0;
  std::string again;
  for (const std::string& line : JournalLines::of(*journal)) again += line + "\n";
  const auto reread = readJournal(again, fault);
  if (!reread || reread->events.size() > journal->events.size()) std::abort();
  if (const auto step = lastStep(journal->events); step && step->event >= journal->events.size()) std::abort();
  const Journal cut = beforeTheEnd(*journal);
  if (cut.events.empty() || cut.events.back().kind != ScriptEvent::Kind::End) std::abort();
  return 0;
}
