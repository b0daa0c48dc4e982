#pragma once

#include <vector>

#include "Biquad.h"
#include "LoudnessMeter.h"
#include "RideProcessor.h"

/**
 * The ride as plain per-sample arithmetic: every step of every sample in order, each operation as
 * written, nothing hoisted, shared or skipped. RideProcessor::RideSamples takes shortcuts (values
 * computed once per block, logarithms shared, work that copies other work skipped, several
 * meters in the lanes of one register); none of them may change a bit of what this computes. The
 * exactness test holds the loop to it, and the ride benchmark times the loop against it.
 *
 * A value type with a copy of everything the ride reads and writes, taken from a processor when
 * made, so that it runs beside that processor from the same state. The mirrors are taken then
 * too: a setting changed on the processor afterwards needs a new reference. Only the constructor
 * allocates. Not thread-safe.
 */
struct RideReference {
  /** A look-ahead line as plain data: the ring, the delay and the next place read and written. */
  struct Line {
    std::vector<double> buffer;  // the processor's line's whole capacity
    int length = 0;
    int position = 0;
    double Process(double x);
  };

  /** Copies the mirrors the ride reads and the whole ride state of `from`. Allocates. */
  explicit RideReference(const RideProcessor& from);

  /**
   * One block, as RideProcessor::RideSamples with the same arguments: the output samples to
   * `outputs`[0], and the state and published values below updated.
   */
  void RideSamples(const double* const* inputs, double* const* outputs, int frames,
                   int connectedInputs, int connectedOutputs);

  // The mirrors, as taken.
  int mode, filterMode, noiseDetection, gainHold, ab, automation;
  double noiseLevel, targetLevel, idleGain, rangeMin, rangeMax, smoothing, volume;

  // The state, named as the processor's without the prefix.
  Biquad filters[12];
  LoudnessMeter mainMeter, sideMeter, outputMeter, delayedMeter, noiseMeter;
  Line delays[6];
  double smoothedGain, lastActiveGain, currentGain, outputLevel, inputLevel;
  int rideActive;

  /** Samples ridden with the live gate open and closed, so a test can show it met both. */
  int openSamples = 0, closedSamples = 0;
};
