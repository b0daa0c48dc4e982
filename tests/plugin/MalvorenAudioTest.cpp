// The audio block: latency hand-over, transport sync and the pacing of scope points and ticks.
#include "ILoudnessScope.h"
#include "MalvorenHost.h"

namespace {

class MalvorenAudioTest : public MalvorenHostTest {};

// A programme whose level changes, so that the ride gain moves.
std::vector<float> Programme(int frames) {
  std::vector<float> loud = Tone(frames / 2, 0.5);
  std::vector<float> quiet = Tone(frames - frames / 2, 0.02);
  loud.insert(loud.end(), quiet.begin(), quiet.end());
  return loud;
}

TEST_F(MalvorenAudioTest, LatencyReachesProToolsAtTheNextBlockAndLogicAtOnce) {
  MalvorenHost proTools;
  proTools.Initialize(44100);
  proTools.SetExactly(kPreDelay, 100.0);
  EXPECT_EQ(proTools.plug->GetHostId(), kHostIdProTools);
  EXPECT_EQ(proTools.plug->mWantedLatency, 4410);
  EXPECT_EQ(proTools.plug->mLatencySamples, 0);
  proTools.RenderBlock(Tone(512, 0.1).data(), nullptr, 512);
  EXPECT_EQ(proTools.plug->mLatencySamples, 4410);

  MalvorenHost logic;
  logic.Initialize(44100);
  logic.plug->SetHost("Logic", 0);
  logic.SetExactly(kPreDelay, 100.0);
  EXPECT_EQ(logic.plug->mLatencySamples, 4410);
}

TEST_F(MalvorenAudioTest, SyncWithoutTransportInformationRidesAsWithoutSync) {
  rtaslib::Engine().mHighestGrantedMidiKind = 0;  // no MIDI client: the host gives no transport
  MalvorenHost synced, plain;
  synced.Initialize(44100);
  plain.Initialize(44100);
  ASSERT_EQ(synced.transport, nullptr);
  synced.HostSet(kSync, 1);

  const std::vector<float> in = Programme(44100);
  const std::vector<float> out = synced.Render(in, 512);
  EXPECT_EQ(out, plain.Render(in, 512));
  EXPECT_NE(out, in) << "the ride applies a gain";
  EXPECT_TRUE(synced.plug->mTransportRunning);
}

TEST_F(MalvorenAudioTest, StoppedTransportPassesTheInputThroughAndPausesPointsAndTicks) {
  MalvorenHost host;
  host.Initialize(44100);
  host.HostSet(kAutomation, kAutomationWrite);
  host.SetExactly(kPreDelay, 100.0);
  host.HostSet(kVolume, 6.0);
  host.HostSet(kSync, 1);
  host.SetTransport(false);

  const std::vector<float> in = Programme(20000);
  EXPECT_EQ(host.Render(in, 512), in) << "no pre-delay, ride gain or volume";
  EXPECT_FALSE(host.plug->mTransportRunning);
  EXPECT_EQ(host.plug->mScopeCounter, 0);
  EXPECT_EQ(host.plug->mAutomationCounter, 0);
  EXPECT_FALSE(host.plug->mAutomationTick.load());
  EXPECT_EQ(host.plug->mLatencySamples, 4410) << "the latency stays reported";
}

// After a transport start the ride restarts: with the defaults (no band filter, no noise gate,
// no hold) a restarted instance sounds exactly like a new one fed the same audio, for as long as
// it plays. With a look-ahead, that includes not replaying audio from before the stop.
TEST_F(MalvorenAudioTest, TransportStartRestartsTheRideOnceAndForgetsTheLookAhead) {
  for (double preDelay : {0.0, 100.0}) {
    MalvorenHost synced, fresh;
    synced.Initialize(44100);
    fresh.Initialize(44100);
    synced.SetExactly(kPreDelay, preDelay);
    fresh.SetExactly(kPreDelay, preDelay);
    synced.HostSet(kSync, 1);

    synced.SetTransport(true);
    synced.Render(Tone(20480, 0.7), 512);
    ASSERT_NE(synced.plug->mSmoothedGain, 0.0);
    synced.SetTransport(false);
    synced.Render(Tone(1024, 0.7), 512);
    synced.SetTransport(true);

    const std::vector<float> in = Programme(30720);
    const std::vector<float> out = synced.Render(in, 512);
    EXPECT_EQ(out, fresh.Render(in, 512)) << "pre-delay " << preDelay;
    if (preDelay > 0) {
      EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4410),
                std::vector<float>(4410, 0.0f));
    }
  }
}

