// How long "M" holds the show up, segment by segment, on the virtual clock.
// M plays a foreground note, which sounds only after the queued carol notes,
// so the show waits for the segment that plays. Pressed just as a segment
// has been queued (the longest wait), and pressed again at once, so that the
// next segment follows and is measured in its turn.
//
//   bench_show_pause
#include <cstdio>
#include <string>

#include "app/brindell.h"
#include "audio/carols.h"
#include "host/headless/headless_host.h"
#include "show/show_stage.h"

namespace {

using namespace brindell;

constexpr std::string_view kMusicPause = "mfc64mb";

int segmentNumber(std::string_view music) {
  for (std::size_t i = 0; i < kCarolSegments.size(); ++i)
    if (kCarolSegments[i] == music) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

int main() {
  HeadlessHost host;
  host.stopAfter(std::nullopt);
  host.recordMusic(true);
  Machine m(host);
  Program p(m);
  installHandlers(p);
  m.screenGraphics();

  // The longest segments take more room than the queue has, and queueing
  // them holds the show up as well; the press comes as queueing starts.
  std::int64_t pressedAt[22] = {};
  std::size_t seen = 0;
  bool quit = false;
  constexpr std::int64_t kEnd = 600'000'000;
  for (std::int64_t t = 1000; t < kEnd; t += 1000)
    host.at(t, [&] {
      const auto& played = host.played();
      for (; seen < played.size(); ++seen) {
        const int n = segmentNumber(played[seen].music);
        if (n == 0 || quit) continue;
        if (pressedAt[n] != 0) {  // the carols came round again: enough
          m.keyPressed("q");
          quit = true;
          continue;
        }
        pressedAt[n] = m.elapsed();
        m.keyPressed("m");
        m.keyPressed("m");
      }
    });
  ShowStage(p);

  // Each pause ends when the second M lets the next segment be queued.
  std::printf("M pressed as each carol segment is queued: how long the show waits\n");
  std::printf("  segment   wait (s)\n");
  const auto& played = host.played();
  double longest = 0;
  for (std::size_t i = 0; i + 1 < played.size(); ++i) {
    const int n = segmentNumber(played[i].music);
    if (n == 0 || pressedAt[n] == 0) continue;
    std::size_t next = i + 1;
    while (next < played.size() && segmentNumber(played[next].music) == 0) ++next;
    if (next == played.size() || played[i + 1].music != kMusicPause) continue;
    const double wait = static_cast<double>(played[next].at - pressedAt[n]) / 1e6;
    longest = std::max(longest, wait);
    std::printf("  %7d   %8.2f\n", n, wait);
    pressedAt[n] = 0;
  }
  std::printf("  longest   %8.2f   (pressed at a random moment, about half the segment's time)\n", longest);
  return 0;
}
