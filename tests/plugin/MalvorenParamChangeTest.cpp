// The parameter-change handler, the bound pairs, the ride-gain automation writer and the saved
// state, driven through the host stand-in's controls and seen in the plug-in's own editor.
#include <cstdint>
#include <limits>

#include "IControl.h"
#include "IGraphics.h"
#include "MalvorenHost.h"
#include "StateChunk.h"

namespace {

/** The first control of plug's editor bound to param (the layout binds one to each). */
IControl* ControlOf(const Malvoren& plug, int param) {
  const WDL_PtrList<IControl>& controls = plug.mAttachedGraphics->mControlList;
  for (int i = 0; i < controls.GetSize(); ++i) {
    if (controls.Get(i)->mParamIndex == param) return controls.Get(i);
  }
  return nullptr;
}

int CountEvents(const MalvorenHost& host, ControlEvent::Kind kind, int param) {
  int count = 0;
  for (const ControlEvent& event : host.process->SentEvents())
    count += event.mKind == kind && event.mIndex == param + 2;
  return count;
}

// One step of a host control over a range, in plain units.
double Resolution(double lowest, double highest) { return (highest - lowest) / 4294967295.0; }

class MalvorenParamChangeTest : public MalvorenInstanceTest {
 protected:
  double Value(int param) const { return plug->GetParam(param)->mCurrent; }
};

TEST_F(MalvorenParamChangeTest, SensitivityCountsInWholeMillisecondsAndOnlyAChangeResets) {
  host->Render(Tone(8192, 0.3), 512);
  const double smoothed = plug->mSmoothedGain;
  const double smoothing = plug->mSmoothing;
  ASSERT_NE(smoothed, 0.0);

  for (double value : {400.7, 400.0}) {
    host->SetExactly(kSensitivityMode, value);
    EXPECT_EQ(plug->mSensitivity, 400.0) << value;
    EXPECT_EQ(plug->mSmoothing, smoothing) << value;
    EXPECT_EQ(plug->mSmoothedGain, smoothed) << value << ": no reset";
  }

  host->SetExactly(kSensitivityMode, 800.0);
  EXPECT_EQ(plug->mSensitivity, 800.0);
  EXPECT_EQ(plug->mMeterTime, 800.0);
  EXPECT_DOUBLE_EQ(plug->mSmoothing, std::pow(10.0, -1.0 / (0.8 * 44100.0)));
  EXPECT_EQ(plug->mSmoothedGain, 0.0);
  EXPECT_EQ(plug->mMainMeter.ms, 0.0);
}

TEST_F(MalvorenParamChangeTest, PreDelaySetsEveryLineResetsTheRideAndWantsTheLatency) {
  host->Render(Tone(4096, 0.3), 512);
  ASSERT_NE(plug->mSmoothedGain, 0.0);
  host->SetExactly(kPreDelay, 100.0);
  for (const DelayLine& line : plug->mDelays) EXPECT_EQ(line.length, 4410);
  EXPECT_EQ(plug->mSmoothedGain, 0.0);
  EXPECT_EQ(plug->mWantedLatency, 4410);
  EXPECT_EQ(plug->mLatencySamples, 0);

  // Any index, even one past the messages, recomputes the wanted latency from the current rate.
  plug->StoreSampleRate(48000.0);
  plug->ApplyParamChange(40);
  EXPECT_EQ(plug->mWantedLatency, 4800);
}

TEST_F(MalvorenParamChangeTest, AutomationWriteHoldsAGestureOnCurrentGainUntilReadOrOff) {
  host->HostSet(kAutomation, kAutomationWrite);
  EXPECT_EQ(plug->mAutomation.load(), kAutomationWrite);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kBeginGesture, kCurrentGain), 1);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kEndGesture, kCurrentGain), 0);

  host->HostSet(kAutomation, kAutomationRead);
  EXPECT_EQ(plug->mAutomation.load(), kAutomationRead);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kEndGesture, kCurrentGain), 1);

  host->HostSet(kAutomation, kAutomationOff);
  EXPECT_EQ(plug->mAutomation.load(), kAutomationOff);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kEndGesture, kCurrentGain), 2);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kBeginGesture, kCurrentGain), 1);
}

