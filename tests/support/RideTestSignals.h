#pragma once

// Synthetic programmes for the ride tests and benchmarks: steady sines at a given meter reading
// and a deterministic programme whose level steps through loud, quiet and silent passages.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "LoudnessMeter.h"

namespace ride_test {

// Peak amplitude of a 997 Hz sine that a momentary meter fed the same signal on both channels
// reads as `levelDb` (about the sine's peak level in dBFS: the K-weighting adds about +0.69 dB
// at 997 Hz, the two channels +3.01 dB and the calibration offset -0.691 dB, and the RMS -3.01 dB).
inline double SineAmplitudeForLevel(double levelDb, double sampleRate) {
  LoudnessMeter meter{};
  meter.Init(0.4, sampleRate, kMeterMomentary);
  const int n = static_cast<int>(4 * sampleRate);
  const int window = static_cast<int>(sampleRate);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = std::sin(2 * std::numbers::pi * 997.0 * i / sampleRate);
    meter.Process(x, x);
    if (i >= n - window) {
      sum += meter.LevelDb();
    }
  }
  const double fullScaleLevel = sum / window;
  return std::pow(10.0, (levelDb - fullScaleLevel) / 20);
}

inline std::vector<double> Sine(double amplitude, double freq, double sampleRate, int frames) {
  std::vector<double> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    x[i] = amplitude * std::sin(2 * std::numbers::pi * freq * i / sampleRate);
  }
  return x;
}

// A passage of a programme: `seconds` of a tone with noise at about `levelDb` (-200: silence).
struct Passage {
  double seconds, levelDb;
};

// A deterministic programme of tones and noise following `passages` (repeated to `frames`).
inline std::vector<double> Programme(const std::vector<Passage>& passages, double freq,
                                     double sampleRate, int frames, uint32_t seed) {
  std::vector<double> x(static_cast<size_t>(frames));
  uint32_t state = seed;
  size_t passage = 0;
  double passageEnd = passages[0].seconds * sampleRate;
  double passageStart = 0.0;
  for (int i = 0; i < frames; ++i) {
    if (i >= passageEnd) {
      passage = (passage + 1) % passages.size();
      passageStart = passageEnd;
      passageEnd += passages[passage].seconds * sampleRate;
    }
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    const double amplitude = std::pow(10.0, passages[passage].levelDb / 20);
    const double t = (i - passageStart) / sampleRate;
    x[i] = amplitude * (0.8 * std::sin(2 * std::numbers::pi * freq * t) + 0.4 * noise);
  }
  return x;
}

}  // namespace ride_test
