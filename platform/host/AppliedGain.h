#pragma once

#include <vector>

/** The smallest and largest gain found; valid only when some window was loud enough to tell. */
struct GainRange {
  bool mValid = false;
  double mMinDb = 0.0;
  double mMaxDb = 0.0;
};

/**
 * The gain a plug-in applied, read from the outside: the level of the output against the level of
 * the input it came from (the two aligned sample for sample, so the host's latency compensation
 * must already be done), in 50 ms windows. Windows whose input is quieter than kQuietDb tell
 * nothing and are passed over. [any thread]
 */
class AppliedGain {
 public:
  static constexpr double kWindowSeconds = 0.05;
  /** Mean-square level in dBFS below which a window's input is too quiet to measure. */
  static constexpr double kQuietDb = -60.0;

  static GainRange Measure(const std::vector<float>& input, const std::vector<float>& output,
                           int rate);
};
