// The audio block: latency hand-over, transport sync and the pacing of scope points and ticks.
#include <algorithm>
#include <string>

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

// One step of what an instance goes through before its look-ahead is listened to.
struct Step {
  enum Kind { kPreDelayMs, kToneSeconds, kSync, kPlaying, kBypass, kRebuild, kReactivate };
  Kind kind;
  double value = 0.0;
};

// A tone at peak 0.5 goes into the look-ahead, then the line grows back over where it was, or
// the ride rests and runs again. What follows is silence, and silence is what comes out: the
// lines give nothing of the programme from before, and for the first look-ahead they publish a
// resting ride (0 dB, gate closed) to the scope and the host's automation.
TEST_F(MalvorenAudioTest, LookAheadGivesNothingFromBeforeAGrowOrARest) {
  using S = Step;
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"PreDelay 100 to 0 to 100 ms",
       {{S::kPreDelayMs, 100},
        {S::kToneSeconds, 1},
        {S::kPreDelayMs, 0},
        {S::kToneSeconds, 0},
        {S::kPreDelayMs, 100}}},
      {"PreDelay 1000 to 100 to 1000 ms",
       {{S::kPreDelayMs, 1000},
        {S::kToneSeconds, 1},
        {S::kPreDelayMs, 100},
        {S::kToneSeconds, 0},
        {S::kPreDelayMs, 1000}}},
      {"Sync on, the transport stops, Sync off",
       {{S::kSync, 1},
        {S::kPlaying, 1},
        {S::kPreDelayMs, 100},
        {S::kToneSeconds, 1},
        {S::kPlaying, 0},
        {S::kToneSeconds, 0.1},
        {S::kSync, 0}}},
      {"Sync on, the transport stops and starts",
       {{S::kSync, 1},
        {S::kPlaying, 1},
        {S::kPreDelayMs, 100},
        {S::kToneSeconds, 1},
        {S::kPlaying, 0},
        {S::kToneSeconds, 0.1},
        {S::kPlaying, 1}}},
      {"bypassed and back",
       {{S::kPreDelayMs, 100},
        {S::kToneSeconds, 1},
        {S::kBypass, 1},
        {S::kToneSeconds, 0.1},
        {S::kBypass, 0}}},
      {"a rebuild at the same rate", {{S::kPreDelayMs, 100}, {S::kToneSeconds, 1}, {S::kRebuild}}},
      {"deactivated and activated",
       {{S::kPreDelayMs, 100}, {S::kToneSeconds, 1}, {S::kReactivate}}},
  };
  for (const auto& c : cases) {
    MalvorenHost host;
    host.Initialize(44100);
    Malvoren& plug = *host.plug;
    // The silence that follows a tone step, so a step of 0 s is half a second of silence.
    auto render = [&](double seconds) {
      if (seconds > 0) host.Render(Tone(static_cast<int>(seconds * 44100), 0.5), 512);
      host.Render(std::vector<float>(22050, 0.0f), 512);
    };
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case S::kPreDelayMs:
          host.SetExactly(kPreDelay, step.value);
          break;
        case S::kToneSeconds:
          render(step.value);
          break;
        case S::kSync:
          host.HostSet(kSync, step.value);
          break;
        case S::kPlaying:
          host.SetTransport(step.value != 0);
          break;
        case S::kBypass:
          host.SetBypass(step.value != 0);
          break;
        case S::kRebuild:
          plug.SetMaxBlockSize(256);
          plug.PrepareForAudio();
          break;
        case S::kReactivate:
          plug.OnActivationChange(false);
          plug.OnActivationChange(true);
          break;
      }
    }
    ASSERT_GT(plug.mDelays[1].Length(), 4096) << c.name;

    // Eight blocks lie inside the look-ahead.
    for (int block = 0; block < 8; ++block) {
      const std::vector<float> out =
          host.RenderBlock(std::vector<float>(512, 0.0f).data(), nullptr, 512);
      EXPECT_EQ(out, std::vector<float>(512, 0.0f)) << c.name << ", block " << block;
      EXPECT_EQ(plug.mCurrentGain.load(), 0.0) << c.name << ", block " << block;
      EXPECT_EQ(plug.mRideActive, 0) << c.name << ", block " << block;
    }
  }
}

// The latency the host is told is the delay it hears: an impulse comes out exactly that many
// samples late, whether the PreDelay is set at the rate or the rate changes under it. The first
// two are values where 0.001 × PreDelay × rate lands a sample further.
TEST_F(MalvorenAudioTest, ReportedLatencyIsTheLagOfTheRiddenOutput) {
  const struct {
    double preDelayMs;
    int rate;
    int samples;
  } cases[] = {
      {9.0, 48000, 431},       {350.0, 44100, 15434}, {100.0, 44100, 4410},
      {3000.0, 48000, 144000}, {0.0, 44100, 0},
  };
  for (const auto& c : cases) {
    for (bool rebuilt : {false, true}) {
      const std::string where = std::to_string(c.preDelayMs) + " ms at " + std::to_string(c.rate) +
                                (rebuilt ? " Hz, rebuilt" : " Hz");
      MalvorenHost host;
      host.Initialize(rebuilt ? 32000 : c.rate);
      host.SetExactly(kPreDelay, c.preDelayMs);
      if (rebuilt) {
        host.plug->StoreSampleRate(c.rate);
        host.plug->PrepareForAudio();
      }
      EXPECT_EQ(LookAheadSamples(c.preDelayMs, c.rate), c.samples) << where;

      std::vector<float> impulse(static_cast<size_t>(c.samples + 1024), 0.0f);
      impulse[0] = 1.0f;
      const std::vector<float> out = host.Render(impulse, 512);
      const auto heard = std::find_if(out.begin(), out.end(), [](float x) { return x != 0.0f; });
      ASSERT_NE(heard, out.end()) << where;
      EXPECT_EQ(heard - out.begin(), c.samples) << where;
      int32_t reported = -1;
      host.process->GetLatencySamples(&reported);
      EXPECT_EQ(reported, c.samples) << where;
    }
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
