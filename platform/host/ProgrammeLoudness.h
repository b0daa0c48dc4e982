#pragma once

#include <cstddef>
#include <vector>

/** One second-order section of the K-weighting, direct form I, in double precision. */
struct KWeightingSection {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  // The previous output's term comes last, so the next sample waits on one multiply and one
  // subtraction only.
  double Run(double x) {
    const double y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

/**
 * The loudness of a mono programme by ITU-R BS.1770 (LUFS and LU), from the K-weighted mean
 * square in 100 ms steps. The host's own measurement, independent of the plug-in's meters. A
 * programme is measured as it passes, block by block, keeping ten numbers a second.
 * [any thread; one object per thread]
 */
class ProgrammeLoudness {
 public:
  /** What Integrated returns for a programme with no block above the gate (or shorter than one). */
  static constexpr double kSilent = -1.0e9;

  /** A measurement of a programme at rate Hz, so far empty. */
  explicit ProgrammeLoudness(int rate);

  /**
   * Takes the next count samples of the programme. The high-pass runs a few samples behind the
   * shelf, so the two recurrences run at once; each keeps KWeightingSection::Run's operations in
   * its order, so the pieces the programme comes in change nothing, to the bit.
   */
  void Add(const float* samples, size_t count);
  /**
   * Add, and in the same pass the squares of samples and of count samples of the programme beside
   * them added to *squares and *besideSquares, one by one in order (for a level measured beside
   * the loudness, against the programme the samples were made from).
   */
  void AddWithSquares(const float* samples, const float* beside, size_t count, double* squares,
                      double* besideSquares);

  /**
   * Integrated loudness in LUFS of what was added, or kSilent: 400 ms blocks overlapping by 75 %,
   * gated absolutely at -70 LUFS and then 10 LU below the mean of the blocks that passed.
   */
  double Integrated() const;

  /**
   * Loudness range (LRA) in LU: the spread between the 10th and the 95th percentile of the
   * short-term loudness (3 s windows every second), gated absolutely at -70 LUFS and then 20 LU
   * below the mean of the windows that passed. 0 for a programme with no window above the gate.
   */
  double Range() const;

  /** The same measurements of a whole programme at once. */
  static double Integrated(const std::vector<float>& samples, int rate);
  static double Range(const std::vector<float>& samples, int rate);

 private:
  /** Samples the high-pass runs behind the shelf (a power of two). */
  static constexpr size_t kLag = 16;

  template <bool kSquaring>
  void Pass(const float* samples, const float* beside, size_t count, double* squares,
            double* besideSquares);
  /** Add and AddWithSquares in copies for the processor the program runs on. */
  void AddCloned(const float* samples, size_t count);
  void AddWithSquaresCloned(const float* samples, const float* beside, size_t count,
                            double* squares, double* besideSquares);

  /** Takes the next shelf output through the high-pass into the steps. */
  void AddShelved(double shelved);
  /** Takes the shelved samples waiting for the high-pass through it. */
  void Flush();
  /** mSteps, and the steps the shelved samples complete. */
  std::vector<double> AllSteps() const;

  KWeightingSection mShelf;
  KWeightingSection mHighPass;
  size_t mStep = 0;  // samples in a 100 ms step
  double mSum = 0.0;
  size_t mInStep = 0;          // samples through the high-pass in the current step
  std::vector<double> mSteps;  // K-weighted mean square of every complete step
  // Shelf outputs not yet through the high-pass, oldest at mShelvedFirst.
  double mShelved[kLag] = {};
  size_t mShelvedFirst = 0;
  size_t mShelvedCount = 0;
};