TEST_F(MalvorenParamChangeTest, AutomationInReasonChangesTheParameterButNotTheMirror) {
  MalvorenHost reason;
  reason.plug->SetHost("Reason", 0);
  reason.Initialize(44100);
  reason.HostSet(kAutomation, kAutomationWrite);
  EXPECT_EQ(reason.plug->GetParam(kAutomation)->mCurrent, kAutomationWrite);
  EXPECT_EQ(reason.plug->mAutomation.load(), kAutomationOff);
  EXPECT_EQ(CountEvents(reason, ControlEvent::kBeginGesture, kCurrentGain), 0);
}

TEST_F(MalvorenParamChangeTest, CurrentGainFromTheHostIsTakenOnlyInReadMode) {
  for (int mode : {kAutomationOff, kAutomationWrite}) {
    host->HostSet(kAutomation, mode);
    host->HostSet(kCurrentGain, 5.0);
    EXPECT_EQ(plug->mCurrentGain.load(), 0.0) << mode;
  }
  host->HostSet(kAutomation, kAutomationRead);
  host->HostSet(kCurrentGain, 5.0);
  EXPECT_NEAR(plug->mCurrentGain.load(), 5.0, Resolution(-24, 24));
  EXPECT_EQ(plug->mCurrentGain.load(), Value(kCurrentGain));
}

// A host control quantises the echo of a reported value, so the corrected value comes back a
// little off; the push must still end, with the pair in order up to that resolution. The editor's
// knobs are what the push goes through.
TEST_F(MalvorenParamChangeTest, BoundPairsArePushedBackThroughTheControlsAndTheChainEnds) {
  const double hz = 2 * Resolution(10, 22000);
  IControl* lowCutKnob = ControlOf(*plug, kLowCut);
  ASSERT_NE(lowCutKnob, nullptr);

  host->HostSet(kLowCut, 5000.0);
  EXPECT_NEAR(Value(kLowCut), 3400.0, hz);
  EXPECT_NEAR(host->HostValueOf(kLowCut), 3400.0, hz) << "the host receives the corrected value";
  EXPECT_EQ(plug->mLowCut, Value(kLowCut));
  EXPECT_EQ(Value(kHighCut), 3400.0);
  EXPECT_EQ(plug->mHighCut, 3400.0);
  EXPECT_NEAR(lowCutKnob->mNormValue, plug->GetParam(kLowCut)->ValueToNormalized(3400.0),
              2 * Resolution(0, 1))
      << "the knob shows the corrected value";
  Biquad highPass{};
  highPass.SetHighPass(plug->mLowCut, 44100.0);
  for (int i : {0, 1, 4, 5, 8, 9}) EXPECT_EQ(plug->mFilters[i].b0n, highPass.b0n) << i;

  // The same from the editor, and for the other corner of the pair.
  plug->SetParameterFromGUI(kHighCut, plug->GetParam(kHighCut)->ValueToNormalized(100.0));
  EXPECT_NEAR(Value(kHighCut), Value(kLowCut), hz);
  EXPECT_EQ(plug->mHighCut, Value(kHighCut));

  host->HostSet(kRangeMax, -12.0);
  const double db = 2 * Resolution(-24, 24);
  EXPECT_NEAR(Value(kRangeMax), -9.0, db);
  EXPECT_NEAR(host->HostValueOf(kRangeMax), -9.0, db);
  EXPECT_EQ(plug->mRangeMax, Value(kRangeMax));
  host->HostSet(kRangeMin, 20.0);
  EXPECT_NEAR(Value(kRangeMin), Value(kRangeMax), db);
  EXPECT_EQ(plug->mRangeMin, Value(kRangeMin));
}

