#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The interpolator's four phases, oldest sample's tap first (BS.1770, annex 2).
alignas(16) constexpr float kPhases[TruePeak::kTapsPerPhase][4] = {
    {0.0017089843750f, -0.0291748046875f, -0.0189208984375f, -0.0083007812500f},
    {0.0109863281250f, 0.0292968750000f, 0.0330810546875f, 0.0148925781250f},
    {-0.0196533203125f, -0.0517578125000f, -0.0582275390625f, -0.0266113281250f},
    {0.0332031250000f, 0.0891113281250f, 0.1015625000000f, 0.0476074218750f},
    {-0.0594482421875f, -0.1665039062500f, -0.2003173828125f, -0.1022949218750f},
    {0.1373291015625f, 0.4650878906250f, 0.7797851562500f, 0.9721679687500f},
    {0.9721679687500f, 0.7797851562500f, 0.4650878906250f, 0.1373291015625f},
    {-0.1022949218750f, -0.2003173828125f, -0.1665039062500f, -0.0594482421875f},
    {0.0476074218750f, 0.1015625000000f, 0.0891113281250f, 0.0332031250000f},
    {-0.0266113281250f, -0.0582275390625f, -0.0517578125000f, -0.0196533203125f},
    {0.0148925781250f, 0.0330810546875f, 0.0292968750000f, 0.0109863281250f},
    {-0.0083007812500f, -0.0189208984375f, -0.0291748046875f, 0.0017089843750f},
};

}  // namespace

namespace {

using Float4 = float __attribute__((vector_size(16)));

Float4 Magnitude(Float4 value) { return value < 0.0f ? -value : value; }

// A comparison with a value that is not a number is false: such a value never becomes the peak.
Float4 Larger(Float4 a, Float4 b) { return a > b ? a : b; }

// The largest magnitude of count samples (count a multiple of 4).
float LargestOf(const float* samples, size_t count) {
  Float4 largest = {0.0f, 0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < count; i += 4) {
    Float4 four;
    std::memcpy(&four, samples + i, sizeof four);
    largest = Larger(Magnitude(four), largest);
  }
  return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
}

// No phase's output exceeds the largest magnitude in its window times this (the largest sum of
// the magnitudes of one phase's taps, rounded up).
constexpr float kGainBound = 2.03f;

// Output samples measured at a time, between two checks against the bound.
constexpr size_t kStretch = 32;

// A stretch whose samples are all at most this large keeps every sum of the interpolator well
// inside a float's range; one with larger samples (up to a float's largest, whose peak between
// the samples a float cannot hold) is measured in double.
constexpr float kLargestInFloat = std::numeric_limits<float>::max() / 4.0f;

// The largest magnitude of the samples and the interpolator's outputs for line[start + taps - 1]
// to line[end + taps - 2], in double.
double StretchPeakInDouble(const float* line, size_t start, size_t end) {
  constexpr size_t taps = TruePeak::kTapsPerPhase;
  double largest = 0.0;
  for (size_t n = start; n < end; ++n) {
    const float* taps0 = line + n;
    const double own = std::fabs(double(taps0[taps - 1]));
    if (own > largest) largest = own;
    for (int phase = 0; phase < 4; ++phase) {
      double sum = 0.0;
      for (size_t k = 0; k < taps; ++k) sum += double(kPhases[k][phase]) * double(taps0[k]);
      if (std::fabs(sum) > largest) largest = std::fabs(sum);
    }
  }
  return largest;
}

}  // namespace

void TruePeak::Add(const float* samples, size_t count) {
  constexpr size_t taps = kTapsPerPhase;
  mLine.insert(mLine.end(), samples, samples + count);
  // Padded so a stretch's window can be read four at a time past the end; the pad is zeros.
  const size_t padded = mLine.size();
  mLine.resize(padded + kStretch + 4, 0.0f);
  // The four phases side by side in one vector: each tap is one four-wide multiply and add, and
  // no sum is reordered.
  Float4 phases[taps];
  for (size_t k = 0; k < taps; ++k)
    phases[k] = Float4{kPhases[k][0], kPhases[k][1], kPhases[k][2], kPhases[k][3]};
  double peak = mPeak;
  const float* line = mLine.data();
  for (size_t start = 0; start < count; start += kStretch) {
    const size_t end = std::min(count, start + kStretch);
    // A stretch whose samples are all too small to reach the peak so far cannot raise it.
    const size_t window = (end - start + taps - 1 + 3) / 4 * 4;
    const float largestIn = LargestOf(line + start, window);
    if (double(largestIn * kGainBound) <= peak) continue;
    if (largestIn > kLargestInFloat) {
      peak = std::max(peak, StretchPeakInDouble(line, start, end));
      continue;
    }
    // Below the bound here, so a float holds the peak so far.
    const float floatPeak = static_cast<float>(peak);
    Float4 largest = {floatPeak, floatPeak, floatPeak, floatPeak};
    for (size_t n = start; n < end; ++n) {
      const float* taps0 = line + n;  // oldest first
      // The samples themselves count too: no phase of the interpolator passes them unchanged.
      const float own = std::fabs(taps0[taps - 1]);
      if (own > largest[0]) largest[0] = own;
      Float4 sum = phases[0] * taps0[0];
      for (size_t k = 1; k < taps; ++k) sum += phases[k] * taps0[k];
      largest = Larger(Magnitude(sum), largest);
    }
    peak = std::max(
        peak, double(std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]))));
  }
  mPeak = peak;
  mLine.resize(padded);
  mLine.erase(mLine.begin(), mLine.end() - long(taps - 1));
}

double TruePeak::Dbtp() const { return mPeak > 0.0 ? 20.0 * std::log10(mPeak) : kSilentDb; }
