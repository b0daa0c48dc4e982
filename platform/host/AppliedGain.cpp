/*
 * Adds up the squared samples of both signals until a window is full, then widens the range to
 * take in that window's output-to-input energy ratio in dB.
 */
#include "AppliedGain.h"

#include <algorithm>
#include <cmath>

// At 48000 Hz a window is 2400 samples, and mQuiet is 1e-6. The minimum of one sample matters
// because an empty window would leave Add looping without progress.
AppliedGain::AppliedGain(int rate)
    : mWindow(static_cast<size_t>(std::max(1.0, rate * kWindowSeconds))),
      mQuiet(std::pow(10.0, kQuietDb / 10.0)) {}

void AppliedGain::Add(const float* input, const float* output, size_t count) {
  while (count > 0) {
    // Up to the end of the window, without a test per sample.
    const size_t run = std::min(count, mWindow - mInWindow);
    double inSum = mInSum, outSum = mOutSum;
    for (size_t i = 0; i < run; ++i) {
      inSum += double(input[i]) * input[i];
      outSum += double(output[i]) * output[i];
    }
    input += run;
    output += run;
    count -= run;
    mInWindow += run;
    // An unfinished window is carried over to the next call, so block sizes do not affect the
    // result.
    if (mInWindow < mWindow) {
      mInSum = inSum;
      mOutSum = outSum;
      break;
    }
    mInSum = mOutSum = 0.0;
    mInWindow = 0;
    // This test also keeps a zero inSum out of the division below.
    if (inSum / double(mWindow) < mQuiet) continue;
    // A silent output window gives the floor of the dB scale, not minus infinity.
    const double gainDb = 10.0 * std::log10(std::max(outSum, 1e-30) / inSum);
    if (!mRange.mValid) {
      mRange = GainRange{true, gainDb, gainDb};
    } else {
      mRange.mMinDb = std::min(mRange.mMinDb, gainDb);
      mRange.mMaxDb = std::max(mRange.mMaxDb, gainDb);
    }
  }
}

GainRange AppliedGain::Measure(const std::vector<float>& input, const std::vector<float>& output,
                               int rate) {
  AppliedGain gain(rate);
  gain.Add(input.data(), output.data(), std::min(input.size(), output.size()));
  return gain.Range();
}
