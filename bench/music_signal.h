#pragma once
// Reads back what the speaker sent to a sound device: where each note starts
// and stops (the voice is exactly 0 in silences, after its fade-out), and the
// frequency of a stretch of one note.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace brindell::bench {

// The float samples SDL's disk audio driver wrote.
inline std::vector<float> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

struct Sounded {
  std::int64_t start;  // first sample of the note
  std::int64_t end;    // first sample of the silence after it (the fade excluded)
};

// Runs of sound separated by at least minGap zero samples; fade is the
// voice's ramp length, whose release runs on past the note's end.
inline std::vector<Sounded> soundedNotes(std::span<const float> x, int fade, int minGap = 8) {
  std::vector<Sounded> notes;
  std::int64_t zeros = minGap, lastSound = -1;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(x.size()); ++i) {
    if (x[static_cast<std::size_t>(i)] == 0.0f) {
      ++zeros;
      continue;
    }
    if (zeros >= minGap) {
      if (!notes.empty()) notes.back().end = lastSound + 1 - (fade - 1);
      notes.push_back({i, -1});
    }
    zeros = 0;
    lastSound = i;
  }
  if (!notes.empty()) notes.back().end = lastSound + 1 - (fade - 1);
  return notes;
}

// Frequency from the rising zero crossings, placed between samples.
inline double measuredHz(std::span<const float> x, int rate) {
  double first = -1, last = -1;
  int rises = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double at = static_cast<double>(i) - x[i] / (x[i] - x[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++rises;
    }
  }
  return rises > 1 ? (rises - 1) * rate / (last - first) : 0.0;
}

}  // namespace brindell::bench
