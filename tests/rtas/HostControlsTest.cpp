// Host controls: registration, value traffic both ways with the echo, gestures and the host's
// small control queries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "DirectMidiClient.h"
#include "IGraphics.h"
#include "RtasProcessFixture.h"

namespace {

using HostControls = RtasProcessFixture;

// Number of steps between the lowest and highest 32-bit control value, 2^32 - 1. Dividing a
// parameter's range by it gives the size of one step: the gain's 48 dB come to about 1.1e-8 dB,
// which the tests below take as their rounding tolerance.
constexpr double kCodeSpan = 4294967295.0;

TEST_F(HostControls, RegistersTheBypassThenOneControlPerConfiguredParameter) {
  Initialize();
  ASSERT_EQ(process->GetNumControls(), 31);
  auto* bypass = dynamic_cast<CPluginControl_OnOff*>(process->ControlAtIndex(1));
  ASSERT_NE(bypass, nullptr);
  EXPECT_EQ(bypass->GetID(), FourCC("bypa"));
  EXPECT_EQ(bypass->GetName(), "Master Bypass\nMastrByp\nMByp\nByp");
  EXPECT_EQ(bypass->CurrentDiscreteValue(), 0);
  EXPECT_TRUE(bypass->IsAutomatable());
  EXPECT_EQ(process->GetMasterBypassIndex(), 1);

  // Control numbers start at 1 and the bypass takes the first, so parameter i sits at control i +
  // 2: parameter 0 at control 2 and parameter 29 at control 31, the last one.
  for (int i = 0; i < RtasTestPlug::kNumConfigured; ++i) {
    const IParam* param = plug->GetParam(i);
    CPluginControl* control = process->ControlAtIndex(i + 2);
    ASSERT_NE(control, nullptr) << i;
    EXPECT_EQ(control->GetID(), FourCC(" ld ") + static_cast<uint32_t>(i)) << i;
    EXPECT_EQ(control->GetName(), param->NameString());
    EXPECT_EQ(control->IsAutomatable(), param->mAutomatable);
    switch (param->mKind) {
      case kParamKindDouble:
        EXPECT_NE(dynamic_cast<CPluginControl_Linear*>(control), nullptr) << i;
        break;
      // The failed second cast matters as much as the first: an integer parameter must get a plain
      // discrete control and not a list with texts.
      case kParamKindInt:
        EXPECT_NE(dynamic_cast<CPluginControl_Discrete*>(control), nullptr) << i;
        EXPECT_EQ(dynamic_cast<CPluginControl_List*>(control), nullptr) << i;
        break;
      default:  // booleans and enumerations
        EXPECT_NE(dynamic_cast<CPluginControl_List*>(control), nullptr) << i;
    }
  }
  // The ID adds the parameter index to the last character of " ld ", a space with code 32.
  // Parameter 29 therefore ends in 32 + 29 = 61, which is '='.
  EXPECT_EQ(process->ControlAtIndex(31)->GetID() & 0xFF, static_cast<uint32_t>('='));

  auto* gain = ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain);
  EXPECT_EQ(gain->GetMin(), -24.0);
  EXPECT_EQ(gain->GetMax(), 24.0);
  EXPECT_EQ(gain->GetStep(), 0.5);
  EXPECT_EQ(gain->LowestPrefix(), kPrefixNone);
  EXPECT_EQ(gain->HighestPrefix(), kPrefixExa);
  auto* steps = ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps);
  EXPECT_EQ(steps->GetMin(), -5);
  EXPECT_EQ(steps->GetMax(), 5);
  auto* mode = ControlOf<CPluginControl_List>(RtasTestPlug::kMode);
  EXPECT_EQ(mode->Texts(), (std::vector<std::string>{"Internal", "SideChain1", "SideChain2"}));
  EXPECT_EQ(ControlOf<CPluginControl_List>(RtasTestPlug::kSwitch)->Texts(),
            (std::vector<std::string>{"off", "on"}));
}

