// The ride loop as it was before its per-block shortcuts: every meter channel and every section
// computed per sample, out of the meters' own Process. The benchmark measures the loop against it.
#include "ride_baseline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "DbConversion.h"

namespace {

inline double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

inline double GateRounded(double levelDb) { return std::floor(levelDb * 10 + 0.5) / 10; }

}  // namespace

void BaselineRideSamples(RideProcessor& r, double** inputs, double** outputs, int frames,
                         int connectedInputs, int connectedOutputs) {
  if (frames < 1) {
    return;
  }
  // A state that went NaN or infinite (a finite input near the largest double overflows a
  // square or a sum) never recovers by itself: it starts again from silence.
  for (Biquad& section : r.mFilters) {
    if (!section.StateIsFinite()) section.ClearState();
  }
  for (LoudnessMeter* meter :
       {&r.mMainMeter, &r.mSideMeter, &r.mNoiseMeter, &r.mOutputMeter, &r.mDelayedMeter}) {
    if (!meter->StateIsFinite()) meter->ClearState();
  }

  const bool sideConnected = r.mMode > 0 && connectedInputs == 2 && connectedOutputs == 1;
  const double* mainIn = inputs[0];
  const double* sideIn = sideConnected ? inputs[1] : inputs[0];
  double* out = outputs[0];

  // The mirrors change only between blocks (under the plug-in mutex), so they are read once.
  const int mode = r.mMode;
  const bool filtered = r.mFilterMode == 1;
  const bool noiseGate = r.mNoiseDetection != 0;
  const double noiseLevel = r.mNoiseLevel;
  const double targetLevel = r.mTargetLevel;
  const bool gainHold = r.mGainHold == 1;
  const double idleGain = r.mIdleGain;
  const double rangeMin = r.mRangeMin;
  const double rangeMax = r.mRangeMax;
  const double smoothing = r.mSmoothing;
  const bool ab = r.mAB != 0;
  const int automation = r.mAutomation.load(std::memory_order_relaxed);
  const bool publishing = automation == kAutomationOff || automation == kAutomationWrite;
  const bool reading = automation == kAutomationRead;
  const double volume = DbToLinear(r.mVolume);
  // In read mode the host's gain is applied as it stands, and the loop does not change it.
  const double readGain = reading ? DbToLinear(r.mCurrentGain.load(std::memory_order_relaxed)) : 1.0;

  // Work on local copies of the floating-point state: the compiler then knows that neither the
  // output stores nor the maths library calls touch it, and keeps it out of memory round trips.
  std::array<Biquad, 12> filters = r.mFilters;
  LoudnessMeter mainMeter = r.mMainMeter;
  LoudnessMeter sideMeter = r.mSideMeter;
  LoudnessMeter noiseMeter = r.mNoiseMeter;
  LoudnessMeter outputMeter = r.mOutputMeter;
  LoudnessMeter delayedMeter = r.mDelayedMeter;
  double smoothed = r.mSmoothedGain;
  double lastActive = r.mLastActiveGain;
  double publishedLinear = 0.0;  // the gain line's last output; its dB value is published once
  int rideActive = r.mRideActive;

  DelayLine& mainDelay = r.mDelays[0];
  DelayLine& outputDelay = r.mDelays[1];
  DelayLine& detectorDelayL = r.mDelays[2];
  DelayLine& detectorDelayR = r.mDelays[3];
  DelayLine& gainDelay = r.mDelays[4];
  DelayLine& stateDelay = r.mDelays[5];

  for (int i = 0; i < frames; ++i) {
    const double e = FiniteOrZero(mainIn[i]);
    const double f = sideConnected ? FiniteOrZero(sideIn[i]) : e;
    int active = 0;

    // Detector signals.
    double mL = e, mR = e, sL = f, sR = f;
    if (filtered) {
      const double m0 = filters[0].Process(e);
      const double m1 = filters[1].Process(e);
      mL = filters[2].Process(m0);
      mR = filters[3].Process(m1);
      const double s0 = filters[4].Process(f);
      const double s1 = filters[5].Process(f);
      sL = filters[6].Process(s0);
      sR = filters[7].Process(s1);
    }

    // Meters, gate and wanted gain. Levels are computed only where they are used; the gate
    // level of a meter shares its logarithm with the same meter's unrounded level.
    double wanted = 0.0;
    if (mode >= kModeInternal && mode <= kModeSideChain2) {
      const LoudnessMeter* gateMeter = &mainMeter;
      if (mode == kModeInternal) {
        sideMeter.Process(mL, mR);
        mainMeter.Process(mL, mR);
        noiseMeter.Process(mL, mR);
      } else if (mode == kModeSideChain1) {
        mainMeter.Process(mL, mR);
        sideMeter.Process(sL, sR);
        noiseMeter.Process(sL, sR);
        gateMeter = &sideMeter;
      } else {
        mainMeter.Process(mL, mR);
        sideMeter.Process(sL, sR);
        noiseMeter.Process(mL, mR);
      }
      if (noiseGate) {
        gateMeter = &noiseMeter;
      }

      const double gateLevel = gateMeter->LevelDb();
      if (GateRounded(gateLevel) >= noiseLevel) {
        active = 1;
        const double mainLevel = gateMeter == &mainMeter ? gateLevel : mainMeter.LevelDb();
        wanted =
            mode == kModeSideChain2 ? sideMeter.LevelDb() - mainLevel : targetLevel - mainLevel;
        wanted = std::min(std::max(wanted, rangeMin), rangeMax);
        // Held as limited: a key that stops over a silent programme must not hold the
        // programme's distance from the floor.
        lastActive = wanted;
      } else {
        // The idle gain is applied as set; the held gain was limited when it was taken.
        wanted = gainHold ? lastActive : idleGain;
      }
    }

    smoothed = (smoothed - wanted) * smoothing + wanted;

    const double delayedMain = mainDelay.Process(e);
    const double delayedOut = outputDelay.Process(e);

    const double smoothedLinear = publishing ? DbToLinear(smoothed) : 0.0;
    double gain = 1.0;
    if (!ab) {
      if (publishing) {
        gain = smoothedLinear;
      } else if (reading) {
        gain = readGain;
      }
    }

    out[i] = (delayedOut * gain) * volume;

    // The output meter hears the programme as it leaves, though band-filtered when the detector
    // is; the output itself never is.
    double meteredMain = delayedMain;
    double meteredOut = delayedOut;
    if (filtered) {
      meteredMain = filters[10].Process(filters[8].Process(delayedMain));
      meteredOut = filters[11].Process(filters[9].Process(delayedOut));
    }
    const double gainVolume = gain * volume;
    outputMeter.Process(meteredMain * gainVolume, gainVolume * meteredOut);

    if (mode == kModeInternal) {
      delayedMeter.Process(detectorDelayL.Process(mL), detectorDelayR.Process(mR));
    } else if (mode == kModeSideChain1 || mode == kModeSideChain2) {
      delayedMeter.Process(detectorDelayL.Process(sL), detectorDelayR.Process(sR));
    }

    // Published values: the smoothed gain and the gate state, delayed in step with the output.
    if (publishing) {
      publishedLinear = gainDelay.Process(smoothedLinear);
      active = static_cast<int>(stateDelay.Process(active == 1 ? 1.0 : 0.0));
    } else if (reading) {
      active = 0;
    }
    rideActive = active;
  }

  // Values read only after the block are computed from its last sample.
  r.mOutputLevel = outputMeter.LevelDb();
  r.mInputLevel = delayedMeter.LevelDb();
  if (publishing) {
    r.mCurrentGain.store(LinearToDb(publishedLinear), std::memory_order_relaxed);
  }

  r.mFilters = filters;
  r.mMainMeter = mainMeter;
  r.mSideMeter = sideMeter;
  r.mNoiseMeter = noiseMeter;
  r.mOutputMeter = outputMeter;
  r.mDelayedMeter = delayedMeter;
  r.mSmoothedGain = smoothed;
  r.mLastActiveGain = lastActive;
  r.mRideActive = rideActive;
}
