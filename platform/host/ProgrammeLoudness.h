#pragma once

#include <vector>

/**
 * The loudness of a mono programme as a loudness meter reports it, from the K-weighted mean
 * square in 100 ms steps. The host's own measurement, independent of the plug-in's meters.
 * [any thread]
 */
class ProgrammeLoudness {
 public:
  /** What Integrated returns for a programme with no block above the gate (or shorter than one). */
  static constexpr double kSilent = -1.0e9;

  /**
   * Integrated loudness in LUFS of samples at rate Hz, or kSilent: 400 ms blocks overlapping by
   * 75 %, gated absolutely at -70 LUFS and then 10 LU below the mean of the blocks that passed.
   */
  static double Integrated(const std::vector<float>& samples, int rate);

  /**
   * Loudness range in LU: the spread between the 10th and the 95th percentile of the short-term
   * loudness (3 s windows every second), gated absolutely at -70 LUFS and then 20 LU below the
   * mean of the windows that passed. 0 for a programme with no window above the gate.
   */
  static double Range(const std::vector<float>& samples, int rate);
};
