/*
 * Drives the plug-in base class through test doubles and checks what the host, the change handler
 * and the editor get to see. An editor change travels from SetParameterFromGUI into the stored
 * parameter and on to the host report; with echo on, the host writes its own form back before that
 * report returns. Host reports collect in mHostEvents, handler runs in mChangeCalls and editor
 * updates in pushes, so an expected size counts everything since construction or the last clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "FakeHostPlug.h"
#include "FixturePlug.h"
#include "RecordingEditor.h"

namespace {

using Event = FakeHostPlug::HostEvent;

TEST(IPlugBaseConstruction, DefaultsBeforeTheHostSetsAnything) {
  const std::string longName(200, 'm');
  FakeHostPlug plug(38, "2-1", 2, "Malvoren", "", longName.c_str(), 0x10012, 0x51524D37, 0x5152564E,
                    7, true, false, false, kApiRTAS);

  ASSERT_EQ(plug.NParams(), 38);
  for (int i = 0; i < plug.NParams(); ++i) {
    const IParam* param = plug.GetParam(i);
    EXPECT_EQ(param->mKind, kParamKindNone);
    EXPECT_EQ(param->mCurrent, 0.0);
    EXPECT_EQ(param->mHighest, 1.0);
    EXPECT_EQ(param->mStepSize, 1.0);
  }
  // The first index past the end and a negative one both give null instead of reading outside the
  // list.
  EXPECT_EQ(plug.GetParam(38), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);

  ASSERT_EQ(plug.mPresetSlots.GetSize(), 2);
  EXPECT_STREQ(plug.mPresetSlots.Get(0)->mName, "empty 0");
  EXPECT_STREQ(plug.mPresetSlots.Get(1)->mName, "empty 1");
  EXPECT_FALSE(plug.mPresetSlots.Get(0)->mInitialized);

  EXPECT_EQ(plug.mRateHz, 44100.0);
  EXPECT_EQ(plug.mHostId, kHostIdNotSet);
  EXPECT_EQ(plug.mMaxBlockSize, 0);
  EXPECT_EQ(plug.mLatencySamples, 7);
  EXPECT_EQ(plug.mLatencyDelay, nullptr);
  EXPECT_EQ(plug.mAttachedGraphics, nullptr);
  EXPECT_EQ(plug.mCurrentPreset, 0);
  EXPECT_FALSE(plug.mXmlStateMode);
  EXPECT_EQ(plug.mVersionWord, 0x10012);
  EXPECT_EQ(plug.GetApiIndex(), kApiRTAS);
  EXPECT_STREQ(plug.mEffectTitle, "Malvoren");
  EXPECT_STREQ(plug.mProductTitle, "");
  // The 200-character name was cut to 127 characters, and strlen stopping there shows that the cut
  // text is terminated.
  EXPECT_EQ(std::strlen(plug.mMakerTitle), 127u);
}

TEST(IPlugBaseGuiChange, EchoReentersAndTheEchoedValueWins) {
  FixturePlug plug;
  plug.EnableEcho(0.5);  // the host control holds half-dB steps
  IParam* gain = plug.GetParam(FixturePlug::kGain);

  // On the range -20 to 20, 3.2 dB is sent as 0.58; the echo rounds it to the nearest half dB,
  // 3.0.
  plug.SetParameterFromGUI(FixturePlug::kGain, gain->ValueToNormalized(3.2));

  // The host got the value the editor set, and sent back its quantised form inside the report.
  ASSERT_EQ(plug.mHostEvents.size(), 1u);
  EXPECT_EQ(plug.mHostEvents[0].kind, Event::kReport);
  EXPECT_NEAR(plug.mHostEvents[0].value, 3.2, 1e-12);
  EXPECT_EQ(plug.mHostEvents[0].thread, std::this_thread::get_id());
  EXPECT_EQ(plug.mEchoCount, 1);

  // The change handler ran twice: inside the echo first, then after the report, both seeing the
  // echo.
  ASSERT_EQ(plug.mChangeCalls.size(), 2u);
  EXPECT_EQ(plug.mChangeCalls[0].index, FixturePlug::kGain);
  EXPECT_GT(plug.mChangeCalls[0].echoDepth, 0);
  EXPECT_EQ(plug.mChangeCalls[0].value, 3.0);
  EXPECT_EQ(plug.mChangeCalls[1].echoDepth, 0);
  EXPECT_EQ(plug.mChangeCalls[1].value, 3.0);
  EXPECT_EQ(gain->mCurrent, 3.0);
  // The derived factor must follow the echoed 3.0 dB, about 1.413, and not the 3.2 dB that was
  // set, about 1.445.
  EXPECT_DOUBLE_EQ(plug.mGainFactor, std::pow(10.0, 3.0 / 20.0));
}

TEST(IPlugBaseGuiChange, DiscreteEchoAndThePlainValueForm) {
  FixturePlug plug;
  plug.EnableEcho(0.0);
  plug.SetParameterFromGUI(FixturePlug::kSteps, 0.45);  // 4.5 rounds half up to 5
  EXPECT_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 5.0);
  EXPECT_EQ(plug.mChangeCalls.size(), 2u);

  // The plain form converts, stores and reports, but runs no change handler of its own.
  plug.mChangeCalls.clear();
  plug.DisableEcho();
  // The last argument says whether the value is normalized: 7.0 with false is stored as it is,
  // while 0.2 with true further down becomes step 2.
  plug.SetParameterFromGUI1(FixturePlug::kSteps, 7.0, false);
  EXPECT_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 7.0);
  EXPECT_TRUE(plug.mChangeCalls.empty());
  ASSERT_EQ(plug.mHostEvents.size(), 2u);
  EXPECT_EQ(plug.mHostEvents[1].value, 7.0);

  plug.SetParameterFromGUI1(FixturePlug::kSteps, 0.2, true);
  EXPECT_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 2.0);
}

TEST(IPlugBaseGuiChange, InvalidIndicesChangeNothing) {
  FixturePlug plug;
  plug.EnableEcho(0.0);
  const int invalid[] = {-1, FixturePlug::kNumParams, 39};
  for (int index : invalid) {
    plug.SetParameterFromGUI(index, 0.5);
    plug.SetParameterFromGUI1(index, 0.5, false);
  }
  EXPECT_TRUE(plug.mHostEvents.empty());
  EXPECT_TRUE(plug.mChangeCalls.empty());

  // A message index reaches the change handler without touching the parameter list.
  FakeHostPlug base(4, "1-1", 0);
  base.ApplyParamChange(39);
  base.ApplyParamChange(-3);
  base.PrepareForAudio();
  base.OnActivationChange(true);
  // The base handlers leave nothing to compare; the test passes if the four calls return.
  SUCCEED();
}

TEST(IPlugBaseReport, ReportsTheStoredValueNotTheArgument) {
  FixturePlug plug;
  plug.GetParam(FixturePlug::kSteps)->mCurrent = 5.0;
  plug.ReportParamChange(FixturePlug::kSteps, 0.0);
  ASSERT_EQ(plug.mHostEvents.size(), 1u);
  EXPECT_EQ(plug.mHostEvents[0].value, 5.0);
}

TEST(IPlugBaseEditor, AdoptPreparesPushesNormalizedAndKeeps) {
  FixturePlug plug;
  plug.GetParam(FixturePlug::kGain)->mCurrent = 10.0;
  // Not deleted here, because adoption hands the editor to the plug, which destroys it along with
  // itself.
  auto* editor = new RecordingEditor;

  plug.AdoptGraphics(editor);
  EXPECT_EQ(plug.mAttachedGraphics, editor);
  EXPECT_EQ(editor->drawBitmapCalls, 1);
  EXPECT_EQ(editor->pushesBeforeBitmaps, 0);
  ASSERT_EQ(editor->pushes.size(), static_cast<size_t>(FixturePlug::kNumParams));
  for (int i = 0; i < FixturePlug::kNumParams; ++i) {
    EXPECT_EQ(editor->pushes[static_cast<size_t>(i)].paramIdx, i);
    EXPECT_TRUE(editor->pushes[static_cast<size_t>(i)].isNormalized);
  }
  EXPECT_DOUBLE_EQ(editor->pushes[FixturePlug::kGain].value, 0.75);

  // A second editor is not taken.
  RecordingEditor other;
  // The refused editor stays with its caller, which is why it can live on the stack: a plug that
  // kept it would later destroy it.
  plug.AdoptGraphics(&other);
  EXPECT_EQ(plug.mAttachedGraphics, editor);
  EXPECT_EQ(other.drawBitmapCalls, 0);

  editor->pushes.clear();
  // A refresh sends the plain values, 10.0 for the gain, where adoption sent the normalized 0.75.
  plug.RefreshAllParamControls();
  ASSERT_EQ(editor->pushes.size(), static_cast<size_t>(FixturePlug::kNumParams));
  EXPECT_EQ(editor->pushes[FixturePlug::kGain].value, 10.0);
  EXPECT_FALSE(editor->pushes[FixturePlug::kGain].isNormalized);
  EXPECT_EQ(editor->pushes[FixturePlug::kSteps].value, 3.0);
}

TEST(IPlugBaseEditor, NullEditorAndNoEditorDoNothing) {
  FixturePlug plug;
  plug.AdoptGraphics(nullptr);
  EXPECT_EQ(plug.mAttachedGraphics, nullptr);
  plug.RefreshAllParamControls();
  plug.SetParamFromHost(FixturePlug::kGain, 1.0);
  EXPECT_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, 1.0);
}

TEST(IPlugBaseEditor, HostValueMovesTheControlsAndIsClamped) {
  FixturePlug plug;
  auto* editor = new RecordingEditor;
  plug.AdoptGraphics(editor);
  editor->pushes.clear();
  plug.SetParamFromHost(FixturePlug::kGain, 99.0);
  ASSERT_EQ(editor->pushes.size(), 1u);
  // The control is given the host's 99.0 as it came, while the parameter clamps it to the top of
  // its range, 20.0.
  EXPECT_EQ(editor->pushes[0].value, 99.0);
  EXPECT_FALSE(editor->pushes[0].isNormalized);
  EXPECT_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, 20.0);
}

TEST(IPlugBaseLifecycle, EditorIsDestroyedBeforeTheParameters) {
  // Starts at a value that is no parameter count, so a callback that does not run fails the test.
  int paramsSeen = -1;
  double gainSeen = 0.0;
  {
    FixturePlug plug;
    plug.GetParam(FixturePlug::kGain)->mCurrent = -6.0;
    auto* editor = new RecordingEditor;
    // Runs while the editor is destroyed, at a time when plug is being destroyed too; reading plug
    // here works because the editor goes first and the parameters still exist.
    editor->onDestroy = [&plug, &paramsSeen, &gainSeen] {
      paramsSeen = plug.NParams();
      gainSeen = plug.GetParam(FixturePlug::kGain)->mCurrent;
    };
    plug.AdoptGraphics(editor);
  }
  EXPECT_EQ(paramsSeen, FixturePlug::kNumParams);
  EXPECT_EQ(gainSeen, -6.0);
}

TEST(IPlugBaseMidi, DefaultHandlerPassesToAHostThatSendsNothing) {
  FixturePlug plug;
  MidiShortMessage msg{0, 0x90, 60, 100};
  EXPECT_FALSE(plug.HandleMidiMessage(&msg));
  // The count of 1 shows that the message reached the host side, so the false above is its answer
  // and not an early exit.
  EXPECT_EQ(plug.mEmittedMidi, 1);
}

}  // namespace
