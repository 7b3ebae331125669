#include <gtest/gtest.h>

#include <vector>

#include "audio/carols.h"
#include "machine/music/music_reader.h"

namespace brindell::music {
namespace {

std::vector<Entry> readAll(std::string_view text, PlayerSettings& settings) {
  std::vector<Entry> entries;
  MusicReader reader(text, settings);
  for (auto step = reader.next(); step != MusicReader::Step::End; step = reader.next()) {
    EXPECT_NE(step, MusicReader::Step::Fault) << text;
    if (step == MusicReader::Step::Fault) break;
    for (const Entry& e : reader.entries()) entries.push_back(e);
  }
  return entries;
}

TEST(Carols, TheSegmentsCarryTheirSettingsOverAndMostFitTheQueueAtOnce) {
  PlayerSettings settings;
  std::vector<std::vector<Entry>> reads;
  for (std::string_view text : kCarolSegments) reads.push_back(readAll(text, settings));
  // Segments 13, 17, 19 and 20 are longer than the room the refill finds.
  EXPECT_EQ(reads[12].size(), 37u);
  EXPECT_EQ(reads[16].size(), 41u);
  EXPECT_EQ(reads[18].size(), 39u);
  EXPECT_EQ(reads[19].size(), 38u);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (i != 12 && i != 16 && i != 18 && i != 19) { EXPECT_LE(reads[i].size(), 33u) << "segment " << i + 1; }
  }
  // Segment 2 starts with tempo 100 and octave 1 from segment 1: f8. = 180 units.
  EXPECT_EQ(reads[1][0], (Entry{157, 175, true}));
  // Segment 15 inherits tempo 120, length 8 and octave 2 … then 1 from segment 14.
  EXPECT_EQ(reads[14][0], (Entry{87, 220, true}));
  EXPECT_EQ(reads[20].back(), (Entry{685, 0, true}));  // l1n0 at tempo 140
  EXPECT_EQ(settings.mode, Mode::Background);
  EXPECT_EQ(settings.tempo, 140);
  EXPECT_EQ(settings.length, 1);
  EXPECT_EQ(settings.octave, 1);
}

}  // namespace
}  // namespace brindell::music
