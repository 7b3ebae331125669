/*
 * Checks how music strings turn into queue entries, from the pitch and length arithmetic up to
 * whole strings. A reader steps through the text one command at a time, yields entries for notes
 * and rests, and writes changes of tempo, length, octave and mode into settings owned by the
 * caller. Those settings outlive the reader, which is how one string affects the next. A faulty
 * command ends the reading, but what came before it stands.
 */
#include "machine/music/music_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindell::music {
namespace {

// The position in faultAt has a meaning only when fault is true.
struct Read {
  std::vector<Entry> entries;
  bool fault = false;
  std::size_t faultAt = 0;
};

Read readAll(std::string_view text, PlayerSettings& settings) {
  Read read;
  MusicReader reader(text, settings);
  for (;;) {
    switch (reader.next()) {
      case MusicReader::Step::Note:
        // The entries are copied out before the next step, so the result does not depend on what
        // the reader holds later.
        for (const Entry& e : reader.entries()) read.entries.push_back(e);
        break;
      // A mode change yields no entries. Its effect is seen in the settings, so there is nothing
      // to collect.
      case MusicReader::Step::Mode: break;
      case MusicReader::Step::End: return read;
      case MusicReader::Step::Fault:
        read.fault = true;
        read.faultAt = reader.position();
        EXPECT_EQ(reader.next(), MusicReader::Step::Fault) << "a fault ends the string";
        return read;
    }
  }
}

Read readFresh(std::string_view text) {
  // Fresh settings mean tempo 120, length 4, octave 4 and normal articulation, which the expected
  // values below rely on.
  PlayerSettings settings;
  return readAll(text, settings);
}

TEST(MusicTiming, PitchDividesTheTopOctaveDownRoundingHalvesUp) {
  // The c of octave 6 is 4186 Hz, and each octave down halves it: 4186 / 16 = 261.625, which
  // rounds to 262. Dividing the top octave in one go avoids adding up rounding errors.
  EXPECT_EQ(noteHz(2, 0), 262);  // 261.625
  EXPECT_EQ(noteHz(0, 0), 65);   // 65.406
  EXPECT_EQ(noteHz(2, 9), 440);
  EXPECT_EQ(noteHz(6, 11), 7902);
  EXPECT_EQ(noteHz(5, 1), 2218);  // 2217.5 goes up
  EXPECT_EQ(noteHz(0, 11), 123);  // 123.47
}

TEST(MusicTiming, LengthsDotsAndArticulation) {
  // The values agree with 96000 / (tempo × length), fractions dropped: 96000 / 480 = 200, and
  // 96000 / (255 × 64) = 5.88 becomes 5.
  EXPECT_EQ(noteUnits(120, 4, 0), 200);  // about half a second
  EXPECT_EQ(noteUnits(120, 4, 1), 300);
  EXPECT_EQ(noteUnits(120, 4, 2), 350);
  EXPECT_EQ(noteUnits(120, 3, 2), 266 + 133 + 66);  // fractions dropped at each dot
  EXPECT_EQ(noteUnits(255, 64, 9), 5 + 2 + 1);      // dots stop adding at zero
  EXPECT_EQ(noteUnits(32, 1, 0), 3000);
  EXPECT_EQ(articulate(33, Articulation::Normal).sounding, 28);
  EXPECT_EQ(articulate(33, Articulation::Normal).silent, 4);
  EXPECT_EQ(articulate(7, Articulation::Normal).silent, 0);
  // Seven eighths of one unit would drop to nothing, so the sounding part is kept at one unit at
  // least.
  EXPECT_EQ(articulate(1, Articulation::Normal).sounding, 1);
  EXPECT_EQ(articulate(33, Articulation::Legato).sounding, 33);
  EXPECT_EQ(articulate(33, Articulation::Legato).silent, 0);
  EXPECT_EQ(articulate(33, Articulation::Staccato).sounding, 24);
  EXPECT_EQ(articulate(33, Articulation::Staccato).silent, 8);
}

TEST(MusicReader, NotesAndRestsBecomeQueueEntries) {
  // An entry is units, Hz and a flag that is true for a note or rest and false for the silent part
  // after a note. Numbered notes count from 1 at the c of octave 0: n34 is 33 = 2 × 12 + 9, the a
  // of octave 2. Stepping with > at octave 6 or < at octave 0 stays there without a fault.
  struct Case {
    const char* text;
    std::vector<Entry> entries;
  } cases[] = {
      {"c", {{175, 1047, true}, {25, 0, false}}},
      {"C4.", {{262, 1047, true}, {37, 0, false}}},
      {"c4..", {{306, 1047, true}, {43, 0, false}}},
      {"n0", {{200, 0, true}}},
      {"l1n0", {{800, 0, true}}},
      {"n0.", {{300, 0, true}}},
      {"p8", {{100, 0, true}}},
      {"o2a", {{175, 440, true}, {25, 0, false}}},
      {"o2c", {{175, 262, true}, {25, 0, false}}},
      {"o0c", {{175, 65, true}, {25, 0, false}}},
      {"c0", {{175, 1047, true}, {25, 0, false}}},   // 0 is the default length
      {"o2a-", {{175, 415, true}, {25, 0, false}}},  // the g sharp of the same octave
      {"f+ f# g-",
       {{175, 1480, true}, {25, 0, false}, {175, 1480, true}, {25, 0, false}, {175, 1480, true}, {25, 0, false}}},
      {"n1", {{175, 65, true}, {25, 0, false}}},
      {"n84", {{175, 7902, true}, {25, 0, false}}},
      {"n34", {{175, 440, true}, {25, 0, false}}},
      {"o6 > c o0 < c", {{175, 4186, true}, {25, 0, false}, {175, 65, true}, {25, 0, false}}},
      {"t255 l64 c", {{4, 1047, true}}},  // 5 units: 4 sounding, no silent part
      {"ml c ms c mn c", {{200, 1047, true}, {150, 1047, true}, {50, 0, false}, {175, 1047, true}, {25, 0, false}}},
      {"MB T60 L2 O3 E", {{700, 659, true}, {100, 0, false}}},
      {"", {}},
      {"  t120  ", {}},
  };
  for (const Case& c : cases) {
    const Read read = readFresh(c.text);
    EXPECT_FALSE(read.fault) << c.text;
    EXPECT_EQ(read.entries, c.entries) << c.text;
  }
}

TEST(MusicReader, TheClickLeavesForegroundLength24AndOctave3) {
  PlayerSettings settings;
  // Starting in the background makes the final Foreground prove that mf in the string changed the
  // mode.
  settings.mode = Mode::Background;
  const Read read = readAll("mfl24o2 c o3c", settings);
  EXPECT_EQ(read.entries, (std::vector<Entry>{{28, 262, true}, {4, 0, false}, {28, 523, true}, {4, 0, false}}));
  EXPECT_EQ(settings.mode, Mode::Foreground);
  EXPECT_EQ(settings.length, 24);
  EXPECT_EQ(settings.octave, 3);
  EXPECT_EQ(settings.tempo, 120);
}

TEST(MusicReader, FaultsStopTheStringAtTheFaultyCommand) {
  // The position is where the faulty command starts, not its bad character: "mx c" gives 0. A bad
  // length is found before its note yields entries, so "c65" gives none. In "c 4" the space ends
  // the note, and the lone 4 is the fault at 2.
  struct Case {
    const char* text;
    std::size_t at;
    std::size_t entriesBefore;
  } cases[] = {
      {"b+", 0, 0},  {"c e#", 2, 2}, {"c-", 0, 0},      {"f-", 0, 0},  {"l0", 0, 0},   {"l65", 0, 0},
      {"l", 0, 0},   {"o7", 0, 0},   {"o", 0, 0},       {"t31", 0, 0}, {"t256", 0, 0}, {"t", 0, 0},
      {"n85", 0, 0}, {"n", 0, 0},    {"c65", 0, 0},     {"p0", 0, 0},  {"p65", 0, 0},  {"p", 0, 0},
      {"m", 0, 0},   {"mx c", 0, 0}, {"c d x e", 4, 4}, {"c 4", 2, 2}, {"c;", 1, 2},   {"l99999999999999", 0, 0},
  };
  for (const Case& c : cases) {
    const Read read = readFresh(c.text);
    EXPECT_TRUE(read.fault) << c.text;
    EXPECT_EQ(read.faultAt, c.at) << c.text;
    EXPECT_EQ(read.entries.size(), c.entriesBefore) << c.text;
  }
  PlayerSettings settings;
  readAll("l8 o5 q l16 o1", settings);
  EXPECT_EQ(settings.length, 8) << "settings before the fault stay, those after are never read";
  EXPECT_EQ(settings.octave, 5);
}

}  // namespace
}  // namespace brindell::music
