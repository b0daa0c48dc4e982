// The render entry: channels from the buffers the library passes, the master bypass, incoming
// MIDI, blocks longer than the block size, a failing block, and the latency query.
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "DirectMidiClient.h"
#include "RtasProcessFixture.h"

namespace {

class RtasRender : public RtasAudioFixture {
 protected:
  RtasStatus Render(int frames = kFrames) {
    float* inputs[] = {main};
    float* outputs[] = {out};
    return process->Render(inputs, side, outputs, frames);
  }
  void SetLatency(int samples) {
    WDL_MutexLock lock(&plug->mPlugMutex);
    plug->SetLatencySamples(samples);
  }
  void SetBypass(bool on) {
    process->HostSetControl(
        1, on ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min());
  }
  std::vector<float> Out(int frames = kFrames) const {
    return std::vector<float>(out, out + frames);
  }
};

TEST_F(RtasRender, BypassRunsThroughTheLatencyDelayAndLeavesTheMidiQueued) {
  DirectMidiClient* client = rtaslib::LastMidiClient();
  ASSERT_NE(client, nullptr);
  client->QueuePacketBuffer({MidiPacket{0, {}, 0x90, 60, 100, {}}});
  SetBypass(true);
  struct Case {
    int latency;
    std::vector<float> expected;
  };
  for (const Case& c : {Case{3, {0, 0, 0, 1, 2}}, Case{0, {1, 2, 3, 4, 5}}}) {
    SetLatency(c.latency);
    ASSERT_EQ(Render(5), kRtasNoErr);
    EXPECT_EQ(Out(5), c.expected) << c.latency;
    int32_t latency = -1;
    EXPECT_EQ(process->GetLatencySamples(&latency), kRtasNoErr);
    EXPECT_EQ(latency, c.latency);
  }
  EXPECT_EQ(plug->mBlocks, 0);
  EXPECT_EQ(client->QueueReads(), 0);
  EXPECT_TRUE(plug->mMidiReceived.empty());

  SetBypass(false);
  Render();
  EXPECT_EQ(plug->mBlocks, 1);
  EXPECT_EQ(process->GetLatencySamples(nullptr), kRtasErrBadArgument);
}

TEST_F(RtasRender, AProcessedBlockGetsTheQueuedMidiInOrderFirst) {
  DirectMidiClient* client = rtaslib::LastMidiClient();
  client->QueuePacketBuffer({MidiPacket{5, {}, 0x90, 60, 100, {}}});
  client->QueuePacketBuffer(
      {MidiPacket{0, {}, 0x80, 60, 0, {}}, MidiPacket{7, {}, 0xB0, 7, 1, {}}});
  plug->mMidiReceived.reserve(8);
  ASSERT_EQ(Render(), kRtasNoErr);
  const std::vector<MidiShortMessage>& got = plug->mMidiReceived;
  ASSERT_EQ(got.size(), 3u);
  struct Expected {
    int offset, status, data1, data2;
  };
  const Expected expected[] = {{5, 0x90, 60, 100}, {0, 0x80, 60, 0}, {7, 0xB0, 7, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].mOffset, expected[i].offset) << i;
    EXPECT_EQ(got[i].mStatus, expected[i].status) << i;
    EXPECT_EQ(got[i].mData1, expected[i].data1) << i;
    EXPECT_EQ(got[i].mData2, expected[i].data2) << i;
  }
  EXPECT_EQ(client->QueueReads(), 1);
  EXPECT_EQ(plug->mBlocks, 1);
  EXPECT_EQ(Out(), std::vector<float>(main, main + kFrames));
}

TEST_F(RtasRender, WithoutAMidiClientTheBlockStillRuns) {
  auto other = std::make_unique<IPlugProcessRTAS>(kChunkId);
  other->SetProcessKind(1);
  other->InitializeEffect(1, 1, 48000);
  float* inputs[] = {main};
  float* outputs[] = {out};
  EXPECT_EQ(other->Render(inputs, side, outputs, kFrames), kRtasNoErr);
  auto* otherPlug = static_cast<RtasTestPlug*>(other->FetchPlug());
  EXPECT_EQ(otherPlug->mBlocks, 1);
  EXPECT_TRUE(otherPlug->mMidiReceived.empty());
}