// The knobs are bound, yet a value that keeps its pair in order is not pushed back: it stays as
// the host set it, and the host hears nothing more about it.
TEST_F(MalvorenParamChangeTest, AValueInOrderWithItsPairStaysAsSet) {
  host->process->ClearSentEvents();
  host->HostSet(kLowCut, 2000.0);
  EXPECT_NEAR(plug->mLowCut, 2000.0, 2 * Resolution(10, 22000));
  EXPECT_EQ(plug->mLowCut, host->HostValueOf(kLowCut));
  EXPECT_EQ(plug->mHighCut, 3400.0);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kWrite, kLowCut), 0);

  host->HostSet(kRangeMax, 3.0);
  EXPECT_NEAR(plug->mRangeMax, 3.0, 2 * Resolution(-24, 24));
  EXPECT_EQ(plug->mRangeMax, host->HostValueOf(kRangeMax));
  EXPECT_EQ(plug->mRangeMin, -9.0);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kWrite, kRangeMax), 0);
}

TEST_F(MalvorenParamChangeTest, GuiTimerReportsTheRideGainOncePerTickLimitedToItsRange) {
  ASSERT_GE(plug->mGainDisplayControl, 0);
  IControl* hidden = plug->mAttachedGraphics->mControlList.Get(plug->mGainDisplayControl);
  ASSERT_NE(hidden, nullptr);
  ASSERT_EQ(hidden->mParamIndex, kCurrentGain);
  host->HostSet(kAutomation, kAutomationWrite);
  host->HostSet(kPreDelay, 100.0);

  // While the look-ahead fills, the gain line still gives silence: -144 dB.
  host->RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  ASSERT_EQ(plug->mCurrentGain.load(), -144.0);
  ASSERT_TRUE(plug->mAutomationTick.load());
  host->process->ClearSentEvents();
  ASSERT_EQ(hidden->mNormValue, 0.5) << "0 dB, as constructed";
  hidden->mNeedsPaint.store(false);

  plug->OnGuiTimer();
  // The control is handed the gain unlimited, (-144 + 24) / 48, and keeps itself to its own range.
  EXPECT_EQ(hidden->mNormValue, 0.0);
  EXPECT_TRUE(hidden->NeedsPaint());
  EXPECT_EQ(Value(kCurrentGain), -24.0);
  EXPECT_EQ(host->HostValueOf(kCurrentGain), -24.0);
  EXPECT_EQ(CountEvents(*host, ControlEvent::kWrite, kCurrentGain), 1);
  EXPECT_EQ(plug->mCurrentGain.load(), -144.0) << "the echo leaves the ride's gain alone";

  plug->OnGuiTimer();
  EXPECT_EQ(CountEvents(*host, ControlEvent::kWrite, kCurrentGain), 1)
      << "no second report for one tick";

  // Several blocks between two timer ticks give one report; the hidden control shows its gain.
  host->Render(Tone(4096, 0.3), 512);
  const double gain = plug->mCurrentGain.load();
  ASSERT_GT(gain, -24.0);
  ASSERT_LT(gain, 24.0);
  plug->OnGuiTimer();
  plug->OnGuiTimer();
  EXPECT_EQ(CountEvents(*host, ControlEvent::kWrite, kCurrentGain), 2);
  // Both as the host's echo left them, on its grid.
  EXPECT_NEAR(hidden->mNormValue, (gain + 24) / 48, 2 * Resolution(0, 1));
  EXPECT_NEAR(Value(kCurrentGain), gain, 2 * Resolution(-24, 24));

  host->HostSet(kAutomation, kAutomationOff);
  host->process->ClearSentEvents();
  plug->mAutomationTick.store(true);
  plug->OnGuiTimer();
  EXPECT_TRUE(host->process->SentEvents().empty()) << "off: a pending tick reports nothing";
}

