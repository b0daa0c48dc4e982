/*
 * Turns fixed analogue constants into K-weighting coefficients for one sample rate and prepares a
 * meter with them. Init picks the offset and integration time by type, designs both channels'
 * stages and ends silent. A new rate therefore needs Init again, which drops the running level.
 */
#include "LoudnessMeter.h"

#include <cmath>

namespace {

// Analogue parameters of the two stages; pi_f0 is π × f0 as the design uses it.
struct StageConstants {
  double f0, pi_f0, Q, wQ, wK2, w1;
};

// The gain is wK2 = 1 at DC and w1 = 1.585, about +4 dB, at Nyquist.
constexpr StageConstants kShelf = {
    1681.974450955532, 5284.078578647624, 0.70717523695542, 1.25872093023256, 1.0,
    1.58486470113086};
// Zero wQ and wK2 leave a numerator of w1 × (1, -2, 1) / a0, which blocks DC.
constexpr StageConstants kHighPass = {
    38.13547087611304, 119.80611514558424, 0.50032703732504, 0.0, 0.0, 1.00499489871469};

// The level of this factor is -0.691 dB.
constexpr double kWeightedOffset = 0.9235278572249818;

void Design(KWeightingStage& s, const StageConstants& c, double sampleRate) {
  s.fs = sampleRate;
  s.f0 = c.f0;
  s.Q = c.Q;
  s.wQ = c.wQ;
  s.wK2 = c.wK2;
  s.w1 = c.w1;
  s.K = std::tan(c.pi_f0 / sampleRate);
  s.K2 = s.K * s.K;
  s.a0 = s.K2 + s.K / s.Q + 1;
  s.a0n = 1.0;
  s.a1 = 2 * (s.K2 - 1) / s.a0;
  s.a2 = (s.K2 - s.K / s.Q + 1) / s.a0;
  s.b0 = (s.wK2 * s.K2 + s.wQ * s.K / s.Q + s.w1) / s.a0;
  s.b1 = 2 * (s.wK2 * s.K2 - s.w1) / s.a0;
  s.b2 = (s.wK2 * s.K2 - s.wQ * s.K / s.Q + s.w1) / s.a0;
}

}  // namespace

void KWeightingStage::DesignShelf(double sampleRate) { Design(*this, kShelf, sampleRate); }

void KWeightingStage::DesignHighPass(double sampleRate) { Design(*this, kHighPass, sampleRate); }

void LoudnessMeter::Init(double seconds, double sampleRate, int meterType) {
  type = meterType;
  const bool weighted = meterType >= kMeterMomentary && meterType <= kMeterWeightedMean;
  offset = weighted ? kWeightedOffset : 1.0;

  double time = seconds;
  if (meterType == kMeterMomentary) {
    time = 0.4;
  } else if (meterType == kMeterShortTerm) {
    time = 3.0;
  }
  // For 0.4 s at 48000 Hz the exponent is -1/19200, so 19200 steps leave a tenth.
  coef = std::pow(10.0, -1 / (time * sampleRate));

  stages[0].DesignShelf(sampleRate);
  stages[2].DesignShelf(sampleRate);
  stages[1].DesignHighPass(sampleRate);
  stages[3].DesignHighPass(sampleRate);
  ClearState();
}

void LoudnessMeter::ClearState() {
  ms = 0.0;
  for (KWeightingStage& stage : stages) {
    stage.ClearState();
  }
}
