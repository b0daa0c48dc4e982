#pragma once

#include <array>
#include <atomic>

#include "Biquad.h"
#include "DelayLine.h"
#include "LoudnessMeter.h"

/** Detector modes (`mMode`). */
enum RideMode {
  kModeInternal = 0,    // the programme keys the gate and is measured against the target
  kModeSideChain1 = 1,  // the side chain keys the gate
  kModeSideChain2 = 2,  // the wanted gain is the side-chain level minus the programme level
};

/** Ride-gain automation modes (`mAutomation`). */
enum AutomationMode {
  kAutomationOff = 0,
  kAutomationWrite = 1,  // the ride gain is published for the host to record
  kAutomationRead = 2,   // the gain applied is the one the host plays back in `mCurrentGain`
};

/**
 * The ride DSP of the plug-in: the mirrors of the parameters the audio path reads, the filters,
 * meters and look-ahead delay lines, the ride state and the published values, and the per-sample
 * ride loop. It knows neither the framework nor the editor; the plug-in class derives from it and
 * keeps the mirrors up to date.
 *
 * Threads: everything here is used on the audio thread or under the plug-in mutex, except the two
 * atomics, which the main thread also reads without the mutex (relaxed order suffices: each is a
 * single value and nothing else is published with it).
 */
class RideProcessor {
 public:
  /** Builds the DSP for sampleRate Hz from the default mirrors: the six delay lines allocated for
   *  `mMaxPreDelay` (3000 ms), the meters, the smoothing and the band filters. Allocates. */
  explicit RideProcessor(double sampleRate = 44100.0);

  RideProcessor(const RideProcessor&) = delete;
  RideProcessor& operator=(const RideProcessor&) = delete;

  /** Whether the loop's detector, which runs two or four meters side by side in the lanes of a
   *  vector, is built for AVX where the processor has it (the default: four meters in one
   *  register), or keeps to the baseline instruction set (four meters in two registers); the
   *  results are the same bit for bit. Returns whether AVX lanes are used from now on.
   *  [any thread] */
  static bool UseAvxLanes(bool allowed);

  /**
   * Rides one block: measures the programme (and the side chain), opens or closes the gate,
   * smooths the gain toward the target, writes `outputs`[0] = the main input delayed by the
   * look-ahead × gain × `mVolume`, and updates the published values.
   *
   * `inputs`[0] is the main input and `inputs`[1] the side chain, which is used only when `mMode`
   * is a side-chain mode, connectedInputs is 2 and connectedOutputs is 1 (otherwise the main input
   * stands in for it). `outputs`[0] may be the same buffer as `inputs`[0]. Non-finite input samples
   * are taken as 0.0, and a filter or meter whose state has become non-finite starts the block
   * cleared. Allocates nothing, takes no lock. The results equal, bit for bit, those of the plain
   * per-sample arithmetic in RideReference (RideReference.h).
   * [audio thread, plug-in mutex held]
   */
  void RideSamples(double** inputs, double** outputs, int frames, int connectedInputs,
                   int connectedOutputs);

  /**
   * Sets the five meters and the smoothing up for sample rate fs from the mirrors (meter time,
   * meter types, Sensitivity, noise timing) and starts the smoothed gain at 0 dB.
   */
  void InitMetersAndSmoothing(double fs);

  /** `SetHighPass`(`mLowCut`, `mDspSampleRate`) on the band's high-pass sections (0, 1, 4, 5, 8,
   *  9), in index order; their states stay. */
  void DesignHighPassSections();
  /** `SetLowPass`(`mHighCut`, `mDspSampleRate`) on the band's low-pass sections (2, 3, 6, 7, 10,
   *  11), in index order; their states stay. */
  void DesignLowPassSections();

  /** Makes every delay line hold `mMaxPreDelay` at `mDspSampleRate` (a line is allocated again
   *  only when that capacity differs from its own), then `SetDelayLengths`. Allocates. */
  void SizeDelayLines();
  /** The look-ahead `mPreDelay` on all six lines: `LookAheadSamples`(`mPreDelay`,
   *  `mDspSampleRate`) samples. A line that grows reads its resting value (`ClearDelayLines`)
   *  where it holds nothing of the programme since it was shorter. Allocates nothing. */
  void SetDelayLengths();
  /** Every line as if it had heard nothing for its whole length: silence on the audio and
   *  detector lines, unity gain on the gain line, a closed gate on the gate line. For a ride
   *  that runs again after resting, so no audio or ride from before the rest comes out of the
   *  look-ahead. Allocates nothing. */
  void ClearDelayLines();

  // Parameter mirrors, written by the plug-in's parameter-change handler; dB, Hz and ms as named.
  int mAB = 0;                                   // non-zero: unity gain instead of the ride gain
  std::atomic<int> mAutomation{kAutomationOff};  // also read by the GUI timer [main thread]
  int mSync = 0;
  int mFilterMode = 0;  // 1: the detector and output-meter signals pass the band filter
  double mLowCut = 300.0;
  double mHighCut = 3400.0;
  int mMode = kModeInternal;
  double mTargetLevel = -18.0;
  double mSensitivity = 400.0;  // ms
  double mPreDelay = 0.0;       // ms
  double mNoiseLevel = -48.0;   // gate threshold
  double mRangeMin = -9.0;
  double mRangeMax = 9.0;
  double mIdleGain = 0.0;
  double mVolume = 0.0;
  int mGainHold = 0;                     // 1: a closed gate holds `mLastActiveGain`
  int mNoiseDetection = 0;               // non-zero: the gate listens to `mNoiseMeter`
  double mNoiseDetectionTiming = 100.0;  // ms, integration time of `mNoiseMeter`

  // Meter set-up.
  double mMeterTime = 400.0;  // ms, handed to the four detector and output meters
  int mDetectorMeterType = kMeterMomentary;
  int mOutputMeterType = kMeterMomentary;
  int mNoiseMeterType = kMeterWeighted;

  // Published values.
  /** The ride gain in dB as published: the smoothed gain delayed by the look-ahead, or in
   *  kAutomationRead the host's value, which the loop then applies. Also read by the GUI timer. */
  std::atomic<double> mCurrentGain{0.0};
  double mOutputLevel = -144.0;  // dB, `mOutputMeter` after the last sample
  double mInputLevel = -140.0;   // dB, `mDelayedMeter` after the last sample
  int mRideActive = 0;           // gate state, delayed like `mCurrentGain`
  double mLastActiveGain = 0.0;  // dB, last wanted gain with the gate open, range-limited

  double mMaxPreDelay = 3000.0;  // ms, sets the delay lines' capacity
  double mDspSampleRate;         // Hz, the rate the DSP is built for

  /** 0-3 main detector, 4-7 side-chain detector, 8-11 output meter; in each group the high-pass
   *  sections of channels 1 and 2, then the low-pass sections of channels 1 and 2. */
  std::array<Biquad, 12> mFilters{};
  /** Look-ahead lines: 0 and 1 the main input (output meter, audio out), 2 and 3 the detector
   *  channels, 4 the smoothed gain (linear), 5 the gate state. */
  std::array<DelayLine, 6> mDelays;
  LoudnessMeter mMainMeter{};
  LoudnessMeter mOutputMeter{};
  LoudnessMeter mSideMeter{};
  LoudnessMeter mDelayedMeter{};
  LoudnessMeter mNoiseMeter{};
  double mSmoothedGain = 0.0;  // dB, state of the gain smoothing
  double mSmoothing;           // per-sample coefficient, 10^(-1 / (Sensitivity / 1000 × rate))
};
