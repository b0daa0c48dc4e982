// The ride loop computes some values once per block, shares logarithms and exponentials and
// skips divisions by exactly 1.0. None of that may change a bit: it is compared here with a plain
// per-sample transcription of the arithmetic, step by step, over many settings and block sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RideProcessor.h"
#include "RideTestSignals.h"

namespace {

constexpr double kRate = 44100.0;

// --- the reference: every operation as written, nothing hoisted or shared -----------------------

double RefDbToLinear(double d) { return d > -144.0 ? std::exp(d * 0.11512925464970228) : 0.0; }

double RefLinearToDb(double x) {
  return std::fabs(x) > 6.309e-8 ? 8.685889638065037 * std::log(std::fabs(x)) : -144.0;
}

double RefBiquad(Biquad& s, double x) {
  const double in = x + 1e-24;
  const double y = s.b0n * in + s.b1n * s.x1 + s.b2n * s.x2 - s.a1n * s.y1 - s.a2n * s.y2 + 1e-24;
  s.x2 = s.x1;
  s.x1 = in;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

double RefStage(KWeightingStage& stage, double x) {
  const KWeightingDesign& d = stage.design;
  KWeightingState& s = stage.state;
  const double in = x + 1e-25;
  const double y =
      (d.b0 * in + d.b1 * s.x1 + d.b2 * s.x2 - d.a1 * s.y1 - d.a2 * s.y2) / d.a0n + 1e-25;
  s.x2 = s.x1;
  s.x1 = in;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

void RefMeter(LoudnessMeter& m, double l, double r) {
  if (m.type >= 2 && m.type <= 5) {
    l = RefStage(m.stages[1], RefStage(m.stages[0], l));
    r = RefStage(m.stages[3], RefStage(m.stages[2], r));
  }
  double p = r * r + l * l;
  if (m.type == 1 || m.type == 5) {
    p = p * 0.5;
  }
  m.ms = (m.ms - p) * m.coef + p;
}

double RefLevel(const LoudnessMeter& m) { return RefLinearToDb(std::sqrt(m.ms) * m.offset); }

double RefGateLevel(const LoudnessMeter& m) {
  const double x = std::fabs(std::sqrt(m.ms) * m.offset);
  if (x <= 6.309e-8) {
    return std::floor(-1439.5) / 10;
  }
  return std::floor(std::log(x) * 8.685889638065037 * 10 + 0.5) / 10;
}

struct RefLine {
  std::vector<double> buffer;
  int length = 0, position = 0;
  double Process(double x) {
    if (length == 0) {
      return x;
    }
    const double y = buffer[position];
    buffer[position] = x;
    position = position + 1 >= length ? 0 : position + 1;
    return y;
  }
};

// The ride state as plain data, taken from a freshly set-up processor.
struct Reference {
  int mode, filterMode, noiseDetection, gainHold, ab, automation;
  double noiseLevel, targetLevel, idleGain, rangeMin, rangeMax, smoothing, volume;
  Biquad filters[12];
  LoudnessMeter mainMeter, sideMeter, outputMeter, delayedMeter, noiseMeter;
  RefLine delays[6];
  double smoothedGain, lastActiveGain, currentGain, outputLevel, inputLevel;
  int rideActive;
  int openSamples = 0, closedSamples = 0;  // of the live gate, to show both states were met

  explicit Reference(const RideProcessor& r)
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
      delays[i].buffer.assign(line.buffer.get(), line.buffer.get() + line.capacity);
      delays[i].length = line.length;
      delays[i].position = line.position;
    }
  }

  void Ride(const double* mainIn, const double* sideIn, double* out, int frames,
            int connectedInputs, int connectedOutputs) {
    for (Biquad& s : filters) {
      if (!(std::isfinite(s.x1) && std::isfinite(s.x2) && std::isfinite(s.y1) &&
            std::isfinite(s.y2))) {
        s.x1 = s.x2 = s.y1 = s.y2 = 0.0;
      }
    }
    for (LoudnessMeter* m : {&mainMeter, &sideMeter, &outputMeter, &delayedMeter, &noiseMeter}) {
      bool finite = std::isfinite(m->ms);
      for (const KWeightingStage& stage : m->stages) {
        const KWeightingState& k = stage.state;
        finite = finite && std::isfinite(k.x1) && std::isfinite(k.x2) && std::isfinite(k.y1) &&
                 std::isfinite(k.y2);
      }
      if (!finite) {
        m->ms = 0.0;
        for (KWeightingStage& stage : m->stages) {
          KWeightingState& k = stage.state;
          k.x1 = k.x2 = k.y1 = k.y2 = 0.0;
        }
      }
    }
    const double* side =
        mode > 0 && connectedInputs == 2 && connectedOutputs == 1 ? sideIn : mainIn;
    for (int i = 0; i < frames; ++i) {
      const double e = std::isfinite(mainIn[i]) ? mainIn[i] : 0.0;
      const double f = std::isfinite(side[i]) ? side[i] : 0.0;
      rideActive = 0;
      double mL = e, mR = e, sL = f, sR = f;
      if (filterMode == 1) {
        const double a = RefBiquad(filters[0], e), b = RefBiquad(filters[1], e);
        mL = RefBiquad(filters[2], a);
        mR = RefBiquad(filters[3], b);
        const double c = RefBiquad(filters[4], f), d = RefBiquad(filters[5], f);
        sL = RefBiquad(filters[6], c);
        sR = RefBiquad(filters[7], d);
      }
      double wanted = 0.0;
      const LoudnessMeter* gate = nullptr;
      if (mode == 0) {
        RefMeter(sideMeter, mL, mR);
        RefMeter(mainMeter, mL, mR);
        RefMeter(noiseMeter, mL, mR);
        gate = noiseDetection ? &noiseMeter : &mainMeter;
      } else if (mode == 1) {
        RefMeter(mainMeter, mL, mR);
        RefMeter(sideMeter, sL, sR);
        RefMeter(noiseMeter, sL, sR);
        gate = noiseDetection ? &noiseMeter : &sideMeter;
      } else if (mode == 2) {
        RefMeter(mainMeter, mL, mR);
        RefMeter(sideMeter, sL, sR);
        RefMeter(noiseMeter, mL, mR);
        gate = noiseDetection ? &noiseMeter : &mainMeter;
      }
      if (gate != nullptr) {
        if (RefGateLevel(*gate) >= noiseLevel) {
          ++openSamples;
          rideActive = 1;
          wanted = mode == 2 ? RefLevel(sideMeter) - RefLevel(mainMeter)
                             : targetLevel - RefLevel(mainMeter);
          wanted = std::min(std::max(wanted, rangeMin), rangeMax);
          lastActiveGain = wanted;
        } else {
          ++closedSamples;
          wanted = gainHold == 1 ? lastActiveGain : idleGain;
        }
      }
      smoothedGain = (smoothedGain - wanted) * smoothing + wanted;
      const double D = delays[0].Process(e);
      const double E = delays[1].Process(e);
      double G = 1.0;
      if (ab == 0) {
        if (automation == 2) {
          G = RefDbToLinear(currentGain);
        } else if (automation == 0 || automation == 1) {
          G = RefDbToLinear(smoothedGain);
        }
      }
      const double V = RefDbToLinear(volume);
      out[i] = (E * G) * V;
      double Dp = D, Ep = E;
      if (filterMode == 1) {
        const double a = RefBiquad(filters[8], D), b = RefBiquad(filters[9], E);
        Dp = RefBiquad(filters[10], a);
        Ep = RefBiquad(filters[11], b);
      }
      RefMeter(outputMeter, Dp * (G * V), (G * V) * Ep);
      if (mode == 0) {
        const double a = delays[2].Process(mL), b = delays[3].Process(mR);
        RefMeter(delayedMeter, a, b);
      } else if (mode == 1 || mode == 2) {
        const double a = delays[2].Process(sL), b = delays[3].Process(sR);
        RefMeter(delayedMeter, a, b);
      }
      outputLevel = RefLevel(outputMeter);
      inputLevel = RefLevel(delayedMeter);
      if (automation == 0 || automation == 1) {
        currentGain = RefLinearToDb(delays[4].Process(RefDbToLinear(smoothedGain)));
        rideActive = static_cast<int>(delays[5].Process(static_cast<double>(rideActive)));
      } else if (automation == 2) {
        rideActive = 0;
      }
    }
  }
};

// --- the comparison ---------------------------------------------------------------------------

struct Settings {
  const char* name;
  int mode = kModeInternal, filterMode = 0, noiseDetection = 0, gainHold = 0, ab = 0;
  int automation = kAutomationOff;
  double preDelayMs = 0.0, volume = 0.0, idleGain = 0.0, currentGain = 0.0;
  int connectedInputs = 2, connectedOutputs = 1;
  double noiseLevel = -48.0;
  double targetLevel = -18.0, rangeMin = -9.0, rangeMax = 9.0;
};

void Apply(const Settings& s, RideProcessor& r) {
  r.mMode = s.mode;
  r.mFilterMode = s.filterMode;
  r.mNoiseDetection = s.noiseDetection;
  r.mGainHold = s.gainHold;
  r.mAB = s.ab;
  r.mAutomation = s.automation;
  r.mVolume = s.volume;
  r.mIdleGain = s.idleGain;
  r.mNoiseLevel = s.noiseLevel;
  r.mTargetLevel = s.targetLevel;
  r.mRangeMin = s.rangeMin;
  r.mRangeMax = s.rangeMax;
  r.mCurrentGain = s.currentGain;
  r.mPreDelay = s.preDelayMs;
  r.SetDelayLengths();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RideBitExact, EqualsThePlainPerSampleArithmetic) {
  const Settings settings[] = {
      {"defaults"},
      {"band filter", kModeInternal, 1},
      {"side chain 1", kModeSideChain1, 1, 0, 1},
      {"side chain 2, look-ahead", kModeSideChain2, 0, 0, 0, 0, kAutomationWrite, 100.0, -3.0},
      {"side chain 2 unconnected", kModeSideChain2, 1, 0, 0, 0, kAutomationOff, 0, 0, 0, 0, 1, 1},
      {"noise gate, hold", kModeInternal, 0, 1, 1, 0, kAutomationOff, 20.0},
      {"idle gain, volume", kModeSideChain1, 0, 0, 0, 0, kAutomationOff, 0.0, 6.0, -12.0},
      {"AB", kModeInternal, 1, 0, 0, 1, kAutomationWrite, 50.0, -6.0},
      {"read", kModeSideChain2, 1, 1, 0, 0, kAutomationRead, 30.0, 0.0, 0.0, -4.5},
      {"unknown automation", kModeSideChain1, 0, 0, 1, 0, 9, 10.0},
      {"unknown mode", 5, 1, 0, 0, 0, kAutomationOff, 10.0},
      // A threshold one step above a tenth that division rounds to: levels rounded to that tenth
      // stay below it.
      {"gate just above -31.8 dB", kModeInternal, 0, 0, 0, 0, kAutomationOff, 0, 0, 0, 0, 2, 1,
       std::nextafter(-31.8, 0.0)},
      // Ranges that the programme's levels cross often, out of order, and around a low target.
      {.name = "range out of order", .mode = kModeSideChain1, .rangeMin = 6.0, .rangeMax = -3.0},
      {.name = "narrow range, low target", .targetLevel = -40.0, .rangeMin = -1.0,
       .rangeMax = 0.5},
      {.name = "noise gate, wide range", .noiseDetection = 1, .targetLevel = -10.0,
       .rangeMin = -30.0, .rangeMax = 30.0},
  };
  const int frames = 6 * 44100;
  const auto main = ride_test::Programme(
      {{0.7, -30}, {1.2, -200}, {0.6, -12}, {2.0, -56}, {0.8, -24}, {0.5, -47.5}}, 997.0, kRate,
      frames, 11);
  auto side = ride_test::Programme({{0.9, -20}, {1.5, -200}, {0.5, -35}, {0.4, -80}}, 440.0, kRate,
                                   frames, 12);
  side[1234] = std::nan("");  // the non-finite guard is part of the arithmetic
  // Irregular block sizes: every path that runs once per block meets every position.
  const int blockSizes[] = {1, 7, 512, 300, 1024, 2, 64, 4096, 13};

  // With the processor's AVX lanes where it has them, and with the baseline instruction set.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(RideProcessor::UseAvxLanes(wide) ? "AVX lanes" : "baseline instructions");
    for (const Settings& s : settings) {
      RideProcessor ride;
      Apply(s, ride);
      Reference ref(ride);
      std::vector<double> mainCopy = main, sideCopy = side;
      std::vector<double> out(frames), refOut(frames);
      int start = 0;
      for (int b = 0; start < frames; ++b) {
        const int count = std::min(blockSizes[b % std::size(blockSizes)], frames - start);
        double* inputs[2] = {mainCopy.data() + start, sideCopy.data() + start};
        double* outputs[1] = {out.data() + start};
        ride.RideSamples(inputs, outputs, count, s.connectedInputs, s.connectedOutputs);
        ref.Ride(main.data() + start, side.data() + start, refOut.data() + start, count,
                 s.connectedInputs, s.connectedOutputs);
        start += count;
        ASSERT_TRUE(SameBits(ride.mCurrentGain.load(), ref.currentGain)) << s.name << " @" << start;
        ASSERT_TRUE(SameBits(ride.mOutputLevel, ref.outputLevel)) << s.name << " @" << start;
        ASSERT_TRUE(SameBits(ride.mInputLevel, ref.inputLevel)) << s.name << " @" << start;
        ASSERT_TRUE(SameBits(ride.mSmoothedGain, ref.smoothedGain)) << s.name << " @" << start;
        ASSERT_TRUE(SameBits(ride.mLastActiveGain, ref.lastActiveGain)) << s.name << " @" << start;
        ASSERT_EQ(ride.mRideActive, ref.rideActive) << s.name << " @" << start;
      }
      EXPECT_EQ(std::memcmp(out.data(), refOut.data(), out.size() * sizeof(double)), 0) << s.name;
      EXPECT_TRUE(SameBits(ride.mNoiseMeter.ms, ref.noiseMeter.ms)) << s.name;
      EXPECT_TRUE(SameBits(ride.mFilters[11].y1, ref.filters[11].y1)) << s.name;
      if (s.mode >= kModeInternal && s.mode <= kModeSideChain2) {
        EXPECT_GT(ref.openSamples, frames / 10) << s.name;
        EXPECT_GT(ref.closedSamples, frames / 20) << s.name;
      }
    }
  }
  RideProcessor::UseAvxLanes(true);
}


