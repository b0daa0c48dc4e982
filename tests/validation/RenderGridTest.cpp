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
  EXPECT_EQ(driver.Latency(), static_cast<int>(preDelay * 0.001 * rate)) << where;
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