TEST_F(RtasRender, TheSideInputFollowsTheBuffersTheLibraryPassesForTheBlock) {
  Render();
  EXPECT_EQ(out[3], 4.0f);  // no side chain: its input reads zeros

  process->SetSideChainConnected(true);
  EXPECT_TRUE(process->IsSideChainConnected());
  EXPECT_TRUE(plug->mSideChainConnected);
  Render();
  EXPECT_EQ(out[3], 4.0f + 50.0f);

  // The library clears its flag before the plug-in hears of it: the block in between gets one
  // input buffer, must not take a second and hears no side chain left from the block before.
  process->CEffectProcessRTAS::OnSideChainDisconnected();
  ASSERT_TRUE(plug->mSideChainConnected);
  ASSERT_EQ(Render(), kRtasNoErr);
  EXPECT_EQ(process->RenderInputCount(), 1);
  EXPECT_FALSE(plug->IsInputConnected(1));
  EXPECT_EQ(Out(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));

  process->SetSideChainConnected(false);  // the note arrives: the side input's buffer is cleared
  EXPECT_FALSE(plug->mSideChainConnected);
  Render();
  EXPECT_EQ(out[3], 4.0f);

  // The other order: the library passes the side chain before the plug-in is told; it is used.
  process->CEffectProcessRTAS::OnSideChainConnected();
  ASSERT_FALSE(plug->mSideChainConnected);
  Render();
  EXPECT_TRUE(plug->IsInputConnected(1));
  EXPECT_EQ(out[3], 4.0f + 50.0f);
  EXPECT_EQ(plug->mBlocks, 5);
}

TEST_F(RtasRender, ABlockLongerThanTheHostAnnouncedIsRenderedWhole) {
  rtaslib::Engine().mVariableQuantum = 1;  // variable blocks, no maximum given: 32
  rtaslib::Engine().mMaximumQuantum = 0;
  auto other = std::make_unique<IPlugProcessRTAS>(kChunkId);
  other->InitializeEffect(1, 1, 48000);
  auto* otherPlug = static_cast<RtasTestPlug*>(other->FetchPlug());
  ASSERT_EQ(otherPlug->mMaxBlockSize, 32);

  constexpr int kLong = 100;
  std::vector<float> longMain(kLong), longSide(kLong, 2.0f), longOut(kLong, -1.0f);
  for (int s = 0; s < kLong; ++s) longMain[static_cast<size_t>(s)] = static_cast<float>(s);
  other->SetSideChainConnected(true);
  float* inputs[] = {longMain.data()};
  float* outputs[] = {longOut.data()};
  ASSERT_EQ(other->Render(inputs, longSide.data(), outputs, kLong), kRtasNoErr);
  for (int s = 0; s < kLong; ++s)
    ASSERT_EQ(longOut[static_cast<size_t>(s)], static_cast<float>(s) + 1.0f) << s;
  EXPECT_EQ(otherPlug->mBlocks, 4);  // 32 + 32 + 32 + 4
}

TEST_F(RtasRender, AFailingBlockIsCaughtByTheLibraryAndReleasesTheMutex) {
  plug->mThrowInBlock = true;
  EXPECT_EQ(Render(), kRtasErrRenderFailed);
  EXPECT_EQ(process->RenderFailures(), 1);
  plug->mThrowInBlock = false;
  RtasStatus next = kRtasErrRenderFailed;
  std::thread audio([&] { next = Render(); });  // would wait forever on a mutex left held
  audio.join();
  EXPECT_EQ(next, kRtasNoErr);
  EXPECT_EQ(plug->mBlocks, 1);
}

}  // namespace
