#pragma once
// The spectrum of a sustained note and its worst fold-back: the strongest
// component that is no harmonic of the note, anywhere up to half the sample
// rate, against the fundamental. A Kaiser window (beta 20) keeps every
// component's leakage some 150 dB down, so the figure is the voice's and not
// the window's; components within the window's main lobe of a harmonic
// (8 bins, 1.5 Hz over 2^18 samples at 48 kHz) count as that harmonic.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace brindell::testing {

struct FoldBack {
  double db;  // against the fundamental
  double hz;  // where it lies
};

class AliasMeter {
 public:
  // Measures windows of size samples, a power of two.
  explicit AliasMeter(std::size_t size) : window_(size), twiddles_(size / 2) {
    constexpr double kBeta = 20.0;
    for (std::size_t i = 0; i < size; ++i) {
      const double r = 2.0 * static_cast<double>(i) / static_cast<double>(size) - 1.0;
      window_[i] = besselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(kBeta);
    }
    for (std::size_t k = 0; k < size / 2; ++k)
      twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size));
    lobeBins_ = std::sqrt(1.0 + kBeta * kBeta / (std::numbers::pi * std::numbers::pi)) + 1.5;
  }

  std::size_t size() const { return window_.size(); }

  // The first size() samples of x hold the note hz.
  FoldBack worst(std::span<const float> x, double hz, int rate) const {
    const std::size_t n = size();
    std::vector<std::complex<double>> bins(n);
    for (std::size_t i = 0; i < n; ++i) bins[i] = x[i] * window_[i];
    transform(bins);
    const double binHz = static_cast<double>(rate) / static_cast<double>(n);
    const double lobeHz = lobeBins_ * binHz;
    double fundamental = 0, strongest = 1e-300, strongestHz = 0;
    for (std::size_t b = 0; b <= n / 2; ++b) {
      const double at = static_cast<double>(b) * binHz;
      const double magnitude = std::abs(bins[b]);
      if (std::abs(at - hz) <= lobeHz) fundamental = std::max(fundamental, magnitude);
      if (std::abs(at - std::round(at / hz) * hz) <= lobeHz) continue;  // a harmonic (or DC)
      if (magnitude > strongest) {
        strongest = magnitude;
        strongestHz = at;
      }
    }
    return {20.0 * std::log10(strongest / fundamental), strongestHz};
  }

 private:
  static double besselI0(double x) {
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 100 && term > sum * 1e-17; ++k) {
      const double f = x / (2.0 * k);
      term *= f * f;
      sum += term;
    }
    return sum;
  }

  // In-place radix-2 FFT.
  void transform(std::vector<std::complex<double>>& a) const {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
      std::size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t half = 1; half < n; half <<= 1) {
      const std::size_t stride = n / (2 * half);
      for (std::size_t start = 0; start < n; start += 2 * half)
        for (std::size_t k = 0; k < half; ++k) {
          const std::complex<double> u = a[start + k], v = a[start + k + half] * twiddles_[k * stride];
          a[start + k] = u + v;
          a[start + k + half] = u - v;
        }
    }
  }

  std::vector<double> window_;
  std::vector<std::complex<double>> twiddles_;
  double lobeBins_ = 0;
};

// The amplitude of one frequency in a stretch of samples (Goertzel).
inline double amplitudeAt(std::span<const float> x, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2 * std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(x.size());
}

}  // namespace brindell::testing
