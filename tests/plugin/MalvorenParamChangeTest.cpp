// The parameter-change handler, the bound pairs, the ride-gain automation writer and the saved
// state, driven through the host stand-in's controls and seen in the plug-in's own editor.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Carbon.h"
#include "IControl.h"
#include "IGraphics.h"
#include "ILoudnessScope.h"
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

TEST_F(MalvorenParamChangeTest, FilterModeAndModeClearTheRide) {
  for (const auto& [param, value] : {std::pair{kFiltermode, 1.0}, std::pair{kInputmode, 2.0}}) {
    host->Render(Tone(4096, 0.3), 512);
    ASSERT_NE(plug->mSmoothedGain, 0.0) << param;
    ASSERT_NE(plug->mMainMeter.ms, 0.0) << param;
    host->HostSet(param, value);
    EXPECT_EQ(plug->mSmoothedGain, 0.0) << param;
    EXPECT_EQ(plug->mMainMeter.ms, 0.0) << param;
    EXPECT_EQ(plug->mOutputMeter.ms, 0.0) << param;
  }
  EXPECT_EQ(plug->mFilterMode, 1);
  EXPECT_EQ(plug->mMode, kModeSideChain2);
}

// Each corner redesigns its own three pairs of sections (one pair per detector path), and
// leaves the other corner's alone.
TEST_F(MalvorenParamChangeTest, EachBandCornerRedesignsItsOwnSections) {
  const std::array<int, 6> highPass = {0, 1, 4, 5, 8, 9};
  const std::array<int, 6> lowPass = {2, 3, 6, 7, 10, 11};
  const struct {
    int param;
    double value;
    const std::array<int, 6>& redesigned;
    const std::array<int, 6>& kept;
  } corners[] = {{kLowCut, 200.0, highPass, lowPass}, {kHighCut, 5000.0, lowPass, highPass}};
  for (const auto& corner : corners) {
    const std::array<Biquad, 12> before = plug->mFilters;
    host->HostSet(corner.param, corner.value);
    Biquad designed{};
    if (corner.param == kLowCut)
      designed.SetHighPass(plug->mLowCut, 44100.0);
    else
      designed.SetLowPass(plug->mHighCut, 44100.0);
    for (int i : corner.redesigned) {
      EXPECT_EQ(plug->mFilters[i].b0n, designed.b0n) << corner.param << " section " << i;
      EXPECT_EQ(plug->mFilters[i].a1n, designed.a1n) << corner.param << " section " << i;
    }
    for (int i : corner.kept)
      EXPECT_EQ(plug->mFilters[i].b0n, before[i].b0n) << corner.param << " section " << i;
  }
  EXPECT_NEAR(plug->mLowCut, 200.0, 2 * Resolution(10, 22000));
  EXPECT_NEAR(plug->mHighCut, 5000.0, 2 * Resolution(10, 22000));
}

