#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "DbConversion.h"
#include "RideProcessor.h"
#include "RideTestSignals.h"

namespace {

using ride_test::Passage;
using ride_test::Programme;
using ride_test::Sine;
using ride_test::SineAmplitudeForLevel;

constexpr double kRate = 44100.0;
constexpr int kSecond = 44100;

struct Connection {
  int inputs = 2, outputs = 1;
};

// Rides `main` (with `side` as the side chain, silence when empty) in blocks of `block` samples
// and returns the output; `afterBlock` sees the processor and the index of the block's last sample.
std::vector<double> RideAll(RideProcessor& ride, std::vector<double> main,
                            std::vector<double> side = {}, int block = 512,
                            Connection connection = {},
                            const std::function<void(const RideProcessor&, int)>& afterBlock = {}) {
  side.resize(main.size(), 0.0);
  std::vector<double> out(main.size(), -1.0);
  const int frames = static_cast<int>(main.size());
  for (int start = 0; start < frames; start += block) {
    const int count = std::min(block, frames - start);
    double* inputs[2] = {main.data() + start, side.data() + start};
    double* outputs[1] = {out.data() + start};
    ride.RideSamples(inputs, outputs, count, connection.inputs, connection.outputs);
    if (afterBlock) {
      afterBlock(ride, start + count - 1);
    }
  }
  return out;
}

// What the plug-in's parameter handler does for a PreDelay change.
void SetPreDelay(RideProcessor& ride, double ms) {
  ride.mPreDelay = ms;
  ride.SetDelayLengths();
}

std::vector<double> Silence(int frames) { return std::vector<double>(static_cast<size_t>(frames)); }

std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RideProcessor, StartsFromTheDefaults) {
  RideProcessor ride;
  EXPECT_EQ(ride.mDspSampleRate, 44100.0);
  for (const DelayLine& line : ride.mDelays) {
    EXPECT_EQ(line.Capacity(), 132300);  // 3000 ms
    EXPECT_EQ(line.Length(), 0);
  }
  EXPECT_NEAR(ride.mSmoothing, 0.9998694764841851, 1e-15);
  EXPECT_NEAR(ride.mMainMeter.coef, 0.9998694764841851, 1e-15);
  EXPECT_NEAR(ride.mDelayedMeter.coef, 0.9998694764841851, 1e-15);
  EXPECT_NEAR(ride.mNoiseMeter.coef, 0.9994780081461754, 1e-15);
  EXPECT_EQ(ride.mNoiseMeter.type, kMeterWeighted);
  EXPECT_EQ(ride.mOutputMeter.type, kMeterMomentary);
  EXPECT_EQ(ride.mInputLevel, -140.0);
  EXPECT_EQ(ride.mOutputLevel, -144.0);
  EXPECT_EQ(ride.mCurrentGain.load(), 0.0);
  for (int i : {0, 1, 4, 5, 8, 9}) {
    EXPECT_EQ(ride.mFilters[i].type, kBiquadHighPass) << i;
    EXPECT_NEAR(ride.mFilters[i].a1n, -1.9395702073516703, 1e-12) << i;
  }
  for (int i : {2, 3, 6, 7, 10, 11}) {
    EXPECT_EQ(ride.mFilters[i].type, kBiquadLowPass) << i;
    EXPECT_NEAR(ride.mFilters[i].b0n, 0.043276261405959436, 1e-12) << i;
  }

  RideProcessor at48k(48000.0);
  EXPECT_EQ(at48k.mDelays[5].Capacity(), 144000);
}

