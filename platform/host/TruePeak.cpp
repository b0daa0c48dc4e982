#include "TruePeak.h"

#include <cmath>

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

void TruePeak::Add(const float* samples, size_t count) {
  constexpr int taps = kTapsPerPhase;
  float peak = static_cast<float>(mPeak);
  for (size_t n = 0; n < count; ++n) {
    mHistory[mAt] = samples[n];
    mHistory[mAt + taps] = samples[n];
    mAt = (mAt + 1) % taps;
    // The window, oldest first, is mHistory[mAt .. mAt + taps). The four phases side by side, so
    // each tap is one four-wide multiply and add without reordering any sum.
    const float* window = mHistory + mAt;
    float phase[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < taps; ++k)
      for (int p = 0; p < 4; ++p) phase[p] += kPhases[k][p] * window[k];
    for (float value : phase) peak = std::fmax(peak, std::fabs(value));
  }
  mPeak = peak;
}

double TruePeak::Dbtp() const { return mPeak > 0.0 ? 20.0 * std::log10(mPeak) : kSilentDb; }