// Every state the loop keeps, bit for bit: filters, meters, delay lines.
void ExpectSameState(const RideProcessor& r, const Reference& ref, const std::string& where) {
  for (int i = 0; i < 12; ++i) {
    const Biquad& a = r.mFilters[i];
    const Biquad& b = ref.filters[i];
    ASSERT_TRUE(SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) && SameBits(a.y1, b.y1) &&
                SameBits(a.y2, b.y2))
        << where << ": section " << i;
  }
  const std::pair<const LoudnessMeter*, const LoudnessMeter*> meters[] = {
      {&r.mMainMeter, &ref.mainMeter},       {&r.mSideMeter, &ref.sideMeter},
      {&r.mOutputMeter, &ref.outputMeter},   {&r.mDelayedMeter, &ref.delayedMeter},
      {&r.mNoiseMeter, &ref.noiseMeter},
  };
  for (int m = 0; m < 5; ++m) {
    const LoudnessMeter& a = *meters[m].first;
    const LoudnessMeter& b = *meters[m].second;
    ASSERT_TRUE(SameBits(a.ms, b.ms)) << where << ": meter " << m;
    for (int k = 0; k < 4; ++k) {
      const KWeightingState& x = a.stages[k].state;
      const KWeightingState& y = b.stages[k].state;
      ASSERT_TRUE(SameBits(x.x1, y.x1) && SameBits(x.x2, y.x2) && SameBits(x.y1, y.y1) &&
                  SameBits(x.y2, y.y2))
          << where << ": meter " << m << " stage " << k;
    }
  }
  for (int i = 0; i < 6; ++i) {
    const DelayLine& line = r.mDelays[i];
    ASSERT_EQ(line.position, ref.delays[i].position) << where << ": line " << i;
    ASSERT_EQ(std::memcmp(line.buffer.get(), ref.delays[i].buffer.data(),
                          static_cast<size_t>(line.capacity) * sizeof(double)),
              0)
        << where << ": line " << i;
  }
}