// The gate compares the meter level rounded to 0.1 dB with the threshold (>=); the wanted gain
// takes the unrounded level. The gate meter is preset so that it reads the level after one sample.
TEST(RideLoop, GateRoundsTheLevelToATenthOfADecibel) {
  struct Case {
    bool noiseMeter;
    double levelDb;
    bool opens;
  };
  const Case cases[] = {
      {false, -48.04, true}, {false, -48.06, false}, {false, -48.0, true},  {false, -47.9, true},
      {false, -49.0, false}, {true, -48.04, true},   {true, -48.06, false},
  };
  for (const Case& c : cases) {
    RideProcessor ride;
    ride.mNoiseDetection = c.noiseMeter ? 1 : 0;
    LoudnessMeter& gate = c.noiseMeter ? ride.mNoiseMeter : ride.mMainMeter;
    const double rms = std::pow(10.0, c.levelDb / 20) / gate.offset;
    gate.ms = rms * rms / gate.coef;
    RideAll(ride, Silence(1), {}, 1);

    EXPECT_NEAR(gate.LevelDb(), c.levelDb, 1e-9);
    EXPECT_EQ(ride.mRideActive, c.opens ? 1 : 0) << c.levelDb;
    if (c.opens) {
      // Wanted about +30 dB (or +126 dB: the main meter is silent when the noise meter keys
      // the gate), taken and held as limited to +9.
      EXPECT_EQ(ride.mLastActiveGain, 9.0) << c.levelDb;
      EXPECT_NEAR(ride.mSmoothedGain, 9.0 * (1 - ride.mSmoothing), 1e-12);
    } else {
      EXPECT_EQ(ride.mLastActiveGain, 0.0);
      EXPECT_EQ(ride.mSmoothedGain, 0.0);
    }
  }
}

// A mean square on the rounding tie, where ten times the level plus a half is exactly the
// integer ten times the threshold: the level rounds to the threshold itself and opens the gate,
// while the next smaller mean square stays below and does not. Found per threshold by bisection
// over the bit patterns of positive doubles (ordered as the values are), through one sample of
// silence as the ride takes it; thresholds whose tie no double reaches are passed over.
TEST(RideLoop, GateOpensOnTheRoundingTie) {
  int ties = 0;
  for (const bool noiseMeter : {false, true}) {
    for (const double threshold : {-48.0, -30.0, -62.3, -90.0, -47.9, -12.5}) {
      RideProcessor probe;
      const LoudnessMeter& gate = noiseMeter ? probe.mNoiseMeter : probe.mMainMeter;
      const double q = std::round(threshold * 10);
      const auto scaled = [&](double ms) {
        LoudnessMeter m = gate;
        m.ms = ms;
        m.Process(0.0, 0.0);
        return m.LevelDb() * 10 + 0.5;
      };
      std::uint64_t below = std::bit_cast<std::uint64_t>(1e-12);
      std::uint64_t tie = std::bit_cast<std::uint64_t>(1.0);
      while (tie - below > 1) {
        const std::uint64_t mid = below + (tie - below) / 2;
        (scaled(std::bit_cast<double>(mid)) >= q ? tie : below) = mid;
      }
      if (scaled(std::bit_cast<double>(tie)) != q) continue;
      ++ties;
      for (const std::uint64_t bits : {tie, below}) {
        RideProcessor ride;
        ride.mNoiseDetection = noiseMeter ? 1 : 0;
        ride.mNoiseLevel = threshold;
        (noiseMeter ? ride.mNoiseMeter : ride.mMainMeter).ms = std::bit_cast<double>(bits);
        RideAll(ride, Silence(1), {}, 1);
        EXPECT_EQ(ride.mRideActive, bits == tie ? 1 : 0)
            << threshold << (noiseMeter ? " noise meter" : "") << (bits == tie ? " tie" : " below");
      }
    }
  }
  EXPECT_GE(ties, 6);
}

// A -30 dB programme with the defaults wants +12 dB, gets +9, and the gain covers 90 % of its way
// in the Sensitivity time (400 ms).
TEST(RideLoop, LimitsTheGainToTheRangeAndSmoothsItWithTheSensitivity) {
  RideProcessor ride;
  const auto main = Sine(SineAmplitudeForLevel(-30.0, kRate), 997.0, kRate, 3 * kSecond);
  std::vector<int> active;
  std::vector<double> smoothed;
  RideAll(ride, main, {}, 1, {}, [&](const RideProcessor& r, int) {
    active.push_back(r.mRideActive);
    smoothed.push_back(r.mSmoothedGain);
  });

  int opened = 0;
  while (active[opened] == 0) {
    EXPECT_EQ(smoothed[opened], 0.0);  // the idle gain while the meter rises
    ++opened;
  }
  EXPECT_LT(opened, kSecond / 100);
  EXPECT_NEAR(smoothed[opened + 17640 - 1], 8.1, 1e-9);
  EXPECT_NEAR(ride.mSmoothedGain, 9.0, 1e-5);
  EXPECT_EQ(ride.mLastActiveGain, 9.0);
  EXPECT_NEAR(ride.mCurrentGain.load(), 9.0, 1e-5);
  EXPECT_NEAR(ride.mOutputLevel, -21.0, 0.05);
  EXPECT_NEAR(ride.mInputLevel, -30.0, 0.05);
  EXPECT_EQ(ride.mRideActive, 1);
}

