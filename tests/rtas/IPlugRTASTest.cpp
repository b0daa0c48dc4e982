// The RTAS plug-in base: reports and their conversions, host identification, the audio entry
// points with the side chain and the bypass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RtasProcessFixture.h"

namespace {

using RtasPlugBase = RtasProcessFixture;

TEST(RtasPlugBaseDetached, ConstructionAsTheHostNeedsIt) {
  RtasTestPlug plug;
  EXPECT_EQ(plug.mApiIndex, kApiRTAS);
  EXPECT_EQ(plug.mHostParamCount, RtasTestPlug::kHostParams);
  EXPECT_EQ(plug.mMaxBlockSize, 1024);
  EXPECT_FALSE(plug.mSideChainConnected);
  EXPECT_EQ(plug.mHostProcess, nullptr);
  ASSERT_NE(plug.mLatencyDelay, nullptr);
  EXPECT_EQ(plug.mLatencyDelay->mNumInputs, 2);
  EXPECT_EQ(plug.mLatencyDelay->mNumOutputs, 1);
  EXPECT_EQ(plug.mLatencyDelay->mLength, 0);
  EXPECT_TRUE(plug.IsInputConnected(0) && plug.IsInputConnected(1) && plug.IsOutputConnected(0));
  EXPECT_FALSE(plug.EmitMidiMessage(nullptr));
}

TEST(RtasPlugBaseDetached, HostIdBeforeAttachmentIsProToolsVersionTenAndStays) {
  rtaslib::ResetHost();
  RtasTestPlug plug;
  plug.BeginParamChange(0);  // no process: nothing to reach
  plug.ReportParamChange(0, 0.0);
  plug.EndParamChange(0);
  EXPECT_EQ(plug.GetHostId(), kHostIdProTools);
  EXPECT_EQ(plug.mHostVersionWord, 10);
  rtaslib::Engine().mVersionWord = 0x1035;
  EXPECT_EQ(plug.GetHostId(), kHostIdProTools);
  EXPECT_EQ(plug.mHostVersionWord, 10);
  rtaslib::ResetHost();
}

TEST_F(RtasPlugBase, HostIdAfterAttachmentFromTheEngineWord) {
  struct Case {
    int16_t word;
    int version;
  };
  for (Case c : {Case{0x0800, 0x50000}, Case{0x1035, 0xA0350}, Case{0x0101, 0xA010}}) {
    rtaslib::Engine().mVersionWord = c.word;
    IPlugProcessRTAS other(kChunkId);
    EXPECT_EQ(other.QueryHostVersion(), c.version) << c.word;
    EXPECT_EQ(other.FetchPlug()->GetHostId(), kHostIdProTools);
    EXPECT_EQ(other.FetchPlug()->mHostVersionWord, c.version);
  }
  // The library's error in place of the word goes through the same arithmetic and is only stored:
  // -7001 x 16 masked gives 0xE4000 x 10 | 0xA70.
  rtaslib::Engine().mVersionWord = -7001;
  IPlugProcessRTAS failing(kChunkId);
  EXPECT_EQ(failing.FetchPlug()->GetHostId(), kHostIdProTools);
  EXPECT_EQ(failing.FetchPlug()->mHostVersionWord, 0x8E8A70);
}

TEST_F(RtasPlugBase, ReportsTruncateIntegersAndSendNothingWithoutAControlOrANumber) {
  Initialize();
  auto* steps = ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps);
  process->SetControlWriteMode(ControlWriteMode::kHostMessage);  // look at what is sent, no echo
  struct Case {
    double current;
    int32_t sent;
  };
  for (Case c : {Case{2.9, 2}, Case{-3.7, -3}, Case{4.0, 4}}) {
    process->ClearSentEvents();
    plug->GetParam(RtasTestPlug::kSteps)->mCurrent = c.current;
    plug->ReportParamChange(RtasTestPlug::kSteps, 123.0);  // the value argument is ignored
    ASSERT_EQ(process->SentEvents().size(), 1u);
    EXPECT_EQ(steps->FromControlValue(process->SentEvents()[0].mValue), c.sent) << c.current;
  }