// Each of the three control kinds is given a current value that differs from what a fresh
// parameter would hold, so the default read back shows which source was used. The mode list
// ignores its current 0 and gives 2, while the other two follow the current value.
TEST_F(HostControls, DefaultsFollowTheCurrentValueExceptForListsWhichTakeTheInitialOne) {
  plug->GetParam(RtasTestPlug::kMode)->mCurrent = 0.0;    // initial value stays 2
  plug->GetParam(RtasTestPlug::kSteps)->mCurrent = -3.7;  // a restored state is not rounded
  plug->GetParam(RtasTestPlug::kGain)->mCurrent = 6.25;
  Initialize();
  EXPECT_EQ(ControlOf<CPluginControl_List>(RtasTestPlug::kMode)->CurrentDiscreteValue(), 2);
  // The discrete control holds whole numbers only, so -3.7 loses its fraction towards zero and
  // becomes -3; rounding to the nearest would have given -4.
  auto* steps = ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps);
  EXPECT_EQ(steps->FromControlValue(steps->GetDefaultValue()), -3);
  auto* gain = ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain);
  EXPECT_NEAR(gain->FromControlValue(gain->GetDefaultValue()), 6.25, 48.0 / kCodeSpan);

  // The 0.0 passed here is not what reaches the host: the event carries the code for -3, the same
  // whole number that the default took from -3.7.
  plug->ReportParamChange(RtasTestPlug::kSteps, 0.0);
  ASSERT_FALSE(process->SentEvents().empty());
  EXPECT_EQ(process->SentEvents().back().mValue, steps->ToControlValue(-3));
}

TEST_F(HostControls, InitialisationWiresMidiChannelsRateAndResetInOrder) {
  // The host refuses every kind above 5, so the process asks for 7, then 6, then 5, and stops at
  // the first one granted.
  rtaslib::Engine().mHighestGrantedMidiKind = 5;
  Initialize();
  EXPECT_EQ(rtaslib::MidiRegistrationAttempts(), (std::vector<int32_t>{7, 6, 5}));
  DirectMidiClient* client = rtaslib::LastMidiClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->mName, "Malvoren Midi");
  EXPECT_EQ(client->mNameCalls, 1);
  // Packs the three arguments into one decimal number so that a single comparison checks their
  // values and their order: 0 * 100 + 1 * 10 + 0 = 10.
  EXPECT_EQ(client->mNameArgs[0] * 100 + client->mNameArgs[1] * 10 + client->mNameArgs[2],
            10);  // 0, 1, 0
  EXPECT_TRUE(plug->IsInputConnected(0));
  EXPECT_FALSE(plug->IsInputConnected(1));  // no side chain yet
  EXPECT_TRUE(plug->IsOutputConnected(0));
  EXPECT_EQ(plug->mPreparedAtRate,
            (std::vector<double>{48000.0}));  // the rate stored before the reset hook
}

TEST_F(HostControls, ASecondInitialisationChangesNothing) {
  Initialize();
  // A different rate is passed on purpose. Had the second call got through, the rate would read
  // 96000, and the control count, the MIDI attempts or the list of prepared rates would have
  // grown.
  process->InitializeEffect(1, 1, 96000);
  EXPECT_EQ(process->GetNumControls(), 31);
  EXPECT_EQ(rtaslib::LiveMidiClientCount(), 1);
  EXPECT_EQ(rtaslib::MidiRegistrationAttempts().size(), 1u);
  EXPECT_EQ(plug->mRateHz, 48000.0);
  EXPECT_EQ(plug->mPreparedAtRate, (std::vector<double>{48000.0}));
}

TEST_F(HostControls, AConfiguredParameterAfterAnUnconfiguredOneEndsTheControlsThere) {
  // Registration stops at the first gap instead of skipping it, because the fixed offset of 2
  // between parameter and control would no longer hold for the parameters after the gap.
  plug->GetParam(RtasTestPlug::kSteps)->mKind = kParamKindNone;
  Initialize();
  // Bypass and parameter 0 only: parameter 2 would have become control 3, the steps' place.
  EXPECT_EQ(process->GetNumControls(), 2);
  ASSERT_NE(ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain), nullptr);
  // The mode parameter is configured but lies behind the gap, so it has no control. Reporting its
  // change must send nothing, not an event under another parameter's number.
  plug->GetParam(RtasTestPlug::kMode)->mCurrent = 1.0;
  plug->ReportParamChange(RtasTestPlug::kMode, 0.0);
  EXPECT_TRUE(process->SentEvents().empty());
  // The rest of the initialisation still runs.
  EXPECT_NE(rtaslib::LastMidiClient(), nullptr);
  EXPECT_EQ(plug->mPreparedAtRate, (std::vector<double>{48000.0}));
}

TEST_F(HostControls, NoMidiClientForProcessKindOneOrWhenTheHostGrantsNone) {
  process->SetProcessKind(1);
  Initialize();
  EXPECT_TRUE(rtaslib::MidiRegistrationAttempts().empty());
  EXPECT_EQ(process->GetNumControls(), 31);

  auto other = std::make_unique<IPlugProcessRTAS>(kChunkId);
  // The process above made no attempt, so all seven counted below belong to this one: one for each
  // kind from 7 down to 1. A success code alone does not end the search; a client must also exist.
  rtaslib::Engine().mGrantWithoutClient = true;  // 0 but no client: keep trying, then stay without
  other->InitializeEffect(1, 1, 44100);
  EXPECT_EQ(rtaslib::MidiRegistrationAttempts().size(), 7u);
  EXPECT_EQ(rtaslib::LiveMidiClientCount(), 0);
}

