/*
 * Turns the text of a music string into timed tones and silences, one step per call of next().
 * Length, octave, tempo and articulation commands change the shared settings and the loop reads
 * on; a note, a rest, a mode change, the end or a fault goes back to the caller. A note's entries
 * last only until the following call. Blanks may separate commands but not split one: "c 4" is a
 * note, then a fault.
 */
#include "machine/music/music_reader.h"

#include <algorithm>

namespace brindell::music {

namespace {

constexpr int kMaxLength = 64;
constexpr int kMaxNoteNumber = 84;
constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 255;
// Digits past this only make a number more out of range.
constexpr int kNumberCap = 1'000'000;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// Semitone of each note letter a … g above c.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

}  // namespace

// False when no digit stands here, which tells "n" from "n0". The cap is applied at each digit, so
// the sum never passes 10,000,009 and cannot overflow an int.
bool MusicReader::readNumber(int& value, bool& present) {
  value = 0;
  present = false;
  while (at_ < text_.size() && digit(text_[at_])) {
    value = std::min(kNumberCap, value * 10 + (text_[at_++] - '0'));
    present = true;
  }
  return present;
}

int MusicReader::readDots() {
  int dots = 0;
  while (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    ++dots;
  }
  return dots;
}

// Latches the failure, so each later next() gives Fault again with no entries.
MusicReader::Step MusicReader::fault() {
  failed_ = true;
  count_ = 0;
  return Step::Fault;
}

// `semitone` has to be 0 to 11, as it indexes the pitch table. A quarter note at tempo 120 is
// 96000 / 480 = 200 units, which normal articulation splits into 175 sounding and 25 silent.
MusicReader::Step MusicReader::note(int octave, int semitone, int length, int dots) {
  const Parts parts = articulate(noteUnits(settings_.tempo, length, dots), settings_.articulation);
  entries_[0] = {parts.sounding, noteHz(octave, semitone), true};
  count_ = 1;
  // Besides legato, a very short note has no silence: 5 units (tempo 255, length 64) give 5 / 8 =
  // 0.
  if (parts.silent > 0) entries_[count_++] = {parts.silent, 0, false};
  return Step::Note;
}

MusicReader::Step MusicReader::rest(int length, int dots) {
  entries_[0] = {noteUnits(settings_.tempo, length, dots), 0, true};
  count_ = 1;
  return Step::Note;
}

MusicReader::Step MusicReader::next() {
  if (failed_) return Step::Fault;
  count_ = 0;
  for (;;) {
    while (at_ < text_.size() && blank(text_[at_])) ++at_;
    start_ = at_;
    if (at_ == text_.size()) return Step::End;
    const char command = lower(text_[at_++]);
    int n = 0;
    bool present = false;
    switch (command) {
      case 'a':
      case 'b':
      case 'c':
      case 'd':
      case 'e':
      case 'f':
      case 'g': {
        const char letter = command;
        int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'a')];
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '#')) {
          // b+ would be semitone 12, past the end of the table.
          if (letter == 'b' || letter == 'e') return fault();
          ++semitone;
          ++at_;
        } else if (at_ < text_.size() && text_[at_] == '-') {
          if (letter == 'c' || letter == 'f') return fault();
          --semitone;
          ++at_;
        }
        // The result is ignored because the length is optional: "c" and "c0" both take the current
        // default.
        readNumber(n, present);
        if (n > kMaxLength) return fault();
        const int length = n == 0 ? settings_.length : n;
        return note(settings_.octave, semitone, length, readDots());
      }
      case 'n':
        if (!readNumber(n, present) || n > kMaxNoteNumber) return fault();
        if (n == 0) return rest(settings_.length, readDots());
        // Note 49 gives 48 / 12 = 4 and 48 % 12 = 0, the c of octave 4; 84 is the b of octave 6.
        return note((n - 1) / 12, (n - 1) % 12, settings_.length, readDots());
      case 'p':
        // Zero is refused, since the length is a divisor in noteUnits.
        if (!readNumber(n, present) || n < 1 || n > kMaxLength) return fault();
        return rest(n, readDots());
      case 'l':
        if (!readNumber(n, present) || n < 1 || n > kMaxLength) return fault();
        settings_.length = n;
        break;
      case 'o':
        if (!readNumber(n, present) || n > kTopOctave) return fault();
        settings_.octave = n;
        break;
      case 't':
        if (!readNumber(n, present) || n < kMinTempo || n > kMaxTempo) return fault();
        settings_.tempo = n;
        break;
      case '<': settings_.octave = std::max(0, settings_.octave - 1); break;
      case '>': settings_.octave = std::min(kTopOctave, settings_.octave + 1); break;
      case 'm': {
        const char kind = at_ < text_.size() ? lower(text_[at_++]) : '\0';
        switch (kind) {
          // Returns at once so the caller can act on the new mode before reading further.
          case 'f': settings_.mode = Mode::Foreground; return Step::Mode;
          case 'b': settings_.mode = Mode::Background; return Step::Mode;
          case 'l': settings_.articulation = Articulation::Legato; break;
          case 'n': settings_.articulation = Articulation::Normal; break;
          case 's': settings_.articulation = Articulation::Staccato; break;
          default: return fault();
        }
        break;
      }
      default: return fault();
    }
  }
}

}  // namespace brindell::music
