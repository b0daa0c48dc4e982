#pragma once

#include <cstddef>
#include <vector>

/**
 * The true peak of a mono programme by ITU-R BS.1770: the largest magnitude of the signal
 * oversampled four times by the recommendation's 48-tap interpolator, which finds the peaks
 * between the samples that a converter will reconstruct. Measured as the programme passes; the
 * peak is finite for any finite samples, up to a float's largest.
 * [any thread; one object per thread]
 */
class TruePeak {
 public:
  /** What Dbtp gives for a programme that never leaves zero. */
  static constexpr double kSilentDb = -1.0e9;

  void Add(const float* samples, size_t count);
  /** The largest magnitude so far, full scale 1.0. */
  double Peak() const { return mPeak; }
  /** Peak() in dBTP, or kSilentDb. */
  double Dbtp() const;

  static constexpr int kTapsPerPhase = 12;

 private:
  // The last kTapsPerPhase - 1 samples, then the block being measured.
  std::vector<float> mLine = std::vector<float>(kTapsPerPhase - 1, 0.0f);
  double mPeak = 0.0;
};