  process->ClearSentEvents();
  plug->ReportParamChange(30, 0.0);  // kind 0: no host control
  plug->ReportParamChange(-1, 0.0);
  plug->ReportParamChange(38, 0.0);
  plug->GetParam(RtasTestPlug::kGain)->mCurrent = std::numeric_limits<double>::quiet_NaN();
  plug->ReportParamChange(RtasTestPlug::kGain, 0.0);
  plug->GetParam(RtasTestPlug::kSteps)->mCurrent = std::numeric_limits<double>::quiet_NaN();
  plug->ReportParamChange(RtasTestPlug::kSteps, 0.0);
  EXPECT_TRUE(process->SentEvents().empty());

  plug->GetParam(RtasTestPlug::kSteps)->mCurrent = -1e300;  // far outside int: sent as the limit
  plug->ReportParamChange(RtasTestPlug::kSteps, 0.0);
  ASSERT_EQ(process->SentEvents().size(), 1u);
  EXPECT_EQ(steps->FromControlValue(process->SentEvents()[0].mValue), -5);
}

TEST_F(RtasPlugBase, EnumerationAndBooleanReportsEchoAsWholeNumbers) {
  Initialize();
  plug->GetParam(RtasTestPlug::kMode)->mCurrent = 1.0;
  plug->ReportParamChange(RtasTestPlug::kMode, 0.0);
  EXPECT_EQ(ControlOf<CPluginControl_List>(RtasTestPlug::kMode)->CurrentDiscreteValue(), 1);
  plug->GetParam(RtasTestPlug::kSwitch)->mCurrent = 1.0;
  plug->ReportParamChange(RtasTestPlug::kSwitch, 0.0);
  EXPECT_EQ(plug->GetParam(RtasTestPlug::kSwitch)->mCurrent, 1.0);
  EXPECT_EQ(ControlOf<CPluginControl_List>(RtasTestPlug::kSwitch)->CurrentDiscreteValue(), 1);
}

class RtasPlugAudio : public RtasAudioFixture {
 protected:
  /** One block with one host input; the side-chain buffer follows, taken only while connected. */
  void Block(bool bypassed = false) {
    float* inputs[] = {main, side};
    float* outputs[] = {out};
    plug->ConnectHostChannels(1, 1);
    if (bypassed)
      plug->BypassHostAudio(inputs, outputs, kFrames);
    else
      plug->ProcessHostAudio(inputs, outputs, kFrames);
  }
};

TEST_F(RtasPlugAudio, SideChainInputFollowsTheNotificationsAndReadsZerosWhenRemoved) {
  Block();
  EXPECT_FALSE(plug->IsInputConnected(1));
  EXPECT_EQ(out[3], 4.0f);  // the side-chain input reads zeros

  plug->NoteSideChainState(true);
  Block();
  EXPECT_TRUE(plug->IsInputConnected(1));
  EXPECT_EQ(out[3], 4.0f + 50.0f);
  plug->NoteSideChainState(true);  // no change: the buffers keep what they hold
  EXPECT_EQ(plug->mInputs.Get(1)->mScratch.Get()[0], 100.0);

  plug->NoteSideChainState(false);  // clears what the side chain left in its buffer
  Block();
  EXPECT_FALSE(plug->IsInputConnected(1));
  EXPECT_EQ(out[3], 4.0f);
  EXPECT_EQ(plug->mBlocks, 3);
}

TEST_F(RtasPlugAudio, BypassCopiesWithoutRunningTheBlock) {
  Block(true);
  for (int s = 0; s < kFrames; ++s) EXPECT_EQ(out[s], main[s]);
  EXPECT_EQ(plug->mBlocks, 0);
}

}  // namespace