// The edit asks for -24 + 48 * 0.3 = -9.6 dB. The report writes it to the control, whose echo
// stores the rounded value in the parameter before the report returns, so the editor's own pass
// afterwards already sees the rounded value too.
TEST_F(HostControls, DirectEchoRunsTheHandlerInsideTheReportAndEndsAtTheQuantisedValue) {
  Initialize();
  plug->mChangeCalls.clear();
  auto* gain = ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain);
  const double wanted = -24.0 + 48.0 * 0.3;  // between two control values
  plug->SetParameterFromGUI(RtasTestPlug::kGain, 0.3);

  ASSERT_EQ(plug->mChangeCalls.size(), 2u);
  EXPECT_EQ(plug->mChangeCalls[0].reportDepth, 1);  // the echo, inside the report, mutex re-entered
  EXPECT_EQ(plug->mChangeCalls[0].thread, std::this_thread::get_id());
  EXPECT_EQ(plug->mChangeCalls[1].reportDepth, 0);
  const double quantised = gain->CurrentContinuousValue();
  // Guards the test itself: if -9.6 fell exactly on a control value, the equalities below would
  // hold even without an echo.
  EXPECT_NE(quantised, wanted);
  EXPECT_NEAR(quantised, wanted, 48.0 / kCodeSpan);
  EXPECT_EQ(plug->mChangeCalls[0].value, quantised);
  EXPECT_EQ(plug->mChangeCalls[1].value, quantised);
  EXPECT_EQ(plug->GetParam(RtasTestPlug::kGain)->mCurrent, quantised);
  EXPECT_EQ(process->GetChangeCounter(), 1u);
}

// Here the write waits as a host message, so the editor's pass still sees the exact -9.6. The
// rounded value arrives with the echo, which runs when the idle call delivers the message.
TEST_F(HostControls, HostMessageModeChangesNothingUntilIdle) {
  Initialize();
  plug->mChangeCalls.clear();
  process->SetControlWriteMode(ControlWriteMode::kHostMessage);
  plug->SetParameterFromGUI(RtasTestPlug::kGain, 0.3);
  ASSERT_EQ(plug->mChangeCalls.size(), 1u);  // only the editor's own pass
  EXPECT_EQ(plug->mChangeCalls[0].value, -24.0 + 48.0 * 0.3);
  EXPECT_EQ(process->PendingHostMessages(), 1);
  EXPECT_EQ(process->GetChangeCounter(), 0u);

  process->Idle();
  ASSERT_EQ(plug->mChangeCalls.size(), 2u);
  EXPECT_EQ(plug->mChangeCalls[1].value,
            ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain)->CurrentContinuousValue());
  EXPECT_EQ(plug->mIdleCalls, 1);
  EXPECT_EQ(process->GetChangeCounter(), 1u);
}

TEST_F(HostControls, HostSetValuesAreClampedToTheParameterAndMoveTheBoundControls) {
  Initialize();
  IParam* gain = plug->GetParam(RtasTestPlug::kGain);
  auto* control = ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain);
  // The parameter's range narrowed after registration: the control still spans -24 .. 24.
  gain->mLowest = -12.0;
  gain->mHighest = 12.0;
  struct Case {
    double host, stored, normalised;
  };
  // Host values are decoded over the control's own -24 to 24 and then limited to the parameter's
  // -12 to 12, so 24 is stored as 12. The bound editor control uses the narrowed range: 6 gives (6
  // + 12) / 24 = 0.75.
  for (Case c : {Case{24.0, 12.0, 1.0}, Case{-24.0, -12.0, 0.0}, Case{6.0, 6.0, 0.75}}) {
    plug->mChangeCalls.clear();
    process->HostSetControl(RtasTestPlug::kGain + 2, control->ToControlValue(c.host));
    EXPECT_NEAR(gain->mCurrent, c.stored, 1e-6) << c.host;
    EXPECT_NEAR(plug->mGainControl->GetNormValue(), c.normalised, 1e-6) << c.host;
    ASSERT_EQ(plug->mChangeCalls.size(), 1u);
    EXPECT_EQ(plug->mChangeCalls[0].index, RtasTestPlug::kGain);
  }
}

