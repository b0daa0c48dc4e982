#pragma once

#include <cmath>

#include "RideFormulas.h"
#include "SecondOrderStep.h"

/** Section types; a zero-filled section has type 0 and behaves like a designed one. */
enum BiquadType {
  kBiquadHighPass = 1,
  kBiquadLowPass = 2,
  kBiquadOversampleZero = 12,
  kBiquadOversampleHold = 15,
};

/** The highest corner designed, as a fraction of the rate. At and past Nyquist the cookbook
 *  design has poles outside the unit circle; just below it the poles crowd the circle. A corner
 *  at or above this fraction is designed at it instead, where the section is comfortably stable. */
inline constexpr double kMaxCornerFraction = 0.49;

/**
 * One direct-form-I second-order section, a plain value type: zero-fill it, design it with a
 * setter, then run it one sample at a time.
 *
 * The offset `kBiquadOffset` (1e-24) added to every input and every output keeps decaying states
 * out of the subnormal range; it is part of the result. Designing never touches the state, so a
 * corner frequency can change while audio runs. Not thread-safe: the owner serialises all calls.
 */
struct Biquad {
  double x1, x2;  // last and one-before-last input, offset included
  double y1, y2;  // last and one-before-last output
  double a0, a1, a2, b0, b1, b2;
  double a0n, a1n, a2n, b0n, b1n, b2n;  // the above divided by a0; a0n is 1.0
  int type;

  /** Second-order Butterworth high-pass (Q = 1/√2) at freq Hz for sampleRate Hz; a corner at or
   *  above 0.49 × sampleRate is designed there. */
  void SetHighPass(double freq, double sampleRate);

  /** Second-order Butterworth low-pass (Q = 1/√2) at freq Hz for sampleRate Hz; a corner at or
   *  above 0.49 × sampleRate is designed there. */
  void SetLowPass(double freq, double sampleRate);

  /** False once any state value is NaN or infinite. */
  bool StateIsFinite() const {
    return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
  }

  /** Silence: the state to 0; type and coefficients stay. */
  void ClearState() { x1 = x2 = y1 = y2 = 0.0; }

  /** One sample in, one out. The two oversampling types advance the state by two samples. */
  [[gnu::always_inline]] double Process(double x) {
    if (type == kBiquadOversampleZero || type == kBiquadOversampleHold) {
      return ProcessOversampled(x);
    }
    const double in = x + kBiquadOffset;
    return Step(in);
  }

 private:
  // The difference equation on an input that already carries its offset.
  double Step(double in) {
    double y;
    SecondOrderStep(b0n, b1n, b2n, a1n, a2n, x1, x2, y1, y2, in, kBiquadOffset, y);
    return y;
  }

  // Defined here with the rest, so that a section the ride loop copies into a local stays local.
  double ProcessOversampled(double x) {
    const double in = x + kBiquadOffset;
    const double first = Step(in);
    if (type == kBiquadOversampleHold) {
      return Step(in);  // the same input again, without a second offset
    }
    Step(kBiquadOffset);  // a zero sample plus the offset
    return 2.0 * first;
  }
};
