#pragma once

#include <cmath>

#include "DbConversion.h"
#include "RideFormulas.h"
#include "SecondOrderStep.h"

/** Meter types. Any other value behaves like kMeterSum. */
enum LoudnessMeterType {
  kMeterSum = 0,           // unweighted, p = L² + R²
  kMeterMean = 1,          // unweighted, p = (L² + R²) × 0.5
  kMeterMomentary = 2,     // K-weighted, T = 0.4 s whatever time is given
  kMeterShortTerm = 3,     // K-weighted, T = 3.0 s whatever time is given
  kMeterWeighted = 4,      // K-weighted, the given time
  kMeterWeightedMean = 5,  // K-weighted, the given time, p halved
};

/** What a K-weighting stage carries from sample to sample: the last two inputs (offset
 *  included) and outputs. */
struct KWeightingState {
  double x1, x2, y1, y2;

  bool IsFinite() const {
    return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
  }
};

/** A K-weighting stage's design for one rate: the analogue parameters it was made from, the
 *  bilinear transform's intermediate values, and the normalised coefficients the samples use.
 *  Set once per Init, never per sample. */
struct KWeightingDesign {
  double fs;           // Hz, rate of the design
  double f0;           // Hz, nominal corner; the design uses the constant π × f0 directly
  double wQ, wK2, w1;  // numerator weights of the K/Q, K² and constant terms
  double Q;
  double K, K2;                    // tan(π × f0 / fs) and its square
  double a0;                       // K2 + K / Q + 1
  double a0n, a1, a2, b0, b1, b2;  // normalised; a0n is 1.0
};

/**
 * One second-order stage of the K-weighting, designed by bilinear transform from analogue
 * parameters for the running rate. The offset kKWeightingOffset on its input and its output
 * keeps decaying states out of the subnormal range and is part of the result.
 */
struct KWeightingStage {
  KWeightingState state;
  KWeightingDesign design;

  /** The +4 dB high-frequency shelf (the pre-filter of the loudness standard) for fs Hz. */
  void DesignShelf(double sampleRate);

  /** The revised low-frequency B-curve high-pass for fs Hz. */
  void DesignHighPass(double sampleRate);

  [[gnu::always_inline]] double Process(double x) {
    const KWeightingDesign& d = design;
    KWeightingState& s = state;
    // The sum is divided by a0n, which every design sets to exactly 1.0; x / 1.0 is x bit for bit,
    // so the division is left out.
    double y;
    SecondOrderStep(d.b0, d.b1, d.b2, d.a1, d.a2, s.x1, s.x2, s.y1, s.y2, x + kKWeightingOffset,
                    kKWeightingOffset, y);
    return y;
  }

  void ClearState() { state = {}; }

  bool StateIsFinite() const { return state.IsFinite(); }
};

/** One sample of a meter's integration: the mean square moves toward the power p by the
 *  per-sample coefficient. T is a double, or a vector of doubles with one meter per lane. */
template <class T>
[[gnu::always_inline]] inline void IntegrateMeanSquare(T& ms, const T& p, const T& coef) {
  ms = (ms - p) * coef + p;
}

/**
 * A two-channel mean-square meter with optional K-weighting and exponential integration, a plain
 * value type: zero-fill it, Init it, then feed it one sample pair at a time.
 *
 * The integration coefficient is 10^(-1 / (T × fs)), a power of ten: after T seconds of a steady
 * signal the mean square has covered 90 % of its way. The level of a K-weighted meter is
 * -0.691 + 10 × log10(ms), the loudness formula of ITU-R BS.1770. Not thread-safe.
 */
struct LoudnessMeter {
  double ms;                  // integrated mean square
  double coef;                // per-sample integration coefficient
  KWeightingStage stages[4];  // channel 1 shelf, channel 1 high-pass, channel 2 shelf, 2 high-pass
  int type;
  double offset;  // factor on the root mean square: -0.691 dB for the weighted types, else 1.0

  /** Sets the type, offset, coefficient and stages for sampleRate Hz, then clears the state. */
  void Init(double seconds, double sampleRate, int meterType);

  /** Silence: ms and the stage states to 0; coefficients and type stay. */
  void ClearState();

  /** False once ms or any stage state is NaN or infinite. */
  bool StateIsFinite() const {
    return std::isfinite(ms) && stages[0].StateIsFinite() && stages[1].StateIsFinite() &&
           stages[2].StateIsFinite() && stages[3].StateIsFinite();
  }

  /** One sample of each channel. */
  void Process(double left, double right) {
    if (type >= kMeterMomentary && type <= kMeterWeightedMean) {
      left = stages[1].Process(stages[0].Process(left));
      right = stages[3].Process(stages[2].Process(right));
    }
    double p = right * right + left * left;
    if (type == kMeterMean || type == kMeterWeightedMean) {
      p = p * 0.5;
    }
    IntegrateMeanSquare(ms, p, coef);
  }

  /** The level in dB: LinearToDb(sqrt(ms) × offset). */
  double LevelDb() const { return LinearToDb(std::sqrt(ms) * offset); }
};