// With the gate closed the gain goes to IdleGain, applied as set even outside the range, or holds
// the last open-gate wanted gain as limited to the range.
TEST(RideLoop, ClosedGateGoesToTheIdleOrTheHeldGain) {
  struct Case {
    bool loudFirst;  // 2 s at -30 dB before the silence
    int gainHold;
    double idleGain, presetLastActive, expectedGain;
  };
  const Case cases[] = {
      {false, 0, -6.0, 0.0, -6.0},  {false, 1, -6.0, 4.0, 4.0},
      {true, 1, 0.0, 0.0, 9.0},  // wanted up to +30.05 dB as the level falls to the gate
      {true, 0, 0.0, 0.0, 0.0},     {true, 0, 20.0, 0.0, 20.0},
      {true, 0, -24.0, 0.0, -24.0},
  };
  const auto loud = Sine(SineAmplitudeForLevel(-30.0, kRate), 997.0, kRate, 2 * kSecond);
  for (const Case& c : cases) {
    RideProcessor ride;
    ride.mGainHold = c.gainHold;
    ride.mIdleGain = c.idleGain;
    ride.mLastActiveGain = c.presetLastActive;
    const auto main = c.loudFirst ? Concat(loud, Silence(4 * kSecond)) : Silence(3 * kSecond);
    const auto out = RideAll(ride, main);

    EXPECT_EQ(ride.mRideActive, 0);
    EXPECT_NEAR(ride.mSmoothedGain, c.expectedGain, 0.002) << c.idleGain << " " << c.gainHold;
    EXPECT_NEAR(ride.mCurrentGain.load(), c.expectedGain, 0.002);
    if (c.gainHold == 1) {
      EXPECT_NEAR(ride.mLastActiveGain, c.expectedGain, 0.002);
    }
    if (!c.loudFirst) {
      EXPECT_EQ(ride.mMainMeter.LevelDb(), -144.0);
      EXPECT_EQ(ride.mNoiseMeter.LevelDb(), -144.0);
      EXPECT_EQ(ride.mOutputLevel, -144.0);
      EXPECT_EQ(ride.mInputLevel, -144.0);
      for (double y : out) {
        ASSERT_EQ(y, 0.0);
      }
    }
  }
}

// Which signal keys the gate and what gain is wanted, per mode, with and without a usable side
// chain (two connected inputs and one connected output).
TEST(RideLoop, ModesAndSideChain) {
  const double silent = -200.0;
  struct Case {
    int mode;
    Connection connection;
    double mainDb, sideDb;
    int active;
    double wanted;  // dB, `mLastActiveGain`, limited to the ±24 dB range
    double gain;    // dB, the smoothed gain after 3 s
  };
  const Case cases[] = {
      {kModeInternal, {2, 1}, -30, -10, 1, 12, 12},  // the side chain is ignored
      {kModeInternal, {2, 1}, silent, -10, 0, 0, 0},
      {kModeSideChain1, {2, 1}, silent, -20, 1, 24, 24},  // target minus -144 dB, limited
      {kModeSideChain1, {2, 1}, -30, silent, 0, 0, 0},
      {kModeSideChain1, {1, 1}, -30, -20, 1, 12, 12},  // no side chain: the main input keys
      {kModeSideChain2, {2, 1}, -30, -25, 1, 5, 5},    // side minus main
      {kModeSideChain2, {2, 1}, -30, -10, 1, 20, 20},
      {kModeSideChain2, {1, 1}, -30, -25, 1, 0, 0},  // the main input against itself
      {kModeSideChain2, {2, 2}, -30, -25, 1, 0, 0},
      {7, {2, 1}, -30, -25, 0, 3, 0},  // unknown: no meters, wanted 0
  };
  for (const Case& c : cases) {
    RideProcessor ride;
    ride.mMode = c.mode;
    ride.mRangeMin = -24.0;
    ride.mRangeMax = 24.0;
    ride.mLastActiveGain = 3.0;  // shows when no open gate replaced it
    auto signal = [](double db, double freq) {
      return db <= -144.0 ? Silence(3 * kSecond)
                          : Sine(SineAmplitudeForLevel(db, kRate), freq, kRate, 3 * kSecond);
    };
    RideAll(ride, signal(c.mainDb, 997.0), signal(c.sideDb, 997.0), 512, c.connection);

    const std::string label = "mode " + std::to_string(c.mode) + " in " +
                              std::to_string(c.connection.inputs) + " out " +
                              std::to_string(c.connection.outputs) + " main " +
                              std::to_string(c.mainDb) + " side " + std::to_string(c.sideDb);
    EXPECT_EQ(ride.mRideActive, c.active) << label;
    EXPECT_NEAR(ride.mLastActiveGain, c.active ? c.wanted : 3.0, 0.05) << label;
    EXPECT_NEAR(ride.mSmoothedGain, c.gain, 0.05) << label;
    if (c.mode == 7) {
      EXPECT_EQ(ride.mMainMeter.ms, 0.0);
      EXPECT_EQ(ride.mDelayedMeter.ms, 0.0);
      EXPECT_EQ(ride.mSmoothedGain, 0.0);
    }
  }
}

