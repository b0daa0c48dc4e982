#include "RideReference.h"

#include <algorithm>
#include <cmath>

#include "DbConversion.h"
#include "RideFormulas.h"

namespace {

// The blocks' per-sample arithmetic written out here rather than called, so that a shortcut
// taken in their own Process shows as a difference.

double SectionProcess(Biquad& s, double x) {
  const double in = x + kBiquadOffset;
  const double y =
      s.b0n * in + s.b1n * s.x1 + s.b2n * s.x2 - s.a1n * s.y1 - s.a2n * s.y2 + kBiquadOffset;
  s.x2 = s.x1;
  s.x1 = in;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

// With the division by a0n, which every design sets to 1.0.
double StageProcess(KWeightingStage& stage, double x) {
  const KWeightingDesign& d = stage.design;
  KWeightingState& s = stage.state;
  const double in = x + kKWeightingOffset;
  const double y = (d.b0 * in + d.b1 * s.x1 + d.b2 * s.x2 - d.a1 * s.y1 - d.a2 * s.y2) / d.a0n +
                   kKWeightingOffset;
  s.x2 = s.x1;
  s.x1 = in;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

void MeterProcess(LoudnessMeter& m, double l, double r) {
  if (m.type >= kMeterMomentary && m.type <= kMeterWeightedMean) {
    l = StageProcess(m.stages[1], StageProcess(m.stages[0], l));
    r = StageProcess(m.stages[3], StageProcess(m.stages[2], r));
  }
  double p = r * r + l * l;
  if (m.type == kMeterMean || m.type == kMeterWeightedMean) {
    p = p * 0.5;
  }
  m.ms = (m.ms - p) * m.coef + p;
}

double LevelDb(const LoudnessMeter& m) { return LinearToDb(std::sqrt(m.ms) * m.offset); }

// Written from the magnitude rather than through LinearToDb: a mean square that is not a number
// then gives a gate level that is none, and a closed gate at any threshold.
double GateLevelDb(const LoudnessMeter& m) {
  const double x = std::fabs(std::sqrt(m.ms) * m.offset);
  return RoundedGateLevelDb(x <= kLevelFloorLinear ? kLevelFloorDb : std::log(x) * kDbPerLn);
}

}  // namespace

double RideReference::Line::Process(double x) {
  if (length == 0) {
    return x;
  }
  const double y = buffer[position];
  buffer[position] = x;
  position = position + 1 >= length ? 0 : position + 1;
  return y;
}

RideReference::RideReference(const RideProcessor& r)
    : mode(r.mMode),
      filterMode(r.mFilterMode),
      noiseDetection(r.mNoiseDetection),
      gainHold(r.mGainHold),
      ab(r.mAB),
      automation(r.mAutomation.load()),
      noiseLevel(r.mNoiseLevel),
      targetLevel(r.mTargetLevel),
      idleGain(r.mIdleGain),
      rangeMin(r.mRangeMin),
      rangeMax(r.mRangeMax),
      smoothing(r.mSmoothing),
      volume(r.mVolume),
      mainMeter(r.mMainMeter),
      sideMeter(r.mSideMeter),
      outputMeter(r.mOutputMeter),
      delayedMeter(r.mDelayedMeter),
      noiseMeter(r.mNoiseMeter),
      smoothedGain(r.mSmoothedGain),
      lastActiveGain(r.mLastActiveGain),
      currentGain(r.mCurrentGain.load()),
      outputLevel(r.mOutputLevel),
      inputLevel(r.mInputLevel),
      rideActive(r.mRideActive) {
  std::copy(r.mFilters.begin(), r.mFilters.end(), filters);
  for (int i = 0; i < 6; ++i) {
    const DelayLine& line = r.mDelays[i];
    delays[i].buffer.assign(line.Storage(), line.Storage() + line.Capacity());
    delays[i].length = line.Length();
    delays[i].position = line.Position();
  }
}

void RideReference::RideSamples(const double* const* inputs, double* const* outputs, int frames,
                                int connectedInputs, int connectedOutputs) {
  if (frames < 1) {
    return;
  }
  // A state gone NaN or infinite starts the block from silence.
  for (Biquad& s : filters) {
    if (!s.StateIsFinite()) s.ClearState();
  }
  for (LoudnessMeter* m : {&mainMeter, &sideMeter, &outputMeter, &delayedMeter, &noiseMeter}) {
    if (!m->StateIsFinite()) m->ClearState();
  }
  const double* mainIn = inputs[0];
  const double* side =
      mode > 0 && connectedInputs == 2 && connectedOutputs == 1 ? inputs[1] : mainIn;
  double* out = outputs[0];
  for (int i = 0; i < frames; ++i) {
    const double e = std::isfinite(mainIn[i]) ? mainIn[i] : 0.0;
    const double f = std::isfinite(side[i]) ? side[i] : 0.0;
    rideActive = 0;

    // Detector signals.
    double mL = e, mR = e, sL = f, sR = f;
    if (filterMode == 1) {
      const double a = SectionProcess(filters[0], e), b = SectionProcess(filters[1], e);
      mL = SectionProcess(filters[2], a);
      mR = SectionProcess(filters[3], b);
      const double c = SectionProcess(filters[4], f), d = SectionProcess(filters[5], f);
      sL = SectionProcess(filters[6], c);
      sR = SectionProcess(filters[7], d);
    }

    // Meters, gate and wanted gain.
    double wanted = 0.0;
    const LoudnessMeter* gate = nullptr;
    if (mode == kModeInternal) {
      MeterProcess(sideMeter, mL, mR);
      MeterProcess(mainMeter, mL, mR);
      MeterProcess(noiseMeter, mL, mR);
      gate = noiseDetection ? &noiseMeter : &mainMeter;
    } else if (mode == kModeSideChain1) {
      MeterProcess(mainMeter, mL, mR);
      MeterProcess(sideMeter, sL, sR);
      MeterProcess(noiseMeter, sL, sR);
      gate = noiseDetection ? &noiseMeter : &sideMeter;
    } else if (mode == kModeSideChain2) {
      MeterProcess(mainMeter, mL, mR);
      MeterProcess(sideMeter, sL, sR);
      MeterProcess(noiseMeter, mL, mR);
      gate = noiseDetection ? &noiseMeter : &mainMeter;
    }
    if (gate != nullptr) {
      if (GateOpens(GateLevelDb(*gate), noiseLevel)) {
        ++openSamples;
        rideActive = 1;
        wanted = mode == kModeSideChain2 ? SideChainGainDb(LevelDb(sideMeter), LevelDb(mainMeter))
                                         : TargetGainDb(targetLevel, LevelDb(mainMeter));
        wanted = RangeLimitedDb(wanted, rangeMin, rangeMax);
        lastActiveGain = wanted;
      } else {
        ++closedSamples;
        wanted = ClosedGateGainDb(gainHold == 1, lastActiveGain, idleGain);
      }
    }
    smoothedGain = SmoothedGainDb(smoothedGain, wanted, smoothing);

    // Look-ahead, applied gain and output.
    const double D = delays[0].Process(e);
    const double E = delays[1].Process(e);
    double G = 1.0;
    if (ab == 0) {
      if (automation == kAutomationRead) {
        G = DbToLinear(currentGain);
      } else if (automation == kAutomationOff || automation == kAutomationWrite) {
        G = DbToLinear(smoothedGain);
      }
    }
    const double V = DbToLinear(volume);
    out[i] = (E * G) * V;

    // Output meter, band-filtered with the detector; the output never is.
    double Dp = D, Ep = E;
    if (filterMode == 1) {
      const double a = SectionProcess(filters[8], D), b = SectionProcess(filters[9], E);
      Dp = SectionProcess(filters[10], a);
      Ep = SectionProcess(filters[11], b);
    }
    MeterProcess(outputMeter, Dp * (G * V), (G * V) * Ep);

    // Delayed detector.
    if (mode == kModeInternal) {
      const double a = delays[2].Process(mL), b = delays[3].Process(mR);
      MeterProcess(delayedMeter, a, b);
    } else if (mode == kModeSideChain1 || mode == kModeSideChain2) {
      const double a = delays[2].Process(sL), b = delays[3].Process(sR);
      MeterProcess(delayedMeter, a, b);
    }

    // Published values, delayed in step with the output.
    outputLevel = LevelDb(outputMeter);
    inputLevel = LevelDb(delayedMeter);
    if (automation == kAutomationOff || automation == kAutomationWrite) {
      currentGain = LinearToDb(delays[4].Process(DbToLinear(smoothedGain)));
      rideActive = static_cast<int>(delays[5].Process(static_cast<double>(rideActive)));
    } else if (automation == kAutomationRead) {
      rideActive = 0;
    }
  }
}
