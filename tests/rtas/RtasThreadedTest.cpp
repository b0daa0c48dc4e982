// The audio thread rendering while the host's main thread changes parameters and the side chain.
#include <gtest/gtest.h>

#include <thread>

#include "RtasProcessFixture.h"

namespace {

using RtasThreads = RtasProcessFixture;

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
    process->HostSetControl(RtasTestPlug::kGain + 2, gain->ToControlValue(-24.0 + (i % 48)));
    plug->SetParameterFromGUI(RtasTestPlug::kSteps, (i % 11) / 10.0);
  }
  audio.join();
  EXPECT_EQ(plug->mBlocks, kBlocks - (kBlocks + 6) / 7);            // every seventh block bypassed
  EXPECT_EQ(plug->GetParam(RtasTestPlug::kSteps)->mCurrent, -1.0);  // the last edit: -5 + 10 x 0.4
}

}  // namespace
