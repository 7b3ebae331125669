#include "machine/square_voice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brindell {

namespace {

constexpr int kHalfSpan = SquareVoice::kHalfSpan;
constexpr int kSpan = SquareVoice::kSpan;
constexpr int kPhases = SquareVoice::kPhases;

// The low-pass each edge goes through: a sinc cut off at 0.43 of the sample
// rate under a Kaiser window (beta 6.5) 2 x kHalfSpan samples long. Flat to
// 0.37 of the rate (17.8 kHz at 48 kHz) and at least 67 dB down from half
// the rate on, which leaves every fold-back some 90 dB under the
// fundamental for notes up to octave 4 and 84 dB above, where the harmonics
// are fewer and louder.
constexpr double kCutoff = 0.43;
constexpr double kBeta = 6.5;

// Enough of sin, sqrt and the Bessel function for the table to be worked
// out by the compiler, within its step limits.
constexpr double sinPi(double x) {
  x -= 2.0 * static_cast<double>(static_cast<long long>(x / 2.0));  // -2 … 2
  if (x > 1.0) x -= 2.0;
  if (x < -1.0) x += 2.0;
  if (x > 0.5) x = 1.0 - x;
  if (x < -0.5) x = -1.0 - x;
  const double y = std::numbers::pi * x, y2 = y * y;
  double term = y, sum = y;
  for (int k = 1; k < 11; ++k) {
    term *= -y2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

constexpr double squareRoot(double v) {  // 0 … 1
  if (v <= 0.0) return 0.0;
  double r = 1.0;
  for (double last = 0.0; r != last;) {
    last = r;
    r = 0.5 * (r + v / r);
  }
  return r;
}

constexpr double besselI0(double x) {
  const double q = x * x / 4.0;
  double term = 1.0, sum = 1.0;
  for (int k = 1; term > sum * 1e-17; ++k) {
    term *= q / static_cast<double>(k * k);
    sum += term;
  }
  return sum;
}

// The filter's impulse response, t samples from its centre.
constexpr double kernel(double t) {
  constexpr double kWindowScale = 2.0 * kCutoff / besselI0(kBeta);
  const double x = 2.0 * kCutoff * t;
  const double sinc = x == 0.0 ? 1.0 : sinPi(x) / (std::numbers::pi * x);
  const double r = t / kHalfSpan;
  return kWindowScale * sinc * besselI0(kBeta * squareRoot(1.0 - r * r));
}

// What a band-limited unit step adds to the plain one: row p for an edge p /
// kPhases of a sample before the sample at column kHalfSpan, which is the
// first on the new side of the edge; the row after the last closes the
// interpolation.
using StepTable = std::array<std::array<float, kSpan>, kPhases + 1>;

constexpr StepTable makeStepTable() {
  // The step response at t = -kHalfSpan + m / kPhases, by Simpson's rule.
  constexpr int kPoints = kSpan * kPhases + 1;
  std::array<double, kPoints> step{};
  const double h = 1.0 / kPhases;
  double left = kernel(-kHalfSpan);
  for (int m = 1; m < kPoints; ++m) {
    const double t = -kHalfSpan + m * h, right = kernel(t);
    step[m] = step[m - 1] + h / 6.0 * (left + 4.0 * kernel(t - h / 2.0) + right);
    left = right;
  }
  StepTable table{};
  for (int p = 0; p <= kPhases; ++p)
    for (int col = 0; col < kSpan; ++col)
      table[p][col] = static_cast<float>(step[col * kPhases + p] / step[kPoints - 1] - (col >= kHalfSpan ? 1.0 : 0.0));
  return table;
}

constexpr StepTable kStepTable = makeStepTable();

constexpr std::size_t slot(std::int64_t sample, int size) { return static_cast<std::size_t>(sample % size); }

}  // namespace

int SquareVoice::rampSamples(int sampleRate) {
  return std::max(2, static_cast<int>(std::lround(kRampSeconds * sampleRate)));
}

double SquareVoice::rampGain(int ramp, int rampLength) {
  const double x = static_cast<double>(ramp) / rampLength;
  return x * x * (3.0 - 2.0 * x);
}

void SquareVoice::fadeOut(std::span<float> samples, int sampleRate) {
  const int length = rampSamples(sampleRate);
  for (int i = 0; i < length && static_cast<std::size_t>(i) < samples.size(); ++i)
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(samples[static_cast<std::size_t>(i)] * rampGain(length - 1 - i, length));
}

void SquareVoice::render(float* out, int frames, int hz, int sampleRate) {
  const int rampLength = rampSamples(sampleRate);
  // A note out of silence starts from the wave's first phase, so that it is
  // the same samples wherever it is played, whatever played before it.
  if (hz > 0 && ramp_ == 0) *this = SquareVoice{};
  if (hz > 0) hz_ = hz;
  ramp_ = std::min(ramp_, rampLength);
  // A tone at half the rate or above cannot be sampled; held there, a sample
  // crosses one edge at most, as step() needs.
  const double dt = std::min(hz_ / sampleRate, 0.5);
  for (int i = 0; i < frames; ++i) {
    ramp_ = std::clamp(ramp_ + (hz > 0 ? 1 : -1), 0, rampLength);
    if (ramp_ == 0) {
      out[i] = 0.0f;
      continue;
    }
    if (dt != dt_) retune(dt);
    if (ramp_ == rampLength) {
      // A note under way at its full level: the same sums as below with
      // none of the ramp's, up to the sample at which the steps move on.
      const int run = std::min(frames - i, static_cast<int>(kHalfSpan + kSpan - 1 - (out_ - base_)));
      if (run > 0) {
        // step() on local copies: an edge's step touches none of them.
        double phase = phase_;
        std::int64_t ahead = ahead_;
        float* steps = pending_.data() + (out_ - base_);
        for (int k = 0; k < run; ++k) {
          const double wave = (phases_[slot(out_ + k, kHistory)] < 0.5 ? 1.0 : -1.0) + steps[k];
          steps[k] = 0.0f;
          out[i + k] = static_cast<float>(wave * kSquareLevel);
          stepOn(phase, ahead);
        }
        phase_ = phase;
        ahead_ = ahead;
        out_ += run;
        i += run - 1;
        continue;
      }
    }
    float& steps = pending_[static_cast<std::size_t>(out_ - base_)];
    const double wave = (phases_[slot(out_, kHistory)] < 0.5 ? 1.0 : -1.0) + steps;
    steps = 0.0f;
    const double gain = ramp_ < rampLength ? rampGain(ramp_, rampLength) : 1.0;
    out[i] = static_cast<float>(wave * gain * kSquareLevel);
    if (++out_ - base_ == kHalfSpan + kSpan) {
      std::copy(pending_.begin() + kSpan, pending_.end(), pending_.begin());
      std::fill(pending_.end() - kSpan, pending_.end(), 0.0f);
      base_ += kSpan;
    }
    step();
  }
}

// Moves the wave on a sample ahead of what is written, adding the step of
// any edge it crosses.
void SquareVoice::step() { stepOn(phase_, ahead_); }

void SquareVoice::stepOn(double& phase, std::int64_t& ahead) {
  const double before = phase;
  phase += dt_;
  ++ahead;
  if (phase >= 1.0) {
    phase -= 1.0;
    edge({ahead, phase / dt_, 2.0f});
  } else if (before < 0.5 && phase >= 0.5) {
    edge({ahead, (phase - 0.5) / dt_, -2.0f});
  }
  phases_[slot(ahead, kHistory)] = phase;
}

void SquareVoice::edge(const Edge& e) {
  addStep(e, 1.0f);
  edges_[slot(edgeCount_++, kEdges)] = e;
}

void SquareVoice::addStep(const Edge& edge, float sign) {
  const double x = edge.past * kPhases;
  const int row = std::min(static_cast<int>(x), kPhases - 1);
  const float f = static_cast<float>(x - row);
  const float* a = kStepTable[static_cast<std::size_t>(row)].data();
  const float* b = kStepTable[static_cast<std::size_t>(row) + 1].data();
  float* to = pending_.data() + (edge.at - kHalfSpan - base_);
  const float size = sign * edge.size;
  for (int j = 0; j < kSpan; ++j) to[j] += size * (a[j] + f * (b[j] - a[j]));
}

// A new pitch (or rate) takes effect at the next sample written, as with a
// plain square: the edges worked out ahead at the old one are taken back
// and the wave is worked out ahead again from that sample's phase.
void SquareVoice::retune(double dt) {
  while (edgeCount_ > 0 && edges_[slot(edgeCount_ - 1, kEdges)].at > out_) {
    --edgeCount_;
    addStep(edges_[slot(edgeCount_, kEdges)], -1.0f);
  }
  ahead_ = out_;
  phase_ = phases_[slot(out_, kHistory)];
  dt_ = dt;
  for (int i = 0; i < kHalfSpan; ++i) step();
}

}  // namespace brindell