// Within the first look-ahead after a transport start, what the plug-in publishes (the gain
// the scope draws and the automation sends, and the gate state) is the cleared ride, not the
// ride from before the stop coming out of the look-ahead.
TEST_F(MalvorenAudioTest, TransportStartPublishesTheClearedRideThroughTheLookAhead) {
  MalvorenHost host;
  host.Initialize(44100);
  host.SetExactly(kPreDelay, 100.0);  // 4410 samples
  host.HostSet(kAutomation, kAutomationWrite);
  host.HostSet(kSync, 1);
  host.SetTransport(true);
  host.Render(Tone(3 * 44100, 0.01), 512);
  ASSERT_NEAR(host.plug->mCurrentGain.load(), 9.0, 0.01) << "a quiet programme rides at +9 dB";
  ASSERT_EQ(host.plug->mRideActive, 1);
  host.SetTransport(false);
  host.Render(Tone(1024, 0.01), 512);

  host.SetTransport(true);
  ILoudnessScope* scope = host.plug->mScope;
  ASSERT_NE(scope, nullptr);
  int reports = 0;
  // 4410 samples, all inside the look-ahead; one scope interval, so at least one point.
  for (int block = 0; block < 9; ++block) {
    host.RenderBlock(Tone(490, 0.01).data(), nullptr, 490);
    EXPECT_EQ(host.plug->mCurrentGain.load(), 0.0) << "block " << block;
    EXPECT_EQ(host.plug->mRideActive, 0) << "block " << block;
    if (host.plug->mAutomationTick.load()) {
      host.plug->OnGuiTimer();
      // The host's echo brings the value back on its control grid, a few nanodecibels off.
      EXPECT_NEAR(host.plug->GetParam(kCurrentGain)->mCurrent, 0.0, 1e-6) << "block " << block;
      ++reports;
    }
  }
  EXPECT_GT(reports, 0);
  ASSERT_GT(scope->mCount.load(), 0);
  for (int i = 0; i < scope->mCount.load(); ++i) {
    EXPECT_EQ(scope->mGainHistory[i].load(), 0.0) << "point " << i;
    EXPECT_EQ(scope->mRideHistory[i].load(), 0.0) << "point " << i;
  }
}

TEST_F(MalvorenAudioTest, LongBlockGivesOnePointAndOneTickAndCarriesTheRest) {
  ResetHost(16384);
  MalvorenHost host;
  host.Initialize(44100);
  host.HostSet(kAutomation, kAutomationWrite);
  host.RenderBlock(Tone(10000, 0.3).data(), nullptr, 10000);
  EXPECT_EQ(host.plug->mScopeCounter, 1180);
  EXPECT_EQ(host.plug->mAutomationCounter, 298);
  EXPECT_TRUE(host.plug->mAutomationTick.load());
}

TEST_F(MalvorenAudioTest, ScopeCounterWrapsAfterTheNinthBlockOf512) {
  MalvorenHost host;
  host.Initialize(44100);
  host.Render(Tone(8 * 512, 0.3), 512);
  EXPECT_EQ(host.plug->mScopeCounter, 4096);
  host.RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  EXPECT_EQ(host.plug->mScopeCounter, 198);
}

TEST_F(MalvorenAudioTest, TickIsRaisedInWriteAndReadButNeverWithAutomationOff) {
  for (int mode : {kAutomationOff, kAutomationWrite, kAutomationRead}) {
    MalvorenHost host;
    host.Initialize(44100);
    host.HostSet(kAutomation, mode);
    host.RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
    EXPECT_EQ(host.plug->mAutomationCounter, 512 - 441);
    EXPECT_EQ(host.plug->mAutomationTick.load(), mode != kAutomationOff) << mode;
  }
}

TEST_F(MalvorenAudioTest, SideChainIsUsedOnceTheHostConnectsIt) {
  MalvorenHost withSide, withoutSide;
  for (MalvorenHost* host : {&withSide, &withoutSide}) {
    host->Initialize(44100);
    host->HostSet(kInputmode, kModeSideChain2);
  }
  withSide.ConnectSideChain();
  const std::vector<float> main = Tone(44100, 0.3);
  const std::vector<float> side = Tone(44100, 0.05);
  withSide.Render(main, 512, &side);
  withoutSide.Render(main, 512, &side);
  // Without its source the side chain is the programme itself: 0 dB wanted.
  EXPECT_NEAR(withoutSide.plug->mSmoothedGain, 0.0, 1e-9);
  // The side chain 15.6 dB below the programme: the gain settles toward RangeMin, -9 dB.
  EXPECT_LT(withSide.plug->mSmoothedGain, -8.0);
}

}  // namespace