// RangeMin above RangeMax: the limit raises to RangeMin first and then cuts to RangeMax, so an
// open gate's gain is RangeMax whatever is wanted, in every mode.
TEST(RideLoop, RangeMaxWinsOverAHigherRangeMin) {
  struct Case {
    int mode;
    double mainDb, sideDb;  // wanted: target (-18) or side level, minus the main level
  };
  const Case cases[] = {
      {kModeInternal, -30, -30},   {kModeInternal, -10, -10},   {kModeSideChain1, -30, -20},
      {kModeSideChain2, -30, -20}, {kModeSideChain2, -20, -40},
  };
  for (const Case& c : cases) {
    RideProcessor ride;
    ride.mMode = c.mode;
    ride.mRangeMin = 6.0;
    ride.mRangeMax = -3.0;
    RideAll(ride, Sine(SineAmplitudeForLevel(c.mainDb, kRate), 997.0, kRate, 3 * kSecond),
            Sine(SineAmplitudeForLevel(c.sideDb, kRate), 997.0, kRate, 3 * kSecond));
    const std::string label = "mode " + std::to_string(c.mode) + " main " +
                              std::to_string(c.mainDb) + " side " + std::to_string(c.sideDb);
    EXPECT_EQ(ride.mRideActive, 1) << label;
    EXPECT_EQ(ride.mLastActiveGain, -3.0) << label;
    EXPECT_NEAR(ride.mSmoothedGain, -3.0, 1e-4) << label;
  }
}

// A programme with loud, quiet and silent passages, and a side chain of its own.
std::vector<double> VaryingMain(int frames) {
  return Programme({{0.7, -30}, {1.0, -200}, {0.6, -12}, {2.0, -56}, {0.8, -24}}, 997.0, kRate,
                   frames, 1);
}
std::vector<double> VaryingSide(int frames) {
  return Programme({{0.9, -20}, {1.5, -200}, {0.5, -35}}, 440.0, kRate, frames, 2);
}

struct Trace {
  std::vector<double> out, currentGain, smoothed, lastActive, inputLevel;
  std::vector<int> active;
};

Trace RunTraced(RideProcessor& ride, int frames, int mode = kModeSideChain1) {
  ride.mMode = mode;
  Trace t;
  t.out = RideAll(ride, VaryingMain(frames), VaryingSide(frames), 1, {},
                  [&](const RideProcessor& r, int) {
                    t.currentGain.push_back(r.mCurrentGain.load());
                    t.smoothed.push_back(r.mSmoothedGain);
                    t.lastActive.push_back(r.mLastActiveGain);
                    t.inputLevel.push_back(r.mInputLevel);
                    t.active.push_back(r.mRideActive);
                  });
  return t;
}

