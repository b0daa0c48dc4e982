#pragma once

#include <cstddef>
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
 * nothing and are passed over. Measured as the programme passes, block by block.
 * [any thread; one object per thread]
 */
class AppliedGain {
 public:
  static constexpr double kWindowSeconds = 0.05;
  /** Mean-square level in dBFS below which a window's input is too quiet to measure. */
  static constexpr double kQuietDb = -60.0;

  explicit AppliedGain(int rate);
  /** Takes the next count samples of the input and of the output made from it. */
  void Add(const float* input, const float* output, size_t count);
  /** What was found in the complete windows so far. */
  GainRange Range() const { return mRange; }

  static GainRange Measure(const std::vector<float>& input, const std::vector<float>& output,
                           int rate);

 private:
  size_t mWindow;
  double mQuiet;
  double mInSum = 0.0;
  double mOutSum = 0.0;
  size_t mInWindow = 0;
  GainRange mRange;
};
