// The ride loop computes some values once per block, shares logarithms and exponentials and
// skips divisions by exactly 1.0. None of that may change a bit: it is compared here with the plain
// per-sample reference (RideReference), over many settings and block sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RideProcessor.h"
#include "RideReference.h"
#include "RideTestSignals.h"

namespace {

// Runs RideProcessor and a simple per-sample model on the same input and demands equal bits from
// both. Reference copies settings, filters, meters and delay lines out of a processor, so it has
// to be built after the processor is fully set up; from then on each side advances its own state.
// After each block the published values are compared, and the whole output at the end. One test
// goes through a table of settings, the other through combinations of modes while a History
// changes the processor between blocks, after which the Reference is built anew.
constexpr double kRate = 44100.0;

struct Settings {
  // The table below fills most rows by position, so a member added or moved here would shift their
  // values without an error.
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
  // Has to follow the new mPreDelay, from which the lengths are taken.
  r.SetDelayLengths();
}

// Compares the stored bytes: unlike ==, it tells 0.0 from -0.0 and accepts two NaNs with the same
// bits.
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
      {.name = "range out of order, internal", .rangeMin = 3.0, .rangeMax = -5.0},
      // The one mode whose wanted gain no single level bound tells: the limit itself decides.
      {.name = "range out of order, side chain 2",
       .mode = kModeSideChain2,
       .rangeMin = 4.0,
       .rangeMax = -2.0},
      {.name = "narrow range, low target", .targetLevel = -40.0, .rangeMin = -1.0, .rangeMax = 0.5},
      {.name = "noise gate, wide range",
       .noiseDetection = 1,
       .targetLevel = -10.0,
       .rangeMin = -30.0,
       .rangeMax = 30.0},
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
      RideReference ref(ride);
      std::vector<double> mainCopy = main, sideCopy = side;
      std::vector<double> out(frames), refOut(frames);
      int start = 0;
      for (int b = 0; start < frames; ++b) {
        const int count = std::min(blockSizes[b % std::size(blockSizes)], frames - start);
        double* inputs[2] = {mainCopy.data() + start, sideCopy.data() + start};
        double* outputs[1] = {out.data() + start};
        ride.RideSamples(inputs, outputs, count, s.connectedInputs, s.connectedOutputs);
        const double* refInputs[2] = {main.data() + start, side.data() + start};
        double* refOutputs[1] = {refOut.data() + start};
        ref.RideSamples(refInputs, refOutputs, count, s.connectedInputs, s.connectedOutputs);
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
void ExpectSameState(const RideProcessor& r, const RideReference& ref, const std::string& where) {
  for (int i = 0; i < 12; ++i) {
    const Biquad& a = r.mFilters[i];
    const Biquad& b = ref.filters[i];
    ASSERT_TRUE(SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) && SameBits(a.y1, b.y1) &&
                SameBits(a.y2, b.y2))
        << where << ": section " << i;
  }
  const std::pair<const LoudnessMeter*, const LoudnessMeter*> meters[] = {
      {&r.mMainMeter, &ref.mainMeter},     {&r.mSideMeter, &ref.sideMeter},
      {&r.mOutputMeter, &ref.outputMeter}, {&r.mDelayedMeter, &ref.delayedMeter},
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
    ASSERT_EQ(line.Position(), ref.delays[i].position) << where << ": line " << i;
    ASSERT_EQ(std::memcmp(line.Storage(), ref.delays[i].buffer.data(),
                          static_cast<size_t>(line.Capacity()) * sizeof(double)),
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

// Leaves the noise meter, the filters, the delay lines and the last active gain as they are.
void ClearRide(RideProcessor& r) {
  r.mSmoothedGain = 0.0;
  r.mMainMeter.ClearState();
  r.mOutputMeter.ClearState();
  r.mSideMeter.ClearState();
  r.mDelayedMeter.ClearState();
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
      r.ClearDelayLines();
      break;
    case kChannelsPart:
      r.mFilters[1].y1 *= 1.5;
      r.mFilters[5].x1 += 1e-9;
      r.mFilters[9].y2 -= 1e-9;
      r.mMainMeter.stages[2].state.y1 += 1e-7;
      r.mOutputMeter.stages[3].state.x1 += 1e-7;
      r.mDelayedMeter.stages[0].state.y2 += 1e-7;
      r.mNoiseMeter.stages[1].state.y1 += 1e-9;
      if (r.mDelays[1].Length() > 0) r.mDelays[1].Storage()[r.mDelays[1].Position()] += 1e-3;
      if (r.mDelays[3].Length() > 0) r.mDelays[3].Storage()[0] -= 1e-3;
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
        if (line.Length() > 0) line.Storage()[line.Length() - 1] += 1e-3;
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
      {{0.12, -30}, {0.1, -200}, {0.08, -10}, {0.15, -56}, {0.1, -24}, {0.06, -47.5}}, 997.0, kRate,
      frames, 21);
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

              auto ref = std::make_unique<RideReference>(ride);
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
                  ref = std::make_unique<RideReference>(ride);
                  ref->openSamples = open;
                  ref->closedSamples = closed;
                  ++history;
                }
                const int count = std::min(blockSizes[b % std::size(blockSizes)], frames - start);
                double* in[2] = {mainCopy.data() + start, sideCopy.data() + start};
                double* outs[1] = {out.data() + start};
                ride.RideSamples(in, outs, count, inputs, 1);
                const double* refIn[2] = {main.data() + start, side.data() + start};
                double* refOuts[1] = {refOut.data() + start};
                ref->RideSamples(refIn, refOuts, count, inputs, 1);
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
