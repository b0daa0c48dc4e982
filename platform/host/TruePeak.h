#pragma once

#include <cstddef>

/**
 * The true peak of a mono programme by ITU-R BS.1770: the largest magnitude of the signal
 * oversampled four times by the recommendation's 48-tap interpolator, which finds the peaks
 * between the samples that a converter will reconstruct. Measured as the programme passes.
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
  // The last kTapsPerPhase samples, newest last, written twice over so a window is contiguous.
  float mHistory[2 * kTapsPerPhase] = {};
  int mAt = 0;
  double mPeak = 0.0;
};
