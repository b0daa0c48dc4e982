#include "RideProcessor.h"

#include <algorithm>
#include <cmath>

#include "DbConversion.h"

namespace {

// A sample that is NaN or infinite would poison the meters' integrators (and the band filters'
// states) for good; it enters the loop as silence instead.
inline double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// The gate compares the level rounded to 0.1 dB; the floor -144 dB stays -144 dB.
inline double GateRounded(double levelDb) { return std::floor(levelDb * 10 + 0.5) / 10; }

}  // namespace

RideProcessor::RideProcessor(double sampleRate) : mDspSampleRate(sampleRate) {
  SizeDelayLines();
  InitMetersAndSmoothing(mDspSampleRate);
  DesignHighPassSections();
  DesignLowPassSections();
}

void RideProcessor::InitMetersAndSmoothing(double fs) {
  mMainMeter.Init(mMeterTime / 1000, fs, mDetectorMeterType);
  mSideMeter.Init(mMeterTime / 1000, fs, mDetectorMeterType);
  mOutputMeter.Init(mMeterTime / 1000, fs, mOutputMeterType);
  mDelayedMeter.Init(mMeterTime / 1000, fs, mOutputMeterType);
  mSmoothing = std::pow(10.0, -1 / (mSensitivity / 1000 * fs));
  mSmoothedGain = 0.0;
  mNoiseMeter.Init(mNoiseDetectionTiming / 1000, fs, mNoiseMeterType);
}

void RideProcessor::DesignHighPassSections() {
  for (int i : {0, 1, 4, 5, 8, 9}) mFilters[i].SetHighPass(mLowCut, mDspSampleRate);
}

void RideProcessor::DesignLowPassSections() {
  for (int i : {2, 3, 6, 7, 10, 11}) mFilters[i].SetLowPass(mHighCut, mDspSampleRate);
}

void RideProcessor::SizeDelayLines() {
  const int capacity = static_cast<int>(mMaxPreDelay / 1000 * mDspSampleRate);
  for (DelayLine& line : mDelays) {
    if (line.capacity != capacity) line.Allocate(capacity);
  }
  SetDelayLengths();
}

void RideProcessor::SetDelayLengths() {
  // PreDelay / 1000 × rate, unlike the latency's 0.001 × PreDelay × rate: the two may differ by
  // a sample, and each is kept as it is.
  const int length = static_cast<int>(mPreDelay / 1000 * mDspSampleRate);
  for (DelayLine& line : mDelays) line.SetLength(length);
}

void RideProcessor::RideSamples(double** inputs, double** outputs, int frames, int connectedInputs,
                                int connectedOutputs) {
  if (frames < 1) {
    return;
  }
  // A state that went NaN or infinite (a finite input near the largest double overflows a
  // square or a sum) never recovers by itself: it starts again from silence.
  for (Biquad& section : mFilters) {
    if (!section.StateIsFinite()) section.ClearState();
  }
  for (LoudnessMeter* meter :
       {&mMainMeter, &mSideMeter, &mNoiseMeter, &mOutputMeter, &mDelayedMeter}) {
    if (!meter->StateIsFinite()) meter->ClearState();
  }

  const bool sideConnected = mMode > 0 && connectedInputs == 2 && connectedOutputs == 1;
  const double* mainIn = inputs[0];
  const double* sideIn = sideConnected ? inputs[1] : inputs[0];
  double* out = outputs[0];

  // The mirrors change only between blocks (under the plug-in mutex), so they are read once.
  const int mode = mMode;
  const bool filtered = mFilterMode == 1;
  const bool noiseGate = mNoiseDetection != 0;
  const double noiseLevel = mNoiseLevel;
  const double targetLevel = mTargetLevel;
  const bool gainHold = mGainHold == 1;
  const double idleGain = mIdleGain;
  const double rangeMin = mRangeMin;
  const double rangeMax = mRangeMax;
  const double smoothing = mSmoothing;
  const bool ab = mAB != 0;
  const int automation = mAutomation.load(std::memory_order_relaxed);
  const bool publishing = automation == kAutomationOff || automation == kAutomationWrite;
  const bool reading = automation == kAutomationRead;
  const double volume = DbToLinear(mVolume);
  // In read mode the host's gain is applied as it stands, and the loop does not change it.
  const double readGain = reading ? DbToLinear(mCurrentGain.load(std::memory_order_relaxed)) : 1.0;

  // Work on local copies of the floating-point state: the compiler then knows that neither the
  // output stores nor the maths library calls touch it, and keeps it out of memory round trips.
  std::array<Biquad, 12> filters = mFilters;
  LoudnessMeter mainMeter = mMainMeter;
  LoudnessMeter sideMeter = mSideMeter;
  LoudnessMeter noiseMeter = mNoiseMeter;
  LoudnessMeter outputMeter = mOutputMeter;
  LoudnessMeter delayedMeter = mDelayedMeter;
  double smoothed = mSmoothedGain;
  double lastActive = mLastActiveGain;
  double publishedLinear = 0.0;  // the gain line's last output; its dB value is published once
  int rideActive = mRideActive;

  DelayLine& mainDelay = mDelays[0];
  DelayLine& outputDelay = mDelays[1];
  DelayLine& detectorDelayL = mDelays[2];
  DelayLine& detectorDelayR = mDelays[3];
  DelayLine& gainDelay = mDelays[4];
  DelayLine& stateDelay = mDelays[5];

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
  mOutputLevel = outputMeter.LevelDb();
  mInputLevel = delayedMeter.LevelDb();
  if (publishing) {
    mCurrentGain.store(LinearToDb(publishedLinear), std::memory_order_relaxed);
  }

  mFilters = filters;
  mMainMeter = mainMeter;
  mSideMeter = sideMeter;
  mNoiseMeter = noiseMeter;
  mOutputMeter = outputMeter;
  mDelayedMeter = delayedMeter;
  mSmoothedGain = smoothed;
  mLastActiveGain = lastActive;
  mRideActive = rideActive;
}