// What the plug-in does to the ride DSP between blocks, in the histories that let states part:
// each is applied to the processor, and the reference restarts from the processor's state (checked
// equal to its own just before).
enum History {
  kSensitivityChange,  // every meter set up again: all equal once more
  kFilterModeChange,   // the ride cleared, but not the noise meter: it parts from the main one
  kTransportRestart,   // the ride cleared and the look-ahead lines refilled
  kChannelsPart,       // one channel of a section pair, a meter and a line nudged
  kPreDelayChange,     // the lines' length changes under their positions
};

void ClearRide(RideProcessor& r) {
  r.mSmoothedGain = 0.0;
  r.mMainMeter.ClearState();
  r.mOutputMeter.ClearState();
  r.mSideMeter.ClearState();
  r.mDelayedMeter.ClearState();
}

void FillLine(DelayLine& line, double value) {
  if (line.length == 0) return;
  std::fill_n(line.buffer.get(), std::min(line.capacity, std::max(line.length, line.position + 1)),
              value);
}

void Apply(History h, RideProcessor& r) {
  switch (h) {
    case kSensitivityChange:
      r.mSensitivity = 250.0;
      r.InitMetersAndSmoothing(r.mDspSampleRate);
      break;
    case kFilterModeChange:
      r.mFilterMode = 1 - r.mFilterMode;
      ClearRide(r);
      break;
    case kTransportRestart:
      ClearRide(r);
      for (int i = 0; i < 4; ++i) FillLine(r.mDelays[i], 0.0);
      FillLine(r.mDelays[4], 1.0);
      FillLine(r.mDelays[5], 0.0);
      break;
    case kChannelsPart:
      r.mFilters[1].y1 *= 1.5;
      r.mFilters[5].x1 += 1e-9;
      r.mFilters[9].y2 -= 1e-9;
      r.mMainMeter.stages[2].state.y1 += 1e-7;
      r.mOutputMeter.stages[3].state.x1 += 1e-7;
      r.mDelayedMeter.stages[0].state.y2 += 1e-7;
      r.mNoiseMeter.stages[1].state.y1 += 1e-9;
      if (r.mDelays[1].length > 0) r.mDelays[1].buffer[r.mDelays[1].position] += 1e-3;
      if (r.mDelays[3].length > 0) r.mDelays[3].buffer[0] -= 1e-3;
      break;
    case kPreDelayChange:
      // 5 ms (220 samples) shrinks to 0.1 ms (4) under positions past the new length (83 when it
      // comes); none grows to 12 ms. With the ride restarted, every channel pair is alike again
      // but lines 1 and 3, which part from 0 and 2 only at the last place read before the ring
      // wraps: after the shrink that is its fifth read, not its fourth.
      r.mPreDelay = r.mPreDelay > 0.0 ? 0.1 : 12.0;
      r.SetDelayLengths();
      ClearRide(r);
      for (int i = 8; i < 12; ++i) r.mFilters[i].ClearState();
      for (int i : {1, 3}) {
        DelayLine& line = r.mDelays[i];
        if (line.length > 0) line.buffer[line.length - 1] += 1e-3;
      }
      break;
  }
}

