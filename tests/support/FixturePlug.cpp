/*
 * Converts the dB gain to a linear factor on parameter changes and scales input 0 by it per block,
 * logging both kinds of call.
 */
#include "FixturePlug.h"

#include <cmath>

FixturePlug::FixturePlug(int latencySamples, int nPresets)
    : FakeHostPlug(kNumParams, "2-1", nPresets, latencySamples) {
  GetParam(kGain)->ConfigureDouble("Gain", 0.0, -20.0, 20.0, 0.1, "dB");
  IParam* mode = GetParam(kMode);
  mode->ConfigureEnum("Mode", 0, 3);
  mode->AddDisplayText(0, "Internal");
  mode->AddDisplayText(1, "SideChain1");
  mode->AddDisplayText(2, "SideChain2");
  GetParam(kSteps)->ConfigureInt("Steps", 3, 0, 10);
}

void FixturePlug::ApplyParamChange(int index) {
  WDL_MutexLock lock(&mPlugMutex);
  const IParam* param = GetParam(index);
  mChangeCalls.push_back({index, param ? param->mCurrent : 0.0, mEchoDepth});
  // 20 dB gives a factor of 10, -20 dB gives 0.1.
  if (index == kGain) mGainFactor = std::pow(10.0, param->mCurrent / 20.0);
}

void FixturePlug::HandleAudioBlock(double** inputs, double** outputs, int frames) {
  // Only the first 64 sizes are stored; later blocks still count, so mBlockCount can exceed the
  // array's size.
  if (mBlockCount < static_cast<int>(mBlockFrames.size()))
    mBlockFrames[static_cast<size_t>(mBlockCount)] = frames;
  ++mBlockCount;
  for (int s = 0; s < frames; ++s) outputs[0][s] = inputs[0][s] * mGainFactor;
}