TEST_F(HostControls, BypassAndInvalidIndicesNeverReachThePlugIn) {
  Initialize();
  plug->mChangeCalls.clear();
  process->HostSetControl(1, std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(process->IsMasterBypassed());
  // Control 1 exists but belongs to the bypass, 0 and -1 lie below the first control, and 32 is
  // one past the last. Both routes into the plug-in are tried with each.
  for (int index : {-1, 0, 1, 32, 40}) {
    process->ApplyHostValue(index);
    plug->SetParamFromHost(index);
  }
  EXPECT_TRUE(plug->mChangeCalls.empty());
  EXPECT_EQ(process->SetHostControlValue(32, 5), kRtasErrBadControlIndex);
}

TEST_F(HostControls, ReportAllParamsIsBeginReportEndForEachControlledParameter) {
  Initialize();
  process->ClearSentEvents();
  plug->ReportAllParams();
  const auto& events = process->SentEvents();
  ASSERT_EQ(events.size(), 3u * RtasTestPlug::kNumConfigured);
  // Events come in groups of three per parameter, in parameter order. Parameter 2, for example,
  // owns events 6, 7 and 8, and all three carry control number 4.
  for (int i = 0; i < RtasTestPlug::kNumConfigured; ++i) {
    EXPECT_EQ(events[3 * i].mKind, ControlEvent::kBeginGesture);
    EXPECT_EQ(events[3 * i + 1].mKind, ControlEvent::kWrite);
    EXPECT_EQ(events[3 * i + 2].mKind, ControlEvent::kEndGesture);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(events[3 * i + k].mIndex, i + 2);
  }
}

TEST_F(HostControls, GesturesGoToTheParametersControlOnly) {
  Initialize();
  process->ClearSentEvents();
  plug->BeginParamChange(RtasTestPlug::kSteps);
  plug->EndParamChange(RtasTestPlug::kSteps);
  plug->EndParamChange(RtasTestPlug::kSteps);  // unpaired: passed on as it comes
  // Parameter 30 is the first without a control, since the controls end with parameter 29. None of
  // these adds an event, so only the one begin and two ends above are counted.
  for (int none : {-1, 30, 37, 38}) {
    plug->BeginParamChange(none);
    plug->EndParamChange(none);
  }
  ASSERT_EQ(process->SentEvents().size(), 3u);
  for (const ControlEvent& event : process->SentEvents())
    EXPECT_EQ(event.mIndex, RtasTestPlug::kSteps + 2);
}

TEST_F(HostControls, AutomatableAnswersAndTheirBounds) {
  Initialize();
  struct Case {
    int index;
    short expected;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{RtasTestPlug::kLocked + 2, 0}, Case{31, 1},
                 Case{0, 0}, Case{-4, 0}, Case{32, 0}, Case{39, 0}, Case{100000, 0}}) {
    // Starts at -1, which is no valid answer, so the check also proves that the call writes a
    // result for indices out of range. Those report success with 0, not an error.
    short out = -1;
    EXPECT_EQ(process->ReportControlAutomatable(c.index, &out), kRtasNoErr);
    EXPECT_EQ(out, c.expected) << c.index;
  }
}

TEST_F(HostControls, ControlUnderMouseAnswersTheAutomationClickOnce) {
  Initialize();
  IGraphics* editor = process->FetchGraphics();
  // The probe on the editor leaves an answer for the host to collect. The first query returns 9,
  // the control of parameter 7, and uses it up, so the same query then gives 0.
  ASSERT_EQ(editor->ProbeAutomationParam(25, 15), RtasTestPlug::kAutomated);
  int out = -1;
  EXPECT_EQ(process->GetControlUnderMouse(HostPoint{15, 25}, &out), kRtasNoErr);
  EXPECT_EQ(out, 9);
  EXPECT_EQ(process->GetControlUnderMouse(HostPoint{15, 25}, &out), kRtasNoErr);
  EXPECT_EQ(out, 0);
  editor->ProbeAutomationParam(150, 90);  // the backdrop
  process->GetControlUnderMouse(HostPoint{}, &out);
  EXPECT_EQ(out, 0);
}

TEST_F(HostControls, ReadsAndDefaultsGoThroughTheLibrary) {
  Initialize();
  int32_t value = 0;
  auto* steps = ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps);
  // Values cross this interface as control codes, so each one is converted by the control itself
  // before it is compared. A host write of -4 must show both in the control and in the parameter.
  EXPECT_EQ(process->GetHostControlDefault(RtasTestPlug::kSteps + 2, &value), kRtasNoErr);
  EXPECT_EQ(steps->FromControlValue(value), 2);
  EXPECT_EQ(process->SetHostControlValue(RtasTestPlug::kSteps + 2, steps->ToControlValue(-4)),
            kRtasNoErr);
  EXPECT_EQ(process->GetHostControlValue(RtasTestPlug::kSteps + 2, &value), kRtasNoErr);
  EXPECT_EQ(steps->FromControlValue(value), -4);
  EXPECT_EQ(plug->GetParam(RtasTestPlug::kSteps)->mCurrent, -4.0);
  EXPECT_EQ(process->GetHostControlValue(0, &value), kRtasErrBadControlIndex);
}

}  // namespace