TEST_F(MalvorenParamChangeTest, PreDelaySetsEveryLineResetsTheRideAndWantsTheLatency) {
  host->Render(Tone(4096, 0.3), 512);
  ASSERT_NE(plug->mSmoothedGain, 0.0);
  host->SetExactly(kPreDelay, 100.0);
  for (const DelayLine& line : plug->mDelays) EXPECT_EQ(line.Length(), 4410);
  EXPECT_EQ(plug->mSmoothedGain, 0.0);
  EXPECT_EQ(plug->mWantedLatency, 4410);
  EXPECT_EQ(plug->mLatencySamples, 0);

  // From the host control the value comes on its grid, 99.9999997 ms: one sample shorter, and the
  // latency still equal to the lines' length.
  host->SetExactly(kPreDelay, 0.0);
  host->HostSet(kPreDelay, 100.0);
  for (const DelayLine& line : plug->mDelays) EXPECT_EQ(line.Length(), 4409);
  EXPECT_EQ(plug->mWantedLatency, 4409);
  host->RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  EXPECT_EQ(plug->mLatencySamples, 4409);
  host->SetExactly(kPreDelay, 100.0);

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

  // While the look-ahead fills, the grown gain line gives unity gain, 0 dB. A published gain
  // beyond the parameter's range, -144 dB (a gain line of zeros), shows the limit below.
  host->RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  ASSERT_EQ(plug->mCurrentGain.load(), 0.0);
  plug->mCurrentGain.store(-144.0);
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

// A host control's corrected echo lands on its grid, a hair beyond the bound. Held until idle,
// it arrives after the push has returned; taken for out of order it would push again at every
// idle. Each corner of both pairs, in both ways the library passes a write on.
TEST_F(MalvorenHostTest, BoundPushSettlesWithinTwoIdlesInBothWriteModes) {
  const struct {
    int param;
    double value;
    int partner;  // at its default, the bound the value is pushed back to
  } corners[] = {{kLowCut, 5000.0, kHighCut},
                 {kHighCut, 100.0, kLowCut},
                 {kRangeMin, 20.0, kRangeMax},
                 {kRangeMax, -12.0, kRangeMin}};
  for (ControlWriteMode mode : {ControlWriteMode::kDirect, ControlWriteMode::kHostMessage}) {
    for (const auto& corner : corners) {
      const std::string where =
          std::to_string(static_cast<int>(mode)) + "/" + std::to_string(corner.param);
      MalvorenHost host;
      host.Initialize(44100);
      host.process->SetControlWriteMode(mode);
      host.HostSet(corner.param, corner.value);
      host.process->Idle();
      host.process->Idle();
      host.process->ClearSentEvents();
      for (int idle = 0; idle < 5; ++idle) host.process->Idle();
      EXPECT_TRUE(host.process->SentEvents().empty()) << where;
      EXPECT_EQ(host.process->PendingHostMessages(), 0) << where;

      const IParam& param = *host.plug->GetParam(corner.param);
      const double bound = host.plug->GetParam(corner.partner)->mCurrent;
      EXPECT_EQ(bound, host.plug->GetParam(corner.partner)->mInitialValue) << where;
      EXPECT_NEAR(param.mCurrent, bound, Resolution(param.mLowest, param.mHighest)) << where;
      EXPECT_EQ(host.HostValueOf(corner.param), param.mCurrent) << where << ": the host has it";
    }
  }
}

// A non-default value for every parameter with a host control, set in this order through the
// host: each bound pair's upper value first, so both stay in order.
const std::vector<std::pair<int, double>>& EveryParameterChanged() {
  static const std::vector<std::pair<int, double>> settings = {
      {kCurrentGain, 5.0},
      {kFiltermode, 1},
      {kHighCut, 9000.0},
      {kLowCut, 5000.0},
      {kInputmode, 2},
      {kTargetLevel, -23},
      {kSensitivityMode, 800.0},
      {kPreDelay, 250.0},
      {kNoiseLevel, -60.0},
      {kRangeMax, 18.0},
      {kRangeMin, 12.0},
      {kIdleGain, -3.0},
      {kVolume, 4.0},
      {kAB, 1},
      {kAutomation, kAutomationWrite},
      {kSync, 1},
      {kXScale, 0.5},
      {kXOffset, 0.25},
      {kYScale, 0.5},
      {kYOffset, 0.25},
      {kInputOnOff, 0},
      {kOutputOnOff, 0},
      {kGainOnOff, 0},
      {kRideOnOff, 0},
      {kPauseOnOff, 1},
      {kScopeReset, 1},
      {kScreenOn, 0},
      {kGainHold, 1},
      {kNoiseDetection, 1},
      {kNoiseDetectionTiming, 50.0},
  };
  return settings;
}

void ChangeEveryParameter(MalvorenHost& host) {
  for (const auto& [param, value] : EveryParameterChanged()) host.HostSet(param, value);
}

std::vector<uint8_t> StateBytes(Malvoren& plug) {
  StateChunk state;
  EXPECT_TRUE(plug.WriteState(&state));
  return {state.Data(), state.Data() + state.Size()};
}

void ReadStateBytes(Malvoren& plug, const std::vector<uint8_t>& bytes) {
  StateChunk state;
  state.Append(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(plug.ReadState(&state, 0), static_cast<int>(bytes.size()));
}

/** The first parameter whose 8 bytes differ between two states, -1 when they are the same. */
int FirstChangedParam(const std::vector<uint8_t>& state, const std::vector<uint8_t>& other) {
  if (state.size() != other.size()) return kNumParams;
  for (size_t at = 0; at < state.size(); ++at) {
    if (state[at] != other[at]) return static_cast<int>(at / 8);
  }
  return -1;
}

/** Puts value into the state bytes of param; offset is where the state starts in bytes. */
void StoreStateValue(std::vector<uint8_t>& bytes, int offset, int param, double value) {
  std::memcpy(bytes.data() + offset + 8 * param, &value, sizeof value);
}

void RestoreRecord(MalvorenHost& host, std::vector<uint8_t> record) {
  ASSERT_EQ(host.process->SetStateChunk(MalvorenHost::kChunkId,
                                        reinterpret_cast<SFicPlugInChunk*>(record.data())),
            kRtasNoErr);
}

// The two ways a saved state comes back: the host's settings chunk through the process (which
// then pushes every value to its host control), and the plug-in's own reader.
enum class RestorePath { kSettingsChunk, kReadState };

const char* NameOf(RestorePath path) {
  return path == RestorePath::kSettingsChunk ? "settings chunk" : "ReadState";
}

TEST_F(MalvorenParamChangeTest, SavedStateRestoresEveryParameterWithTheBoundPairsInOrder) {
  ChangeEveryParameter(*host);
  const std::vector<uint8_t> record = host->process->HostSaveChunk(MalvorenHost::kChunkId);
  ASSERT_EQ(record.size(), static_cast<size_t>(SFicPlugInChunk::kHeaderSize + kNumParams * 8));
  const std::vector<uint8_t> state = StateBytes(*plug);

  for (RestorePath path : {RestorePath::kSettingsChunk, RestorePath::kReadState}) {
    SCOPED_TRACE(NameOf(path));
    // The restoring instance has its own editor, whose knobs would push a pair restored out of
    // order back through the host; its defaults (HighCut 3400, RangeMax 9) would clamp the
    // restored pairs if the handler ran before all values were in place.
    MalvorenHost restored;
    restored.Initialize(44100);
    Malvoren& copy = *restored.plug;
    if (path == RestorePath::kSettingsChunk)
      RestoreRecord(restored, record);
    else
      ReadStateBytes(copy, state);

    for (int param = 0; param < kNumConfiguredParams; ++param) {
      EXPECT_EQ(copy.GetParam(param)->mCurrent, Value(param)) << param;
      EXPECT_NE(copy.GetParam(param)->mCurrent, copy.GetParam(param)->mInitialValue)
          << param << " restores a value the instance did not have";
    }

    // Every mirror follows its parameter; whole-number mirrors take the value truncated.
    const ILoudnessScope& scope = *copy.mScope;
    const struct {
      int param;
      double mirror;
      bool whole;
    } mirrors[] = {
        {kFiltermode, static_cast<double>(copy.mFilterMode), true},
        {kLowCut, copy.mLowCut, false},
        {kHighCut, copy.mHighCut, false},
        {kInputmode, static_cast<double>(copy.mMode), true},
        {kTargetLevel, copy.mTargetLevel, false},
        {kSensitivityMode, copy.mSensitivity, true},
        {kPreDelay, copy.mPreDelay, false},
        {kNoiseLevel, copy.mNoiseLevel, false},
        {kRangeMin, copy.mRangeMin, false},
        {kRangeMax, copy.mRangeMax, false},
        {kIdleGain, copy.mIdleGain, false},
        {kVolume, copy.mVolume, false},
        {kAB, static_cast<double>(copy.mAB), true},
        {kAutomation, static_cast<double>(copy.mAutomation.load()), true},
        {kSync, static_cast<double>(copy.mSync), true},
        {kXScale, scope.mTimeZoom, false},
        {kXOffset, scope.mTimeOffset, false},
        {kYScale, scope.mDbZoom, false},
        {kYOffset, scope.mDbOffset, false},
        {kInputOnOff, static_cast<double>(scope.mShowInput.load()), true},
        {kOutputOnOff, static_cast<double>(scope.mShowOutput.load()), true},
        {kGainOnOff, static_cast<double>(scope.mShowGain.load()), true},
        {kRideOnOff, static_cast<double>(scope.mShowRide.load()), true},
        {kPauseOnOff, static_cast<double>(scope.mPaused.load()), true},
        {kScreenOn, static_cast<double>(scope.mScreenOn.load()), true},
        {kGainHold, static_cast<double>(copy.mGainHold), true},
        {kNoiseDetection, static_cast<double>(copy.mNoiseDetection), true},
        {kNoiseDetectionTiming, copy.mNoiseDetectionTiming, false},
    };
    for (const auto& entry : mirrors) {
      const double value = copy.GetParam(entry.param)->mCurrent;
      EXPECT_EQ(entry.mirror, entry.whole ? std::trunc(value) : value) << entry.param;
    }
    EXPECT_EQ(copy.mCurrentGain.load(), 0.0) << "in write mode the ride owns the gain";
    EXPECT_NEAR(copy.mLowCut, 5000.0, 1e-4);
    EXPECT_NEAR(copy.mRangeMin, 12.0, 1e-4);

    // What the mirrors set up is the source's.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(copy.mFilters[i].b0n, plug->mFilters[i].b0n) << i;
    EXPECT_EQ(copy.mDelays[0].Length(), plug->mDelays[0].Length());
    EXPECT_EQ(copy.mDelays[0].Length(), static_cast<int>(copy.mPreDelay / 1000 * 44100.0));
    EXPECT_EQ(copy.mWantedLatency, copy.mDelays[0].Length());
    EXPECT_EQ(copy.mSmoothing, plug->mSmoothing);
    LoudnessMeter noiseMeter{};
    noiseMeter.Init(copy.mNoiseDetectionTiming / 1000, 44100.0, copy.mNoiseMeterType);
    EXPECT_EQ(copy.mNoiseMeter.coef, noiseMeter.coef);
    EXPECT_EQ(scope.mTimeViewStart.load(), plug->mScope->mTimeViewStart.load());
    EXPECT_EQ(scope.mDbViewTop.load(), plug->mScope->mDbViewTop.load());
    // The settings chunk's push of Automation echoes back and begins the gesture once more.
    EXPECT_EQ(CountEvents(restored, ControlEvent::kBeginGesture, kCurrentGain),
              path == RestorePath::kReadState ? 1 : 2);

    if (path == RestorePath::kSettingsChunk) {
      // The pushes to the host controls echo back and move the editor's controls.
      for (int param = 0; param < kNumConfiguredParams; ++param) {
        if (IControl* control = ControlOf(copy, param)) {
          EXPECT_EQ(control->mNormValue, copy.GetParam(param)->CurrentNormalized()) << param;
        }
      }
    }
  }
}

// Whether the host passes a write straight back or holds it until idle, the values restored are
// the values saved: nothing on the way re-quantises them.
TEST_F(MalvorenHostTest, RestoringASavedStateAndSavingItAgainGivesTheSameBytes) {
  MalvorenHost source;
  source.Initialize(44100);
  ChangeEveryParameter(source);
  // A value the band's corner had after a bound push, as a host control holds it.
  source.HostSet(kLowCut, 3400.0008423737477);
  const std::vector<uint8_t> record = source.process->HostSaveChunk(MalvorenHost::kChunkId);
  // The plug-in's own reader also meets values off the host's grid (a state it restored itself);
  // the settings chunk puts every value on that grid, so its record is the one the host made.
  std::vector<uint8_t> state(record.begin() + SFicPlugInChunk::kHeaderSize, record.end());
  for (const auto& [param, value] :
       {std::pair{kLowCut, 3400.0008423737477}, std::pair{kHighCut, 9000.123456789},
        std::pair{kRangeMin, 1.23456789}, std::pair{kRangeMax, 18.000000001}}) {
    StoreStateValue(state, 0, param, value);
  }

  for (ControlWriteMode mode : {ControlWriteMode::kDirect, ControlWriteMode::kHostMessage}) {
    for (RestorePath path : {RestorePath::kSettingsChunk, RestorePath::kReadState}) {
      SCOPED_TRACE(std::string(NameOf(path)) + (mode == ControlWriteMode::kDirect
                                                    ? ", direct writes"
                                                    : ", writes held until idle"));
      MalvorenHost restored;
      restored.Initialize(44100);
      restored.process->SetControlWriteMode(mode);
      const std::vector<uint8_t> expected =
          path == RestorePath::kSettingsChunk
              ? std::vector<uint8_t>(record.begin() + SFicPlugInChunk::kHeaderSize, record.end())
              : state;
      for (int pass = 1; pass <= 2; ++pass) {
        if (path == RestorePath::kSettingsChunk) {
          RestoreRecord(restored, record);
          EXPECT_EQ(restored.process->HostSaveChunk(MalvorenHost::kChunkId), record) << pass;
        } else {
          ReadStateBytes(*restored.plug, state);
        }
        EXPECT_EQ(FirstChangedParam(StateBytes(*restored.plug), expected), -1) << pass;
        restored.process->Idle();
        EXPECT_EQ(FirstChangedParam(StateBytes(*restored.plug), expected), -1)
            << pass << ", after the host's echoes";
      }
    }
  }
}

// A record can hold a pair out of order (another instance, another version, a hand-made file).
// Whatever the editor's controls showed before, the restore puts both pairs in order, and the
// same record gives the same values every time.
TEST_F(MalvorenHostTest, ARecordWithPairsOutOfOrderRestoresInOrderAndTheSameEveryTime) {
  for (RestorePath path : {RestorePath::kSettingsChunk, RestorePath::kReadState}) {
    SCOPED_TRACE(NameOf(path));
    MalvorenHost host;
    host.Initialize(44100);
    std::vector<uint8_t> record = host.process->HostSaveChunk(MalvorenHost::kChunkId);
    for (const auto& [param, value] : {std::pair{kLowCut, 22000.0}, std::pair{kHighCut, 10.0},
                                       std::pair{kRangeMin, 0.0}, std::pair{kRangeMax, -24.0}}) {
      StoreStateValue(record, SFicPlugInChunk::kHeaderSize, param, value);
    }
    const std::vector<uint8_t> state(record.begin() + SFicPlugInChunk::kHeaderSize, record.end());

    std::vector<double> first;
    for (int pass = 1; pass <= 3; ++pass) {
      if (path == RestorePath::kSettingsChunk)
        RestoreRecord(host, record);
      else
        ReadStateBytes(*host.plug, state);
      const Malvoren& plug = *host.plug;
      const std::vector<double> values = {plug.mLowCut, plug.mHighCut, plug.mRangeMin,
                                          plug.mRangeMax};
      EXPECT_EQ(plug.mLowCut, plug.GetParam(kLowCut)->mCurrent) << pass;
      EXPECT_EQ(plug.mRangeMax, plug.GetParam(kRangeMax)->mCurrent) << pass;
      EXPECT_LE(plug.mLowCut, plug.mHighCut + Resolution(10, 22000)) << pass;
      EXPECT_LE(plug.mRangeMin, plug.mRangeMax + Resolution(-24, 24)) << pass;
      if (pass == 1) {
        first = values;
        // The earlier parameter of each pair gives way to its restored partner.
        EXPECT_NEAR(plug.mLowCut, 10.0, Resolution(10, 22000));
        EXPECT_NEAR(plug.mRangeMin, -24.0, Resolution(-24, 24));
      } else {
        EXPECT_EQ(values, first) << pass;
      }
    }
  }
}

}  // namespace

// The host restores a state and at once another, before its echoes of the first have come back
// (held until idle), or after some of them have. Whatever arrives later, the second restore is
// what the plug-in holds and what the host controls show: an echo of a value sent before it
// changes nothing, and both pairs stay in order. The second first state changes a single corner:
// below its partner's default, its restore alone pushes the partner.
TEST_F(MalvorenHostTest, TheLastOfTwoRestoresIsWhatStaysWhateverIdlesComeBetweenOrAfter) {
  const std::vector<std::pair<int, double>> firstStates[] = {
      {{kLowCut, 20.0}, {kHighCut, 100.0}, {kRangeMin, -20.0}, {kRangeMax, -12.0}},
      {{kHighCut, 100.0}},
  };
  for (ControlWriteMode mode : {ControlWriteMode::kDirect, ControlWriteMode::kHostMessage}) {
    for (size_t first = 0; first < std::size(firstStates); ++first) {
      for (int idlesBetween : {0, 1, 2}) {
        SCOPED_TRACE(std::string(mode == ControlWriteMode::kDirect ? "direct" : "held") +
                     ", first state " + std::to_string(first) + ", " +
                     std::to_string(idlesBetween) + " idles between");
        MalvorenHost host;
        host.Initialize(44100);
        host.process->SetControlWriteMode(mode);
        const std::vector<uint8_t> last = host.process->HostSaveChunk(MalvorenHost::kChunkId);
        const std::vector<uint8_t> lastState(last.begin() + SFicPlugInChunk::kHeaderSize,
                                             last.end());
        std::vector<uint8_t> earlier = last;
        for (const auto& [param, value] : firstStates[first])
          StoreStateValue(earlier, SFicPlugInChunk::kHeaderSize, param, value);

        RestoreRecord(host, earlier);
        for (int idle = 0; idle < idlesBetween; ++idle) host.process->Idle();
        RestoreRecord(host, last);
        for (int idle = 0; idle <= 3; ++idle) {
          EXPECT_EQ(FirstChangedParam(StateBytes(*host.plug), lastState), -1)
              << "after " << idle << " idles";
          if (idle < 3) host.process->Idle();
        }
        EXPECT_EQ(host.process->PendingHostMessages(), 0);
        for (int param : {kLowCut, kHighCut, kRangeMin, kRangeMax}) {
          const IParam& restored = *host.plug->GetParam(param);
          EXPECT_NEAR(host.HostValueOf(param), restored.mCurrent,
                      Resolution(restored.mLowest, restored.mHighest))
              << param << ": the host shows it";
        }
        EXPECT_EQ(host.plug->mLowCut, host.plug->GetParam(kLowCut)->mCurrent);
        EXPECT_EQ(host.plug->mRangeMin, host.plug->GetParam(kRangeMin)->mCurrent);
        EXPECT_EQ(host.process->HostSaveChunk(MalvorenHost::kChunkId), last);
      }
    }
  }
}

// A write the host dropped never comes back. Its later writes still do, and a restore after
// them still ends at what it restored, with the host's own values heard afterwards.
TEST_F(MalvorenHostTest, WritesTheHostDroppedLeaveARestoreWhereItEndsAndTheHostsValuesHeard) {
  MalvorenHost host;
  host.Initialize(44100);
  host.process->SetControlWriteMode(ControlWriteMode::kHostMessage);
  const std::vector<uint8_t> saved = host.process->HostSaveChunk(MalvorenHost::kChunkId);
  const std::vector<uint8_t> savedState(saved.begin() + SFicPlugInChunk::kHeaderSize, saved.end());
  auto editHighCut = [&](double hz) {
    host.plug->BeginParamChange(kHighCut);
    host.plug->SetParameterFromGUI(kHighCut, host.plug->GetParam(kHighCut)->ValueToNormalized(hz));
    host.plug->EndParamChange(kHighCut);
  };
  editHighCut(2000.0);
  ASSERT_EQ(host.process->PendingHostMessages(), 1);
  host.process->DropPendingHostMessages();
  editHighCut(250.0);  // below LowCut: LowCut goes down with it

  RestoreRecord(host, saved);
  for (int idle = 0; idle < 3; ++idle) host.process->Idle();
  EXPECT_EQ(FirstChangedParam(StateBytes(*host.plug), savedState), -1);
  EXPECT_EQ(host.plug->mLowCut, 300.0);
  EXPECT_EQ(host.plug->mHighCut, 3400.0);
  EXPECT_EQ(host.process->PendingHostMessages(), 0);

  const int control = kTargetLevel + 2;
  auto* typed = dynamic_cast<CPluginControl_Continuous*>(host.process->ControlAtIndex(control));
  ASSERT_NE(typed, nullptr);
  host.process->HostSetControl(control, typed->ToControlValue(-30.0));
  EXPECT_NEAR(host.plug->GetParam(kTargetLevel)->mCurrent, -30.0, 1e-6);
}

// A click on the Mode menu in the host's window, with an item chosen or the menu dismissed: the
// host sees the change gesture the click began on Mode's control end again.
TEST_F(MalvorenParamChangeTest, AClickOnTheModeMenuEndsTheHostGestureItBegan) {
  WindowRef window = carbon::NewWindow();
  host->process->GetEditorRect(nullptr);
  host->process->AttachWindowPort(GetWindowPort(window));
  IControl* menu = ControlOf(*plug, kInputmode);
  ASSERT_NE(menu, nullptr);
  const int x = (menu->mArea.left + menu->mArea.right) / 2;
  const int y = (menu->mArea.top + menu->mArea.bottom) / 2;
  int clicks = 0;
  for (int item : {2, 0}) {
    carbon::TheScript().popUpMenuChooser = [item](MenuRef shown) {
      return item ? carbon::MenuChoice(shown, item) : 0;
    };
    IMouseMod mod;
    mod.left = true;
    plug->mAttachedGraphics->DispatchMouseDown(x, y, &mod);
    ++clicks;
    EXPECT_EQ(CountEvents(*host, ControlEvent::kBeginGesture, kInputmode), clicks) << item;
    EXPECT_EQ(CountEvents(*host, ControlEvent::kEndGesture, kInputmode), clicks) << item;
  }
  EXPECT_EQ(Value(kInputmode), 1.0);
  host->process->AttachWindowPort(nullptr);
  carbon::Reset();  // the window, and what the stand-in keeps of the closed pane
}
