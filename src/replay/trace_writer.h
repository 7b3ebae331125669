#pragma once
// The replay's trace, written as the run goes, so that a long run's memory
// stays flat: a line for each music string played and each note or rest
// started, in time order, the strings of a moment before its notes. A note
// may be told a little after a string of its own moment, so each line waits
// until one a second later is told, or the run ends, and then goes out in
// order.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "machine/host.h"
#include "session/journal.h"
#include "system/output_file.h"

namespace brindell {

class TraceWriter final : public MachineListener {
 public:
  bool open(const std::filesystem::path& file) { return out_.open(file, OutputFile::Others::WriteInto); }
  const std::string& reason() const { return out_.reason(); }
  void musicPlayed(std::int64_t at, std::string_view music) override {
    add(at, Kind::Play, "play " + scriptQuoted(music));
  }
  void toneStarted(std::int64_t at, int hz, std::int64_t duration) override {
    char text[64];
    const double ms = static_cast<double>(duration) / 1000.0;
    if (hz > 0) std::snprintf(text, sizeof text, "tone %d %.1f", hz, ms);
    else std::snprintf(text, sizeof text, "rest %.1f", ms);
    add(at, Kind::Tone, text);
  }
  // The run ended: the last lines, then `ending`. True when every byte of
  // the file was written.
  bool finish(const std::string& ending) {
    writeBefore(std::numeric_limits<std::int64_t>::max());
    write(ending + "\n");
    return ok_ && out_.commit();
  }

 private:
  static constexpr std::int64_t kSettleMicros = 1'000'000;
  enum class Kind { Play, Tone };
  struct Order {
    std::int64_t at;
    Kind kind;
    std::uint64_t n;
    auto operator<=>(const Order&) const = default;
  };

  // What is told comes at the run's moment or a little before it, never
  // long before the latest line.
  void add(std::int64_t at, Kind kind, std::string text) {
    waiting_.emplace(Order{at, kind, next_++}, std::move(text));
    latest_ = std::max(latest_, at);
    writeBefore(latest_ - kSettleMicros);
  }
  void writeBefore(std::int64_t t) {
    while (!waiting_.empty() && waiting_.begin()->first.at < t) {
      const auto line = waiting_.begin();
      write(std::to_string(line->first.at / 1000) + " " + line->second + "\n");
      waiting_.erase(line);
    }
  }
  void write(const std::string& text) {
    if (ok_) ok_ = out_.write(text.data(), text.size());
  }

  OutputFile out_;
  bool ok_ = true;
  std::map<Order, std::string> waiting_;
  std::uint64_t next_ = 0;
  std::int64_t latest_ = 0;
};

}  // namespace brindell
