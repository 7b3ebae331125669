#pragma once
// The speaker's one voice: a band-limited square wave. Each edge of the
// square is a step from a table of a windowed-sinc low-pass's step response,
// centred on the edge's exact time, so the harmonics above half the sample
// rate are gone before they can fold back into whistles under the note. The
// phase runs on from note to note while the voice sounds and starts afresh
// out of silence, and every start and stop is a short smooth ramp, so
// neither note edges nor pitch changes click.
#include <array>
#include <cstdint>
#include <numbers>
#include <span>

namespace brindell {

class SquareVoice {
 public:
  // The square wave's level: the plateau of a low note, which sets the
  // loudness of every note.
  static constexpr float kSquareLevel = 0.18f;
  // Peak level of a sounding note: band-limiting overshoots the plateau by
  // about 18% beside each edge, and the top notes, which keep only their
  // fundamental, peak at 4/pi of the square's level.
  static constexpr float kLevel = kSquareLevel * 4.0f / std::numbers::pi_v<float>;
  // Length of the fade in and out at note edges.
  static constexpr double kRampSeconds = 0.0015;

  // Each step spreads over this many samples either side of its edge.
  static constexpr int kHalfSpan = 16;
  static constexpr int kSpan = 2 * kHalfSpan;
  // Table rows per sample of edge position, interpolated between.
  static constexpr int kPhases = 32;

  static int rampSamples(int sampleRate);
  // The gain ramp samples into a fade of rampLength samples: a smoothstep.
  static double rampGain(int ramp, int rampLength);
  // A note's closing fade laid over the first rampSamples of `samples`
  // (what would have sounded next), as when the sound stops mid-note.
  static void fadeOut(std::span<float> samples, int sampleRate);

  // Writes frames samples of the tone hz; 0 fades out to silence.
  void render(float* out, int frames, int hz, int sampleRate);
  // Faded out: nothing sounds.
  bool silent() const { return ramp_ == 0; }

 private:
  // The wave is worked out kHalfSpan samples ahead of what is written, so
  // that each edge's step can start before the edge.
  static constexpr int kHistory = 64;  // phases kept, more than kHalfSpan + 1
  static constexpr int kEdges = 32;    // edges kept, more than there can be in kHalfSpan + 1 samples
  static constexpr int kPending = 3 * kSpan;

  struct Edge {
    std::int64_t at;  // first sample on the new side of the edge
    double past;      // how far that sample lies past the edge, 0 … 1
    float size;       // +2 rising, -2 falling
  };

  void step();
  // step() for a wave at `phase`, `ahead`: the render loop's own copies.
  void stepOn(double& phase, std::int64_t& ahead);
  void edge(const Edge& e);
  void addStep(const Edge& edge, float sign);
  void retune(double dt);

  double hz_ = 0;  // pitch kept through the fade after a note
  int ramp_ = 0;   // 0 … rampSamples: how far faded in
  double dt_ = 0;  // cycles per sample the wave is being worked out at

  std::int64_t out_ = 0;    // next sample to write
  std::int64_t ahead_ = 0;  // last sample whose phase is known: out_ + kHalfSpan once sounding
  double phase_ = 0.25;     // at ahead_: 0 … 1, rising edge at 0, falling at 0.5; starts mid-plateau
  std::array<double, kHistory> phases_{0.25};  // by sample, modulo kHistory; sample 0 mid-plateau
  std::array<Edge, kEdges> edges_{};           // the latest edges, modulo kEdges
  std::int64_t edgeCount_ = 0;
  // What the steps add to the plain square, from sample base_ on; out_ -
  // base_ stays within kHalfSpan … kHalfSpan + kSpan, so a step that
  // starts up to kHalfSpan samples before out_ still lands in the array.
  std::array<float, kPending> pending_{};
  std::int64_t base_ = -kHalfSpan;
};

}  // namespace brindell