TEST_F(MalvorenParamChangeTest, SavedStateRestoresEveryParameterWithTheBoundPairsInOrder) {
  // Values whose pairs would be clamped against the restoring instance's own defaults (HighCut
  // 3400, RangeMax 9) if the handler ran before all values were in place.
  const std::vector<std::pair<int, double>> settings = {
      {kHighCut, 9000.0},
      {kLowCut, 5000.0},
      {kRangeMax, 18.0},
      {kRangeMin, 12.0},
      {kPreDelay, 250.0},
      {kSensitivityMode, 800.0},
      {kInputmode, 2},
      {kFiltermode, 1},
      {kTargetLevel, -23},
      {kNoiseLevel, -60.0},
      {kIdleGain, -3.0},
      {kVolume, 4.0},
      {kAB, 1},
      {kSync, 1},
      {kGainHold, 1},
      {kNoiseDetection, 1},
      {kNoiseDetectionTiming, 50.0},
      {kAutomation, kAutomationWrite},
  };
  for (const auto& [param, value] : settings) host->HostSet(param, value);
  StateChunk state;
  ASSERT_TRUE(plug->WriteState(&state));
  ASSERT_EQ(state.Size(), kNumParams * 8);

  {
    // The restoring instance has its own editor, whose knobs would push a pair restored out of
    // order back through the host.
    MalvorenHost restored;
    restored.Initialize(44100);
    Malvoren& copy = *restored.plug;
    EXPECT_EQ(copy.ReadState(&state, 0), kNumParams * 8);

    EXPECT_EQ(copy.mLowCut, plug->mLowCut);
    EXPECT_EQ(copy.mHighCut, plug->mHighCut);
    EXPECT_EQ(copy.mRangeMin, plug->mRangeMin);
    EXPECT_EQ(copy.mRangeMax, plug->mRangeMax);
    for (int param : {kLowCut, kHighCut, kRangeMin, kRangeMax}) {
      EXPECT_EQ(ControlOf(copy, param)->mNormValue, copy.GetParam(param)->CurrentNormalized())
          << "the knob shows the restored value of " << param;
    }
    EXPECT_NEAR(copy.mLowCut, 5000.0, 1e-4);
    EXPECT_NEAR(copy.mRangeMin, 12.0, 1e-4);
    EXPECT_EQ(copy.mPreDelay, plug->mPreDelay);
    EXPECT_EQ(copy.mDelays[0].length, plug->mDelays[0].length);
    EXPECT_EQ(copy.mWantedLatency, plug->mWantedLatency);
    EXPECT_EQ(copy.mSensitivity, 800.0);
    EXPECT_EQ(copy.mSmoothing, plug->mSmoothing);
    EXPECT_EQ(copy.mMode, kModeSideChain2);
    EXPECT_EQ(copy.mFilterMode, 1);
    EXPECT_EQ(copy.mTargetLevel, plug->mTargetLevel);
    EXPECT_EQ(copy.mNoiseLevel, plug->mNoiseLevel);
    EXPECT_EQ(copy.mIdleGain, plug->mIdleGain);
    EXPECT_EQ(copy.mVolume, plug->mVolume);
    EXPECT_EQ(copy.mAB, 1);
    EXPECT_EQ(copy.mSync, 1);
    EXPECT_EQ(copy.mGainHold, 1);
    EXPECT_EQ(copy.mNoiseDetection, 1);
    EXPECT_EQ(copy.mNoiseDetectionTiming, plug->mNoiseDetectionTiming);
    EXPECT_EQ(copy.mNoiseMeter.coef, plug->mNoiseMeter.coef);
    EXPECT_EQ(copy.mAutomation.load(), kAutomationWrite);
    EXPECT_EQ(CountEvents(restored, ControlEvent::kBeginGesture, kCurrentGain), 1);
  }
}

}  // namespace
