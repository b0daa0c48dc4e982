// Construction, the factory and the DSP rebuild of the plug-in class.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "MalvorenHost.h"
#include "PlugInstanceFactory.h"
#include "StateChunk.h"

namespace {

// The factory returns a base pointer that the caller owns. The downcast gives the tests access to
// the plug-in's own members.
std::unique_ptr<Malvoren> MakePlug() {
  return std::unique_ptr<Malvoren>(static_cast<Malvoren*>(CreatePlugInstance()));
}

TEST(MalvorenConstruction, BuildsTheDspForTheConstructionRate) {
  std::unique_ptr<Malvoren> plug = MakePlug();

  EXPECT_EQ(plug->mDspSampleRate, 44100.0);
  EXPECT_EQ(plug->mDspBlockSize, 1024);
  EXPECT_EQ(plug->mScopeSamples, 4410);
  EXPECT_EQ(plug->mAutomationSamples, 441);
  EXPECT_EQ(plug->mScopeCounter, 0);
  EXPECT_EQ(plug->mAutomationCounter, 0);
  for (const DelayLine& line : plug->mDelays) {
    EXPECT_EQ(line.Capacity(), 132300);
    EXPECT_EQ(line.Length(), 0);
  }
  // 10^(-1 / (0.4 s × 44100 Hz)), checked against an independent computation.
  EXPECT_DOUBLE_EQ(plug->mSmoothing, std::pow(10.0, -1.0 / 17640.0));
  EXPECT_NEAR(plug->mSmoothing, 0.9998694764841851, 1e-16);
  EXPECT_NEAR(plug->mNoiseMeter.coef, 0.9994780081461754, 1e-16);
  EXPECT_NEAR(plug->mFilters[0].b0n, 0.9702283766983296, 1e-12);
  EXPECT_NEAR(plug->mFilters[11].a1n, -1.3314519857600395, 1e-12);
  EXPECT_EQ(plug->mInputLevel, -140.0);
  EXPECT_EQ(plug->mOutputLevel, -144.0);
  EXPECT_FALSE(plug->mTransportRunning);
  EXPECT_FALSE(plug->mAutomationTick.load());
  EXPECT_EQ(plug->mWantedLatency, 0);
  EXPECT_EQ(plug->mmax_presets, 2);
}

// The defaults exist in several places: the parameter table, the parameters, the members the audio
// path reads, and two presets. They must agree from the start, or the sound would differ from what
// the controls show.
TEST(MalvorenConstruction, ParametersStartAtTheMirrorsAndBothPresetsHoldThem) {
  std::unique_ptr<Malvoren> plug = MakePlug();
  ASSERT_EQ(plug->NParams(), kNumParams);
  EXPECT_EQ(plug->mHostParamCount, 32);
  EXPECT_STREQ(plug->mEffectTitle, "Malvoren");
  EXPECT_STREQ(plug->mMakerTitle, "Quorvanics");
  EXPECT_EQ(plug->mVersionWord, 0x10012);
  EXPECT_EQ(plug->mPluginCode, static_cast<int32_t>(FourCC("QRM7")));
  EXPECT_EQ(plug->mMakerCode, static_cast<int32_t>(FourCC("QRVN")));

  for (const MalvorenParamSpec& spec : kMalvorenParamTable) {
    const IParam* param = plug->GetParam(spec.mIndex);
    EXPECT_EQ(param->mKind, spec.mKind) << spec.mName;
    EXPECT_EQ(param->mCurrent, spec.mDefault) << spec.mName;
  }
  for (int i = kNumConfiguredParams; i < kNumParams; ++i)
    EXPECT_EQ(plug->GetParam(i)->mKind, kParamKindNone);
  // The mirrors the audio path reads agree with the parameters.
  EXPECT_EQ(plug->mLowCut, plug->GetParam(kLowCut)->mCurrent);
  EXPECT_EQ(plug->mHighCut, plug->GetParam(kHighCut)->mCurrent);
  EXPECT_EQ(plug->mSensitivity, plug->GetParam(kSensitivityMode)->mCurrent);
  EXPECT_EQ(plug->mNoiseDetectionTiming, plug->GetParam(kNoiseDetectionTiming)->mCurrent);

  ASSERT_EQ(plug->mPresetSlots.GetSize(), 2);
  EXPECT_STREQ(plug->mPresetSlots.Get(0)->mName, "Default");
  EXPECT_STREQ(plug->mPresetSlots.Get(1)->mName, "Reset");
  const StateChunk& first = plug->mPresetSlots.Get(0)->mValues;
  const StateChunk& second = plug->mPresetSlots.Get(1)->mValues;
  // Eight bytes for each parameter, the unconfigured ones included. Both sizes are asserted before
  // the memcmp, which would otherwise read past the shorter chunk.
  ASSERT_EQ(first.Size(), kNumParams * 8);
  ASSERT_EQ(second.Size(), first.Size());
  EXPECT_EQ(0, std::memcmp(first.Data(), second.Data(), static_cast<size_t>(first.Size())));
}

// Holding the factory's mutex must stop a construction on another thread. The wait gives that
// thread time to reach the mutex, and a factory that locks passes however slowly it starts.
TEST(MalvorenConstruction, FactorySerialisesConstructionAcrossThreads) {
  std::atomic<bool> built{false};
  IPlugRTAS* made = nullptr;
  PlugConstructionMutex().Enter();  // as if another thread were constructing
  std::thread other([&] {
    made = CreatePlugInstance();
    built.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(built.load()) << "a construction ran while another one held the factory's mutex";
  // The mutex has to be released before the join, or the two threads would wait for each other.
  // After the join, reading the plain pointer is free of races.
  PlugConstructionMutex().Leave();
  other.join();
  EXPECT_TRUE(built.load());
  delete made;
}

class MalvorenRebuildTest : public MalvorenHostTest {};

TEST_F(MalvorenRebuildTest, HostRateOf48kHzRebuildsEveryBlockAndCount) {
  MalvorenHost host;
  host.Initialize(48000);
  Malvoren& plug = *host.plug;

  EXPECT_EQ(plug.mDspSampleRate, 48000.0);
  EXPECT_EQ(plug.mDspBlockSize, 512);
  EXPECT_EQ(plug.mScopeSamples, 4800);
  EXPECT_EQ(plug.mAutomationSamples, 480);
  EXPECT_DOUBLE_EQ(plug.mSmoothing, std::pow(10.0, -1.0 / 19200.0));
  Biquad reference{};
  reference.SetHighPass(300.0, 48000.0);
  EXPECT_EQ(plug.mFilters[0].b0n, reference.b0n);
  for (const DelayLine& line : plug.mDelays) EXPECT_EQ(line.Capacity(), 144000);

  host.HostSet(kPreDelay, 3000.0);
  for (const DelayLine& line : plug.mDelays) EXPECT_EQ(line.Length(), 144000);
  EXPECT_EQ(plug.mWantedLatency, 144000);
  EXPECT_EQ(plug.mLatencySamples, 0) << "Pro Tools learns the latency at the next block";
  host.RenderBlock(Tone(512, 0.1).data(), nullptr, 512);
  EXPECT_EQ(plug.mLatencySamples, 144000);
}

TEST_F(MalvorenRebuildTest, UnchangedRateAndSizeKeepTheDspRunningAndASizeChangeKeepsTheLines) {
  MalvorenHost host;
  host.Initialize(44100);
  Malvoren& plug = *host.plug;
  host.HostSet(kPreDelay, 10.0);
  host.Render(Tone(4096, 0.3), 512);
  const double smoothed = plug.mSmoothedGain;
  const double* buffer = plug.mDelays[1].Storage();
  ASSERT_NE(smoothed, 0.0);
  ASSERT_NE(buffer[0], 0.0);

  plug.PrepareForAudio();
  EXPECT_EQ(plug.mSmoothedGain, smoothed);
  EXPECT_EQ(plug.mScopeCounter, 4096 % 4410);

  plug.SetMaxBlockSize(256);
  plug.PrepareForAudio();
  EXPECT_EQ(plug.mDspBlockSize, 256);
  EXPECT_EQ(plug.mSmoothedGain, 0.0);
  EXPECT_EQ(plug.mMainMeter.ms, 0.0);
  EXPECT_EQ(plug.mScopeCounter, 0);
  EXPECT_EQ(plug.mDelays[1].Storage(), buffer) << "same rate: the lines are not allocated again";
  EXPECT_NE(plug.mDelays[1].Storage()[0], 0.0) << "and keep what they hold";
}

// A plain test for rates of zero or less would let NaN and infinity through, so both are tried
// beside zero and a negative rate. The DSP must keep 44100 Hz and every count derived from it.
TEST_F(MalvorenRebuildTest, RateThatIsNoPositiveNumberIsIgnored) {
  for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    MalvorenHost host;
    host.Initialize(44100);
    Malvoren& plug = *host.plug;
    plug.StoreSampleRate(rate);
    plug.PrepareForAudio();
    EXPECT_EQ(plug.mDspSampleRate, 44100.0) << rate;
    EXPECT_EQ(plug.mScopeSamples, 4410) << rate;
    EXPECT_EQ(plug.mAutomationSamples, 441) << rate;
    // The latency follows the rate the DSP kept, like the delay.
    host.SetExactly(kPreDelay, 100.0);
    // 100 ms at the kept 44100 Hz is 4410 samples.
    EXPECT_EQ(plug.mWantedLatency, 4410) << rate;
    host.Render(Tone(2048, 0.3), 512);
    EXPECT_EQ(plug.mLatencySamples, 4410) << rate;
  }
}

// At 50 Hz, 0.1 s is 5 samples, but 0.01 s is only half a sample and has to be raised to 1. With a
// count of 1, the 64 frames leave no remainder, so the counter ends at 0 with the tick raised.
TEST_F(MalvorenRebuildTest, VeryLowRateKeepsBothCountsAtLeastOne) {
  MalvorenHost host;
  host.Initialize(50);
  EXPECT_EQ(host.plug->mScopeSamples, 5);
  EXPECT_EQ(host.plug->mAutomationSamples, 1);
  host.HostSet(kAutomation, kAutomationWrite);
  host.RenderBlock(Tone(64, 0.3, 50.0).data(), nullptr, 64);
  EXPECT_EQ(host.plug->mAutomationCounter, 0);
  EXPECT_TRUE(host.plug->mAutomationTick.load());
}

}  // namespace
