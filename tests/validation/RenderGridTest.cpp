// Every rate the host offers × every block size it may hand over × three parameter profiles,
// over noise, silence and quiet noise: nothing the plug-in gives back may be non-finite or out of
// its range, and the latency is what the pre-delay asks for. Then the edges of the input.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ValidationHost.h"

namespace {

constexpr int kHostMaximumBlock = 4096;
constexpr int kRates[] = {8000, 22050, 44100, 48000, 88200, 96000, 192000, 384000};
// The last one is longer than the host says it will ever render.
constexpr int kBlocks[] = {1, 2, 7, 32, 64, 480, 512, 1024, 4096, kHostMaximumBlock + 1000};
constexpr GridSignal kSignals[] = {GridSignal::kNoise, GridSignal::kSilence,
                                   GridSignal::kQuietNoise};
// Samples ridden per signal and block size: a few blocks of the small sizes, one of the large.
constexpr size_t kSamplesPerCell = 1500;

struct Profile {
  const char* name;
  std::vector<std::pair<int, double>> settings;  // host control writes, in order
};

const Profile kProfiles[] = {
    {"defaults", {}},
    {"band-sidechain2-predelay",
     {{kFiltermode, 1}, {kInputmode, kModeSideChain2}, {kPreDelay, 3000.0}}},
    {"extremes",
     {{kRangeMin, -24.0},
      {kRangeMax, 24.0},
      {kVolume, 24.0},
      {kGainHold, 1},
      {kNoiseDetection, 1}}},
};

class RenderGridTest : public MalvorenHostTest {
 protected:
  void SetUp() override {
    MalvorenHostTest::SetUp();
    ResetHost(kHostMaximumBlock);
  }
};

/** What the plug-in publishes after a block: the ride gain, both meters, the latency. */
void ExpectPublishedValuesInRange(HostDriver& driver, int rate, const std::string& where) {
  Malvoren& plug = driver.Plug();
  // The ride gain lies within -24 .. 24 dB; while the look-ahead line still fills, the zero it
  // reads is the floor.
  const double gain = plug.mCurrentGain.load();
  EXPECT_TRUE(gain == -144.0 || (gain >= -24.0 - 1e-9 && gain <= 24.0 + 1e-9))
      << where << " gain " << gain;
  // No signal of the grid goes above 0 dBFS; ride gain and volume add at most 48 dB, the
  // weighting's shelf a few more.
  for (double level : {plug.mOutputLevel, plug.mInputLevel}) {
    EXPECT_TRUE(std::isfinite(level) && level >= -144.0 && level <= 60.0)
        << where << " level " << level;
  }
  const double preDelay = plug.GetParam(kPreDelay)->mCurrent;
  EXPECT_EQ(driver.Latency(), LookAheadSamples(preDelay, rate)) << where;
}

TEST_F(RenderGridTest, EveryRateBlockAndProfileGivesFiniteOutputAndPublishedValuesInRange) {
  std::mt19937 random(7);
  int configurations = 0;
  for (int rate : kRates) {
    for (const Profile& profile : kProfiles) {
      HostDriver driver(rate);
      driver.ConnectSideChain(true);
      for (const auto& [param, value] : profile.settings) driver.HostSet(param, value);
      for (int block : kBlocks) {
        for (GridSignal signal : kSignals) {
          const std::string where = std::string(profile.name) + " at " + std::to_string(rate) +
                                    " Hz, block " + std::to_string(block) + ", signal " +
                                    std::to_string(static_cast<int>(signal));
          const size_t frames = std::max(kSamplesPerCell, static_cast<size_t>(block));
          const std::vector<float> main = MakeSignal(signal, frames, random);
          const std::vector<float> side = MakeSignal(signal, frames, random);
          std::vector<float> out(frames, 0.0f);
          int nonFinite = 0;
          for (size_t start = 0; start < frames; start += static_cast<size_t>(block)) {
            const int n = static_cast<int>(std::min(frames - start, static_cast<size_t>(block)));
            ASSERT_TRUE(driver.Render(&main[start], &side[start], &out[start], n)) << where;
          }
          for (float sample : out) nonFinite += std::isfinite(sample) ? 0 : 1;
          EXPECT_EQ(nonFinite, 0) << where;
          ExpectPublishedValuesInRange(driver, rate, where);
          ++configurations;
        }
      }
    }
  }
  EXPECT_EQ(configurations, 8 * 10 * 3 * 3);
}

}  // namespace

// ---- Input edges ----

struct Edge {
  const char* name;
  float value;
  // The loop takes a non-finite sample as silence, so the ride is back once the edge ends. A
  // finite burst hundreds of dB above full scale is programme: the meters forget it at 10 dB per
  // meter time, and until then the ride holds the gain the burst asks for, inside the range.
  bool forgottenAtOnce;
};

const Edge kEdges[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
    {"+Inf", std::numeric_limits<float>::infinity(), true},
    {"-Inf", -std::numeric_limits<float>::infinity(), true},
    {"+1e30", 1e30f, false},
    {"-1e30", -1e30f, false},
    {"FLT_MAX", FLT_MAX, false},
    {"subnormal", FLT_TRUE_MIN * 3, true},
};

