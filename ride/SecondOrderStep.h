#pragma once

/**
 * One sample of a second-order section in direct form I, written once for the band filter's
 * sections, the K-weighting stages and the ride loop's lanes of either:
 * y = b0 × in + b1 × x1 + b2 × x2 − a1 × y1 − a2 × y2 + offset, summed left to right, then the
 * state shifted (x2 = x1, x1 = in, y2 = y1, y1 = y).
 *
 * `in` already carries the section's anti-subnormal offset, which is added once more to the sum;
 * both are part of the result. T is a double, or a vector of doubles holding one section per lane,
 * whose +, - and * are the same IEEE operations lane by lane. y is written through a reference so
 * that no vector crosses a call by value. [any thread]
 */
template <class T>
[[gnu::always_inline]] inline void SecondOrderStep(const T& b0, const T& b1, const T& b2,
                                                   const T& a1, const T& a2, T& x1, T& x2, T& y1,
                                                   T& y2, const T& in, double offset, T& y) {
  y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + offset;
  x2 = x1;
  x1 = in;
  y2 = y1;
  y1 = y;
}
