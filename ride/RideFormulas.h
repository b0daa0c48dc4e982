#pragma once

#include <algorithm>
#include <cmath>

// The ride's per-sample formulas, each written once. The plain reference ride and the fast loop
// both call these, so a change here changes both alike; a shortcut of the loop that relies on a
// formula's shape says so where it sits. Every operation and its order are part of the result:
// the exactness test compares the loop with the reference bit for bit.
//
// Levels and gains in dB. Inline on purpose: called per sample. [any thread]

/** Added to every band-filter section's input and output: keeps a decaying state out of the
 *  subnormal range, and is part of the result. */
inline constexpr double kBiquadOffset = 1e-24;

/** The same for each K-weighting stage of a loudness meter. */
inline constexpr double kKWeightingOffset = 1e-25;

/** A level rounded to 0.1 dB as the gate compares it, half a tenth rounding up. The level floor
 *  stays what it is: floor(-1439.5) / 10 is -144.0. */
[[gnu::always_inline]] inline double RoundedGateLevelDb(double levelDb) {
  return std::floor(levelDb * 10 + 0.5) / 10;
}

/** Whether the gate is open: a rounded level that reaches the threshold opens it, so a level
 *  rounding exactly to NoiseLevel opens the gate at NoiseLevel. */
[[gnu::always_inline]] inline bool GateOpens(double roundedGateLevelDb, double noiseLevelDb) {
  return roundedGateLevelDb >= noiseLevelDb;
}

/** The open gate's gain in the modes keyed by a meter (Internal, SideChain1): the distance from
 *  the programme's level to the target. */
[[gnu::always_inline]] inline double TargetGainDb(double targetLevelDb, double programmeLevelDb) {
  return targetLevelDb - programmeLevelDb;
}

/** The open gate's gain in SideChain2: the distance from the programme's level to the side
 *  chain's. */
[[gnu::always_inline]] inline double SideChainGainDb(double sideLevelDb, double programmeLevelDb) {
  return sideLevelDb - programmeLevelDb;
}

/** The range limit of an open gate's gain: raised to RangeMin first, then cut to RangeMax, so
 *  with RangeMin above RangeMax every gain ends at RangeMax. */
[[gnu::always_inline]] inline double RangeLimitedDb(double gainDb, double rangeMinDb,
                                                    double rangeMaxDb) {
  return std::min(std::max(gainDb, rangeMinDb), rangeMaxDb);
}

/** A closed gate's gain, never range-limited: with GainHold (the mirror is 1) the last open
 *  gate's gain, which was limited when it was taken; otherwise IdleGain as set. */
[[gnu::always_inline]] inline double ClosedGateGainDb(bool gainHold, double lastActiveGainDb,
                                                      double idleGainDb) {
  return gainHold ? lastActiveGainDb : idleGainDb;
}

/** One step of the gain smoothing toward wantedDb; coefficient is the per-sample
 *  10^(-1 / (Sensitivity / 1000 × rate)). */
[[gnu::always_inline]] inline double SmoothedGainDb(double smoothedDb, double wantedDb,
                                                    double coefficient) {
  return (smoothedDb - wantedDb) * coefficient + wantedDb;
}
