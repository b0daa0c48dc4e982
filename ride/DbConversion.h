#pragma once

#include <cmath>

// Level conversions of the ride processor. -144 dB is the level floor used everywhere: a level
// at or below it stands for silence. Both tests are strict, so LinearToDb(6.309e-8) and
// DbToLinear(-144.0) are the floor values (-144.0 and 0.0).
//
// Inline on purpose: the ride loop calls them per sample.

/** The level floor in dB. */
inline constexpr double kLevelFloorDb = -144.0;

/** Magnitudes at or below this count as silence (about -144 dB). */
inline constexpr double kLevelFloorLinear = 6.309e-8;

/** 20 / ln 10: dB per neper of amplitude. */
inline constexpr double kDbPerLn = 8.685889638065037;

/** ln 10 / 20: the inverse of kDbPerLn. */
inline constexpr double kLnPerDb = 0.11512925464970228;

/** 20 × log10(|x|) computed as kDbPerLn × ln|x|; -144.0 for |x| ≤ 6.309e-8. [any thread] */
[[gnu::always_inline]] inline double LinearToDb(double x) {
  const double magnitude = std::fabs(x);
  return magnitude > kLevelFloorLinear ? kDbPerLn * std::log(magnitude) : kLevelFloorDb;
}

/** 10^(d / 20) computed as exp(d × kLnPerDb); 0.0 for d ≤ -144.0. [any thread] */
[[gnu::always_inline]] inline double DbToLinear(double d) {
  return d > kLevelFloorDb ? std::exp(d * kLnPerDb) : 0.0;
}