// Every mode (and an unknown one) × band filter × noise detection × GainHold × automation mode
// (and an unknown one), with and without a usable side chain, through irregular blocks and the
// histories above, with non-finite and overflowing input: the loop's output and every published
// value equal the plain per-sample arithmetic bit for bit, and so do its states at each history.
TEST(RideBitExact, EveryCombinationThroughHistoriesThatPartTheStates) {
  const int frames = 30000;
  auto main = ride_test::Programme(
      {{0.12, -30}, {0.1, -200}, {0.08, -10}, {0.15, -56}, {0.1, -24}, {0.06, -47.5}}, 997.0,
      kRate, frames, 21);
  auto side = ride_test::Programme({{0.09, -20}, {0.12, -200}, {0.07, -35}, {0.05, -80}}, 440.0,
                                   kRate, frames, 22);
  main[777] = std::nan("");
  main[2222] = INFINITY;
  side[3333] = -INFINITY;
  main[4444] = -0.0;
  for (int n = 13000; n < 13003; ++n) main[n] = 1e300;  // squares overflow: states go non-finite
  side[21000] = 1e300;
  const int blockSizes[] = {1, 7, 512, 300, 1024, 2, 64, 4096, 13};
  const std::pair<int, History> histories[] = {
      {5000, kSensitivityChange}, {9000, kFilterModeChange}, {15000, kTransportRestart},
      {19000, kChannelsPart},     {24000, kPreDelayChange},
  };

  int combination = 0;
  for (int mode : {0, 1, 2, 5}) {  // Internal, SideChain1, SideChain2, unknown
    for (int filterMode : {0, 1}) {
      for (int noise : {0, 1}) {
        for (int hold : {0, 1}) {
          for (int automation : {0, 1, 2, 9}) {  // off, write, read, unknown
            for (bool connected : {true, false}) {
              ++combination;
              const std::string name = "mode " + std::to_string(mode) + " filter " +
                                       std::to_string(filterMode) + " noise " +
                                       std::to_string(noise) + " hold " + std::to_string(hold) +
                                       " automation " + std::to_string(automation) +
                                       (connected ? " side chain" : " no side chain");
              RideProcessor ride;
              ride.mMaxPreDelay = 50.0;  // short lines: the histories copy them
              ride.SizeDelayLines();
              ride.mMode = mode;
              ride.mFilterMode = filterMode;
              ride.mNoiseDetection = noise;
              ride.mGainHold = hold;
              ride.mAutomation = automation;
              ride.mAB = combination % 7 == 0 ? 1 : 0;
              ride.mVolume = combination % 3 == 0 ? -4.0 : 0.0;
              ride.mCurrentGain = -2.5;
              ride.mPreDelay = combination % 2 == 0 ? 5.0 : 0.0;
              ride.SetDelayLengths();
              if (combination % 5 == 0) {
                // The other meter kinds: unweighted, halved, and weighted halved.
                ride.mDetectorMeterType = kMeterMean;
                ride.mOutputMeterType = kMeterWeightedMean;
                ride.mNoiseMeterType = combination % 10 == 0 ? kMeterSum : kMeterShortTerm;
                ride.InitMetersAndSmoothing(ride.mDspSampleRate);
              }
              const int inputs = connected ? 2 : 1;

              auto ref = std::make_unique<Reference>(ride);
              std::vector<double> mainCopy = main, sideCopy = side;
              std::vector<double> out(frames), refOut(frames);
              size_t history = 0;
              int start = 0;
              for (int b = 0; start < frames; ++b) {
                if (history < std::size(histories) && start >= histories[history].first) {
                  const std::string where = name + " @" + std::to_string(start);
                  ExpectSameState(ride, *ref, where);
                  if (HasFatalFailure()) return;
                  Apply(histories[history].second, ride);
                  const int open = ref->openSamples, closed = ref->closedSamples;
                  ref = std::make_unique<Reference>(ride);
                  ref->openSamples = open;
                  ref->closedSamples = closed;
                  ++history;
                }
                const int count = std::min(blockSizes[b % std::size(blockSizes)], frames - start);
                double* in[2] = {mainCopy.data() + start, sideCopy.data() + start};
                double* outs[1] = {out.data() + start};
                ride.RideSamples(in, outs, count, inputs, 1);
                ref->Ride(main.data() + start, side.data() + start, refOut.data() + start, count,
                          inputs, 1);
                start += count;
                const std::string where = name + " @" + std::to_string(start);
                ASSERT_TRUE(SameBits(ride.mCurrentGain.load(), ref->currentGain)) << where;
                ASSERT_TRUE(SameBits(ride.mOutputLevel, ref->outputLevel)) << where;
                ASSERT_TRUE(SameBits(ride.mInputLevel, ref->inputLevel)) << where;
                ASSERT_TRUE(SameBits(ride.mSmoothedGain, ref->smoothedGain)) << where;
                ASSERT_TRUE(SameBits(ride.mLastActiveGain, ref->lastActiveGain)) << where;
                ASSERT_EQ(ride.mRideActive, ref->rideActive) << where;
              }
              ExpectSameState(ride, *ref, name + " at the end");
              if (HasFatalFailure()) return;
              ASSERT_EQ(std::memcmp(out.data(), refOut.data(), out.size() * sizeof(double)), 0)
                  << name;
              if (mode >= kModeInternal && mode <= kModeSideChain2 && automation != 9) {
                EXPECT_GT(ref->openSamples, 0) << name;
                EXPECT_GT(ref->closedSamples, 0) << name;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
