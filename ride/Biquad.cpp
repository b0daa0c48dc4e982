#include "Biquad.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;  // 1 / Q of a Butterworth section

// Shared tail of both designs: clears every coefficient, then stores the cookbook ones.
void Design(Biquad& s, int type, double freq, double sampleRate, bool highPass) {
  s.type = type;
  s.a0 = s.a1 = s.a2 = s.b0 = s.b1 = s.b2 = 0.0;
  s.a0n = s.a1n = s.a2n = s.b0n = s.b1n = s.b2n = 0.0;
  s.a0n = 1.0;

  const double highest = kMaxCornerFraction * sampleRate;
  if (freq >= highest) freq = highest;
  const double w0 = freq * kTwoPi / sampleRate;
  const double alpha = std::sin(w0) / kSqrt2;
  const double c = std::cos(w0);
  if (highPass) {
    s.b0 = 0.5 * (1 + c);
    s.b1 = -(1 + c);
    s.b2 = s.b0;
  } else {
    s.b1 = 1 - c;
    s.b0 = 0.5 * s.b1;
    s.b2 = s.b0;
  }
  s.a0 = 1 + alpha;
  s.a1 = -2 * c;
  s.a2 = 1 - alpha;

  // a0 is never 0 for a real corner; should it be, the section outputs only its offset.
  if (s.a0 != 0.0) {
    s.a0n = s.a0 / s.a0;
    s.a1n = s.a1 / s.a0;
    s.a2n = s.a2 / s.a0;
    s.b0n = s.b0 / s.a0;
    s.b1n = s.b1 / s.a0;
    s.b2n = s.b2 / s.a0;
  }
}

}  // namespace

void Biquad::SetHighPass(double freq, double sampleRate) {
  Design(*this, kBiquadHighPass, freq, sampleRate, true);
}

void Biquad::SetLowPass(double freq, double sampleRate) {
  Design(*this, kBiquadLowPass, freq, sampleRate, false);
}
