#include "platform/square_voice.h"

#include <algorithm>
#include <cmath>

namespace brindell {

namespace {

// Polynomial correction of a unit step at phase 0, spread over one sample
// either side, which keeps the harmonics above half the sample rate from
// folding back as hiss.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

int SquareVoice::rampSamples(int sampleRate) {
  return std::max(2, static_cast<int>(std::lround(kRampSeconds * sampleRate)));
}

void SquareVoice::render(float* out, int frames, int hz, int sampleRate) {
  const int rampLength = rampSamples(sampleRate);
  if (hz > 0) hz_ = hz;
  ramp_ = std::min(ramp_, rampLength);
  for (int i = 0; i < frames; ++i) {
    ramp_ = std::clamp(ramp_ + (hz > 0 ? 1 : -1), 0, rampLength);
    if (ramp_ == 0) {
      out[i] = 0.0f;
      continue;
    }
    const double dt = hz_ / sampleRate;
    double wave = phase_ < 0.5 ? 1.0 : -1.0;
    wave += polyBlep(phase_, dt);
    wave -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
    const double x = static_cast<double>(ramp_) / rampLength;
    const double gain = x * x * (3.0 - 2.0 * x);  // smoothstep
    out[i] = static_cast<float>(wave * gain * kLevel);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace brindell
