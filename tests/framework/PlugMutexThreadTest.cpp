#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FixturePlug.h"

namespace {

// Audio blocks and editor changes with their host echo meet only under the plug-in mutex.
TEST(PlugMutex, AudioBlocksAndEditorChangesSerialise) {
  FixturePlug plug(2);
  plug.SetUpLikeHostAdapter(64);
  plug.EnableEcho(0.5);

  std::atomic<bool> running{true};
  std::thread audio([&] {
    std::vector<float> in(64, 0.5f), side(64, 0.0f), out(64);
    float* inputs[] = {in.data(), side.data()};
    float* outputs[] = {out.data()};
    for (int block = 0; block < 2000 && running.load(std::memory_order_relaxed); ++block) {
      plug.RenderHostBlock(inputs, outputs, 64, block % 7 == 0);
    }
  });

  IParam* gain = plug.GetParam(FixturePlug::kGain);
  for (int i = 0; i < 200; ++i) plug.SetParameterFromGUI(FixturePlug::kGain, (i % 40) / 40.0);
  running = false;
  audio.join();

  EXPECT_EQ(gain->mCurrent, 19.0);  // the last edit, 0.975 of -20..20, as the host echoed it
  EXPECT_EQ(plug.mChangeCalls.size(), 400u);
}

}  // namespace