// Look-ahead: with PreDelay 100 ms at 44.1 kHz the output and the published gain and ride state
// come exactly 4410 samples late, while the gain heard is computed from the input ahead of it.
TEST(RideLoop, PreDelayDelaysTheOutputAndThePublishedValues) {
  const int frames = 3 * kSecond;
  const int lag = 4410;
  RideProcessor now, late;
  SetPreDelay(late, 100.0);
  EXPECT_EQ(late.mDelays[0].Length(), lag);
  const Trace t0 = RunTraced(now, frames);
  const Trace t1 = RunTraced(late, frames);
  const auto main = VaryingMain(frames);

  int opened = 0;
  for (int n = 0; n < frames; ++n) {
    ASSERT_EQ(t1.smoothed[n], t0.smoothed[n]) << n;  // the detector itself is not delayed
    const double heard = n < lag ? 0.0 : main[n - lag];
    ASSERT_EQ(t1.out[n], (heard * DbToLinear(t1.smoothed[n])) * 1.0) << n;
    if (n < lag) {
      ASSERT_EQ(t1.currentGain[n], 0.0) << n;  // the grown gain line reads unity gain
      ASSERT_EQ(t1.active[n], 0) << n;
    } else {
      ASSERT_EQ(t1.currentGain[n], t0.currentGain[n - lag]) << n;
      ASSERT_EQ(t1.active[n], t0.active[n - lag]) << n;
    }
    // Without delay the published gain is the smoothed gain (through the dB round trip).
    ASSERT_NEAR(t0.currentGain[n], t0.smoothed[n], 1e-9) << n;
    opened += t0.active[n];
  }
  EXPECT_GT(opened, kSecond);
  EXPECT_LT(opened, frames - kSecond / 4);
}

// AB: the output is the delayed input times Volume; everything else goes on as if the ride gain
// were applied (except the output meter, which hears what leaves).
TEST(RideLoop, ABPassesTheDelayedInputTimesVolume) {
  const int frames = 2 * kSecond;
  RideProcessor ride, ab;
  for (RideProcessor* r : {&ride, &ab}) {
    SetPreDelay(*r, 10.0);
    r->mVolume = -6.0;
    r->mFilterMode = 1;
  }
  ab.mAB = 1;
  const Trace t0 = RunTraced(ride, frames, kModeInternal);
  const Trace t1 = RunTraced(ab, frames, kModeInternal);
  const auto main = VaryingMain(frames);
  for (int n = 0; n < frames; ++n) {
    const double delayed = n < 441 ? 0.0 : main[n - 441];
    ASSERT_EQ(t1.out[n], (delayed * 1.0) * DbToLinear(-6.0)) << n;
    ASSERT_EQ(t1.currentGain[n], t0.currentGain[n]) << n;
    ASSERT_EQ(t1.smoothed[n], t0.smoothed[n]) << n;
    ASSERT_EQ(t1.active[n], t0.active[n]) << n;
    ASSERT_EQ(t1.inputLevel[n], t0.inputLevel[n]) << n;
  }
  EXPECT_NE(ride.mOutputLevel, ab.mOutputLevel);
}

// Read mode applies the host's gain in `mCurrentGain` without smoothing or delay (the audio is
// still delayed), leaves it alone, and reads the ride state as 0 after every sample. Any other
// automation value applies unity gain and publishes nothing but the live gate state.
TEST(RideLoop, AutomationReadAppliesTheHostGain) {
  struct Case {
    int automation;
    double hostGainDb, expectedGainDb;
  };
  const Case cases[] = {
      {kAutomationRead, -6.0, -6.0}, {kAutomationRead, 30.0, 30.0}, {5, -6.0, 0.0}};
  const int frames = 2 * kSecond;
  for (const Case& c : cases) {
    RideProcessor ride;
    SetPreDelay(ride, 10.0);
    ride.mVolume = -3.0;
    ride.mAutomation = c.automation;
    ride.mCurrentGain = c.hostGainDb;
    const Trace t = RunTraced(ride, frames, kModeInternal);
    const auto main = VaryingMain(frames);
    int open = 0;
    for (int n = 0; n < frames; ++n) {
      const double delayed = n < 441 ? 0.0 : main[n - 441];
      ASSERT_EQ(t.out[n], (delayed * DbToLinear(c.expectedGainDb)) * DbToLinear(-3.0)) << n;
      ASSERT_EQ(t.currentGain[n], c.hostGainDb) << n;
      if (c.automation == kAutomationRead) {
        ASSERT_EQ(t.active[n], 0) << n;
      }
      open += t.active[n];
    }
    EXPECT_NE(t.smoothed.back(), 0.0);  // the smoothing runs on
    if (c.automation != kAutomationRead) {
      EXPECT_GT(open, kSecond / 2);  // the live, undelayed gate state
    }
  }
}