TEST_F(RenderGridTest, AnEdgeOnMainOrSideGivesFiniteOutputAndTheRideIsBackWithinOneSensitivity) {
  constexpr int kRate = 48000;
  constexpr int kBlock = 64;
  constexpr int kEdgeFrames = 256;
  for (const Edge& edge : kEdges) {
    for (bool onSide : {false, true}) {
      const std::string where = std::string(edge.name) + (onSide ? " on side" : " on main");
      HostDriver driver(kRate);
      driver.ConnectSideChain(true);
      driver.HostSet(kInputmode, kModeSideChain2);
      std::mt19937 random(3);
      int nonFinite = 0;
      auto ride = [&](int frames, bool withEdge) {
        std::vector<float> main = MakeSignal(GridSignal::kNoise, kBlock, random);
        std::vector<float> side = MakeSignal(GridSignal::kNoise, kBlock, random);
        for (float& s : main) s *= 0.5f;  // the side 6 dB above the programme: a ride at +6 dB
        std::vector<float> out(kBlock);
        for (int done = 0; done < frames; done += kBlock) {
          if (withEdge)
            std::fill((onSide ? side : main).begin(), (onSide ? side : main).end(), edge.value);
          driver.Render(main.data(), side.data(), out.data(), kBlock);
          for (float sample : out) nonFinite += std::isfinite(sample) ? 0 : 1;
        }
      };
      ride(2 * kRate, false);
      const double settled = driver.Plug().mCurrentGain.load();
      ride(kEdgeFrames, true);
      const double sensitivity = driver.Plug().GetParam(kSensitivityMode)->mCurrent;
      ride(static_cast<int>(sensitivity * 0.001 * kRate), false);
      EXPECT_EQ(nonFinite, 0) << where;
      const double gain = driver.Plug().mCurrentGain.load();
      if (edge.forgottenAtOnce) {
        EXPECT_NEAR(gain, settled, 1.0) << where;
      } else {
        EXPECT_TRUE(gain >= -9.0 && gain <= 9.0) << where << " gain " << gain;
      }
    }
  }
}

// ---- Rides that once went wrong ----

/** Rides frames of main and side (each a signal scaled by its level) in blocks of 256. */
void Ride(HostDriver& driver, GridSignal signal, float mainScale, float sideScale, int frames,
          std::mt19937& random, int* nonFinite) {
  constexpr int kBlock = 256;
  std::vector<float> out(kBlock);
  for (int done = 0; done < frames; done += kBlock) {
    std::vector<float> main = MakeSignal(signal, kBlock, random);
    std::vector<float> side = MakeSignal(signal, kBlock, random);
    for (float& s : main) s *= mainScale;
    for (float& s : side) s *= sideScale;
    driver.Render(main.data(), side.data(), out.data(), kBlock);
    for (float sample : out) *nonFinite += std::isfinite(sample) ? 0 : 1;
  }
}

TEST_F(RenderGridTest, AHeldGainStaysInsideTheRange) {
  // SideChain1: the key opens the gate over a silent programme, then stops. Internal: a quiet
  // programme just above the gate, then a pause. Either way the gate closes on a wanted gain
  // far above the range, and the held gain must be the limited one.
  struct Case {
    const char* name;
    int mode;
    float keyMain, keySide;  // the phase that opens the gate
  };
  const Case kCases[] = {
      {"side chain key over silence", kModeSideChain1, 0.0f, 1.0f},
      {"quiet programme, then a pause", kModeInternal, 0.02f, 0.0f},
  };
  for (const Case& c : kCases) {
    HostDriver driver(44100);
    driver.ConnectSideChain(true);
    driver.HostSet(kInputmode, c.mode);
    driver.HostSet(kGainHold, 1);
    std::mt19937 random(11);
    int nonFinite = 0;
    Ride(driver, GridSignal::kNoise, c.keyMain, c.keySide, 44100, random, &nonFinite);
    Ride(driver, GridSignal::kNoise, 0.0f, 0.0f, 3 * 44100, random, &nonFinite);
    const double range[2] = {driver.Plug().GetParam(kRangeMin)->mCurrent,
                             driver.Plug().GetParam(kRangeMax)->mCurrent};
    const double held = driver.Plug().mCurrentGain.load();
    EXPECT_TRUE(held >= range[0] - 1e-9 && held <= range[1] + 1e-9) << c.name << ": " << held;
    EXPECT_EQ(nonFinite, 0) << c.name;
  }
}

TEST_F(RenderGridTest, BandCornersAtOrAboveNyquistKeepTheOutputFiniteAndTheRideRecovers) {
  for (int rate : {8000, 22050, 44100}) {
    const std::string where = std::to_string(rate) + " Hz";
    HostDriver driver(rate);
    HostDriver reference(rate);
    for (HostDriver* d : {&driver, &reference}) d->HostSet(kFiltermode, 1);
    driver.HostSet(kHighCut, 22000.0);
    driver.HostSet(kLowCut, 16000.0);
    std::mt19937 random(5), referenceRandom(5);
    int nonFinite = 0, referenceNonFinite = 0;
    Ride(driver, GridSignal::kNoise, 0.1f, 0.0f, rate, random, &nonFinite);
    driver.HostSet(kLowCut, 300.0);
    driver.HostSet(kHighCut, 3400.0);
    Ride(reference, GridSignal::kNoise, 0.1f, 0.0f, rate, referenceRandom, &referenceNonFinite);
    // Both now ride the same programme with the same corners for three seconds.
    Ride(driver, GridSignal::kNoise, 0.1f, 0.0f, 3 * rate, random, &nonFinite);
    Ride(reference, GridSignal::kNoise, 0.1f, 0.0f, 3 * rate, referenceRandom, &referenceNonFinite);
    EXPECT_EQ(nonFinite, 0) << where;
    EXPECT_NEAR(driver.Plug().mCurrentGain.load(), reference.Plug().mCurrentGain.load(), 0.5)
        << where;
    EXPECT_NEAR(driver.Plug().mInputLevel, reference.Plug().mInputLevel, 0.5) << where;
  }
}
