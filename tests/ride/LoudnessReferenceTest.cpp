// Cross-check of the momentary meter against libebur128, an independent implementation of the
// loudness standard: the same steady sine must read the same loudness.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "LoudnessMeter.h"

namespace {

struct Levels {
  double ours, reference;  // means over the measuring window, LUFS
};

// Feeds `seconds` of a 997 Hz sine at `dbfs` peak to both meters (ours with silence on channel 2,
// the reference as a mono stream) and averages both levels once per 10 ms over the last second.
Levels MeasureSine(double sampleRate, double dbfs, double seconds) {
  const double amplitude = std::pow(10.0, dbfs / 20);
  const int chunk = static_cast<int>(sampleRate / 100);  // 10 ms
  const int chunks = static_cast<int>(seconds * 100);
  const int windowStart = chunks - 100;

  LoudnessMeter meter{};
  meter.Init(0.4, sampleRate, kMeterMomentary);
  ebur128_state* reference =
      ebur128_init(1, static_cast<unsigned long>(sampleRate), EBUR128_MODE_M);
  EXPECT_NE(reference, nullptr);

  std::vector<double> block(static_cast<size_t>(chunk));
  long n = 0;
  Levels sum{0.0, 0.0};
  for (int c = 0; c < chunks; ++c) {
    for (double& x : block) {
      x = amplitude *
          std::sin(2 * std::numbers::pi * 997.0 * static_cast<double>(n++) / sampleRate);
      meter.Process(x, 0.0);
    }
    ebur128_add_frames_double(reference, block.data(), block.size());
    if (c >= windowStart) {
      double momentary = 0.0;
      ebur128_loudness_momentary(reference, &momentary);
      sum.ours += meter.LevelDb();
      sum.reference += momentary;
    }
  }
  ebur128_destroy(&reference);
  return {sum.ours / 100, sum.reference / 100};
}

TEST(LoudnessReference, MomentaryMeterAgreesWithLibebur128) {
  for (double sampleRate : {48000.0, 44100.0}) {
    for (double dbfs : {-20.0, -40.0}) {
      const Levels levels = MeasureSine(sampleRate, dbfs, 4.0);
      EXPECT_NEAR(levels.ours, levels.reference, 0.05) << sampleRate << " Hz, " << dbfs << " dBFS";
      // Sanity of the peer itself: a sine reads its RMS level minus the K-weighting's calibration.
      EXPECT_NEAR(levels.reference, dbfs - 3.01, 0.1) << sampleRate;
    }
  }
}

}  // namespace