// A closed gate holds the last wanted gain as limited, whatever the programme's level was when
// the key stopped: a side chain that stops over a silent programme (wanted +126 dB), a programme
// that fades through the gate (about +30 dB) or a loud programme whose key stops (-12 dB), each
// against its range.
TEST(RideLoop, HeldGainStaysInTheRange) {
  const double silent = -200.0;
  struct Case {
    const char* name;
    int mode;
    double mainDb, mainSeconds, sideDb;  // the side chain for 2 s; 5 s in all
    double rangeMin, rangeMax, held;
  };
  const Case cases[] = {
      {"key over silence", kModeSideChain1, silent, 0, -20, -9, 9, 9},
      {"key over silence, uneven range", kModeSideChain1, silent, 0, -20, -4, 6, 6},
      {"loud programme, key stops", kModeSideChain1, -6, 5, -20, -4, 6, -4},
      {"quiet pause", kModeInternal, -47, 2, silent, -9, 9, 9},
      {"quiet pause, uneven range", kModeInternal, -47, 2, silent, -3, 2, 2},
  };
  auto signal = [](double db, double seconds) {
    const int on = static_cast<int>(seconds * kSecond);
    const auto tone =
        db <= -144.0 ? Silence(on) : Sine(SineAmplitudeForLevel(db, kRate), 997.0, kRate, on);
    return Concat(tone, Silence(5 * kSecond - on));
  };
  for (const Case& c : cases) {
    RideProcessor ride;
    ride.mMode = c.mode;
    ride.mGainHold = 1;
    ride.mRangeMin = c.rangeMin;
    ride.mRangeMax = c.rangeMax;
    const auto main = signal(c.mainDb, c.mainSeconds);
    const auto out =
        RideAll(ride, main, signal(c.sideDb, 2), 512, {}, [&](const RideProcessor& r, int n) {
          ASSERT_GE(r.mLastActiveGain, c.rangeMin) << c.name << " @" << n;
          ASSERT_LE(r.mLastActiveGain, c.rangeMax) << c.name << " @" << n;
          ASSERT_GE(r.mSmoothedGain, c.rangeMin) << c.name << " @" << n;
          ASSERT_LE(r.mSmoothedGain, c.rangeMax) << c.name << " @" << n;
        });
    EXPECT_EQ(ride.mRideActive, 0) << c.name;
    EXPECT_EQ(ride.mLastActiveGain, c.held) << c.name;
    EXPECT_NEAR(ride.mSmoothedGain, c.held, 1e-6) << c.name;
    const double limit = DbToLinear(c.rangeMax) * (1 + 1e-12);
    for (size_t n = 0; n < out.size(); ++n) {
      ASSERT_LE(std::fabs(out[n]), std::fabs(main[n]) * limit) << c.name << " @" << n;
    }
  }
}

// A band corner at or above the highest stable one (16 and 22 kHz at low rates) is designed
// there: the ride's output and levels stay finite, and once the corners come back to 300/3400 Hz
// the ride works as if nothing had happened. A filter or meter state that has become NaN (as an
// overflow leaves it) is cleared at the next block, and the ride recovers the same way.
TEST(RideLoop, BandCornersNearNyquistAndNonFiniteStatesRecover) {
  struct Case {
    double rate, lowCut, highCut;
    bool poisoned;  // every filter and meter state NaN before the corners come back
  };
  const Case cases[] = {
      {8000.0, 16000.0, 22000.0, false},  {22050.0, 16000.0, 22000.0, false},
      {44100.0, 16000.0, 22000.0, false}, {8000.0, 22000.0, 22000.0, false},
      {44100.0, 300.0, 3400.0, true},
  };
  for (const Case& c : cases) {
    for (int gainHold : {0, 1}) {
      const std::string label = std::to_string(c.rate) + " Hz, corners " +
                                std::to_string(c.lowCut) + "/" + std::to_string(c.highCut) +
                                (gainHold ? ", hold" : "");
      RideProcessor ride(c.rate);
      ride.mFilterMode = 1;
      ride.mGainHold = gainHold;
      ride.mLowCut = c.lowCut;
      ride.mHighCut = c.highCut;
      ride.DesignHighPassSections();
      ride.DesignLowPassSections();
      for (const Biquad& section : ride.mFilters) {
        ASSERT_LT(std::fabs(section.a2n), 1.0) << label << ": poles inside the unit circle";
      }
      const int second = static_cast<int>(c.rate);
      const auto loud = RideAll(ride, Programme({{1.0, -6}}, 0.37 * c.rate, c.rate, 2 * second, 5));
      for (size_t n = 0; n < loud.size(); ++n) {
        ASSERT_TRUE(std::isfinite(loud[n])) << label << " @" << n;
      }
      ASSERT_TRUE(std::isfinite(ride.mOutputLevel)) << label;
      ASSERT_TRUE(std::isfinite(ride.mInputLevel)) << label;
      if (c.poisoned) {
        for (Biquad& section : ride.mFilters) section.y1 = std::nan("");
        for (LoudnessMeter* meter : {&ride.mMainMeter, &ride.mSideMeter, &ride.mNoiseMeter,
                                     &ride.mOutputMeter, &ride.mDelayedMeter}) {
          meter->ms = std::nan("");
          meter->stages[3].state.x2 = std::nan("");
        }
      }

      ride.mLowCut = 300.0;
      ride.mHighCut = 3400.0;
      ride.DesignHighPassSections();
      ride.DesignLowPassSections();
      const auto quiet = Sine(SineAmplitudeForLevel(-30.0, c.rate), 997.0, c.rate, 3 * second);
      const auto out = RideAll(ride, quiet);
      EXPECT_EQ(ride.mRideActive, 1) << label;
      EXPECT_NEAR(ride.mSmoothedGain, 9.0, 0.01) << label;
      EXPECT_NEAR(ride.mInputLevel, -30.0, 1.0) << label;
      EXPECT_NEAR(out.back() / quiet.back(), DbToLinear(ride.mSmoothedGain), 1e-3) << label;
    }
  }
}

