// The audio thread rendering while the host's main thread changes parameters and the side chain.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "RtasProcessFixture.h"

namespace {

using RtasThreads = RtasProcessFixture;

// Calls the plug-in's audio entries directly, without the process's Render. No output sample is
// checked: the test passes when both threads finish, no processed block is lost and the last edit
// stands.
TEST_F(RtasThreads, BlocksRunWhileTheHostSetsValuesAndSwitchesTheSideChain) {
  Initialize();
  constexpr int kFrames = 32;  // the host's fixed block
  constexpr int kBlocks = 2000;
  std::thread audio([&] {
    float main[kFrames];
    float side[kFrames];
    float out[kFrames];
    for (int s = 0; s < kFrames; ++s) {
      main[s] = 1.0f;
      side[s] = 2.0f;
    }
    float* inputs[] = {main, side};
    float* outputs[] = {out};
    for (int b = 0; b < kBlocks; ++b) {
      plug->ConnectHostChannels(1, 1);
      if (b % 7 == 0)
        plug->BypassHostAudio(inputs, outputs, kFrames);
      else
        plug->ProcessHostAudio(inputs, outputs, kFrames);
    }
  });

  auto* gain = ControlOf<CPluginControl_Linear>(RtasTestPlug::kGain);
  for (int i = 0; i < 500; ++i) {
    plug->NoteSideChainState(i % 2 == 0);
    // Parameter controls start at index 2, hence the offset. The gain sweeps -24 to 23 dB in whole
    // steps.
    process->HostSetControl(RtasTestPlug::kGain + 2, gain->ToControlValue(-24.0 + (i % 48)));
    plug->SetParameterFromGUI(RtasTestPlug::kSteps, (i % 11) / 10.0);
  }
  // mBlocks is a plain int written by the audio thread, so it may be read only after the join.
  audio.join();
  // Blocks 0, 7, up to 1995 are bypassed: 2006 / 7 gives 286, which leaves 1714 processed.
  EXPECT_EQ(plug->mBlocks, kBlocks - (kBlocks + 6) / 7);            // every seventh block bypassed
  // The last round has i = 499, and 499 % 11 is 4, hence the 0.4.
  EXPECT_EQ(plug->GetParam(RtasTestPlug::kSteps)->mCurrent, -1.0);  // the last edit: -5 + 10 x 0.4
}

TEST_F(RtasThreads, TheRenderCallbackRunsWhileTheHostSwitchesSideChainBypassAndState) {
  Initialize();
  constexpr int kFrames = 32;
  constexpr int kLatency = 3;
  {
    WDL_MutexLock lock(&plug->mPlugMutex);
    plug->SetLatencySamples(kLatency);
  }
  // The audio thread only counts failures, and the main thread checks the total after the join.
  // Clearing running does not end the loop before 200 blocks are done, however early the main
  // thread finishes.
  std::atomic<bool> running{true};
  std::atomic<int> failures{0};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    float main[kFrames];
    float side[kFrames];
    float out[kFrames];
    for (int s = 0; s < kFrames; ++s) {
      main[s] = 1.0f;
      side[s] = 2.0f;
    }
    float* inputs[] = {main};
    float* outputs[] = {out};
    // One block fills the latency delay, so a bypassed block copies ones too.
    process->Render(inputs, side, outputs, kFrames);
    // The side chain is read only while the library passes it: out is 1 or 1 + 0.5 x 2.
    while (running.load() || blocks.load() < 200) {
      if (process->Render(inputs, side, outputs, kFrames) != kRtasNoErr) ++failures;
      for (int s = 0; s < kFrames; ++s)
        if (out[s] != 1.0f && out[s] != 2.0f) ++failures;
      ++blocks;
    }
  });

  const std::vector<uint8_t> saved = process->HostSaveChunk(kChunkId);
  for (int i = 0; i < 300; ++i) {
    process->SetSideChainConnected(i % 3 != 0);
    // Bypass goes on at rounds 0, 100 and 200 and off at 50, 150 and 250, so the final rounds run
    // unbypassed.
    if (i % 50 == 0)
      process->HostSetControl(1, i % 100 == 0 ? std::numeric_limits<int32_t>::max()
                                              : std::numeric_limits<int32_t>::min());
    // SetStateChunk takes a mutable record, so each round restores from a new copy of the saved
    // bytes.
    std::vector<uint8_t> record = saved;
    process->SetStateChunk(kChunkId, reinterpret_cast<SFicPlugInChunk*>(record.data()));
    int32_t latency = -1;
    process->GetLatencySamples(&latency);
    EXPECT_EQ(latency, kLatency);
  }
  // Must come before the join, because the audio loop runs for as long as this flag is set.
  running = false;
  audio.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
