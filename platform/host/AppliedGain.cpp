#include "AppliedGain.h"

#include <algorithm>
#include <cmath>

GainRange AppliedGain::Measure(const std::vector<float>& input, const std::vector<float>& output,
                               int rate) {
  GainRange range;
  const size_t window = static_cast<size_t>(std::max(1.0, rate * kWindowSeconds));
  const size_t length = std::min(input.size(), output.size());
  const double quiet = std::pow(10.0, kQuietDb / 10.0);
  for (size_t start = 0; start + window <= length; start += window) {
    double inSum = 0.0, outSum = 0.0;
    for (size_t i = start; i < start + window; ++i) {
      inSum += double(input[i]) * input[i];
      outSum += double(output[i]) * output[i];
    }
    if (inSum / double(window) < quiet) continue;
    // A silent output window gives the floor of the dB scale, not minus infinity.
    const double gainDb = 10.0 * std::log10(std::max(outSum, 1e-30) / inSum);
    if (!range.mValid) {
      range = GainRange{true, gainDb, gainDb};
    } else {
      range.mMinDb = std::min(range.mMinDb, gainDb);
      range.mMaxDb = std::max(range.mMaxDb, gainDb);
    }
  }
  return range;
}