// A NaN or infinite sample enters as silence: the ride goes on exactly as with a 0.0 there.
TEST(RideLoop, NonFiniteInputIsTakenAsSilence) {
  const int frames = kSecond;
  const double bad[] = {std::nan(""), INFINITY, -INFINITY};
  for (int mode : {kModeInternal, kModeSideChain1}) {
    auto main = VaryingMain(frames);
    auto side = VaryingSide(frames);
    auto cleanMain = main;
    auto cleanSide = side;
    for (int k = 0; k < 30; ++k) {
      const int n = 1000 + k * 1111;
      main[n] = bad[k % 3];
      cleanMain[n] = 0.0;
      side[n + 7] = bad[(k + 1) % 3];
      cleanSide[n + 7] = 0.0;
    }
    RideProcessor dirty, clean;
    for (RideProcessor* r : {&dirty, &clean}) {
      r->mMode = mode;
      r->mFilterMode = 1;
      SetPreDelay(*r, 5.0);
    }
    const auto out = RideAll(dirty, main, side);
    const auto expected = RideAll(clean, cleanMain, cleanSide);
    for (int n = 0; n < frames; ++n) {
      ASSERT_EQ(out[n], expected[n]) << n;
    }
    EXPECT_EQ(dirty.mMainMeter.ms, clean.mMainMeter.ms);
    EXPECT_EQ(dirty.mFilters[4].y1, clean.mFilters[4].y1);
    EXPECT_EQ(dirty.mCurrentGain.load(), clean.mCurrentGain.load());
    EXPECT_TRUE(std::isfinite(dirty.mOutputLevel));
  }
}

TEST(RideLoop, EmptyBlockChangesNothing) {
  RideProcessor ride;
  double x = 0.5, y = -1.0;
  double* in[2] = {&x, &x};
  double* out[1] = {&y};
  ride.RideSamples(in, out, 0, 2, 1);
  ride.RideSamples(in, out, -3, 2, 1);
  EXPECT_EQ(y, -1.0);
  EXPECT_EQ(ride.mInputLevel, -140.0);
  EXPECT_EQ(ride.mMainMeter.ms, 0.0);
}

// The output buffer may be the input buffer.
TEST(RideLoop, RidesInPlace) {
  const int frames = kSecond;
  RideProcessor a, b;
  SetPreDelay(a, 3.0);
  SetPreDelay(b, 3.0);
  auto buffer = VaryingMain(frames);
  const auto expected = RideAll(a, buffer);
  for (int start = 0; start < frames; start += 512) {
    double* io[2] = {buffer.data() + start, buffer.data() + start};
    b.RideSamples(io, io, std::min(512, frames - start), 1, 1);
  }
  EXPECT_EQ(buffer, expected);
}

}  // namespace
