/*
 * Adapts the host's render call to the process's block callback, gathering inputs and turning
 * exceptions into a status. The side-chain setter goes through overridable notifications, whose
 * base versions change the flag that rendering reads.
 */
#include "CEffectProcessRTAS.h"

#include <algorithm>
#include <array>

#include "AudioEngine.h"

CEffectProcessRTAS::CEffectProcessRTAS() { rtaslib::RecordLifecycle("CEffectProcessRTAS"); }

CEffectProcessRTAS::~CEffectProcessRTAS() { rtaslib::RecordLifecycle("~CEffectProcessRTAS"); }

int CEffectProcessRTAS::GetMaxBlockSize() const {
  int32_t variable = 0;
  if (FicGestalt(FourCC("vqta"), &variable) != kRtasNoErr || variable == 0)
    return kFixedBlockFrames;
  int32_t maximum = FicGetMaximumRTASQuantum();
  // Variable blocks with a maximum of 1024 give 1024; a maximum of 0 gives 32.
  return maximum > 0 ? maximum : kFixedBlockFrames;
}

void CEffectProcessRTAS::RenderBlock(float** inputs, float** outputs, int frames) {
  (void)inputs;
  (void)outputs;
  (void)frames;
}

RtasStatus CEffectProcessRTAS::GetLatencySamples(int32_t* out) {
  if (!out) return kRtasErrBadArgument;
  *out = 0;
  return kRtasNoErr;
}

RtasStatus CEffectProcessRTAS::Render(float* const* mainInputs, float* sideChain, float** outputs,
                                      int frames) {
  // Null past the buffers passed: a callback that reads more than it was given fails loudly.
  std::array<float*, kMaxRenderInputs + 1> inputs{};
  int count = std::clamp(GetNumInputs(), 0, kMaxRenderInputs);
  for (int i = 0; i < count; ++i) inputs[static_cast<size_t>(i)] = mainInputs[i];
  if (IsSideChainConnected()) inputs[static_cast<size_t>(count++)] = sideChain;
  // Stored before the callback, which reads it.
  mRenderInputCount = count;
  try {
    RenderBlock(inputs.data(), outputs, frames);
  } catch (...) {
    ++mRenderFailures;
    return kRtasErrRenderFailed;
  }
  return kRtasNoErr;
}

void CEffectProcessRTAS::SetSideChainConnected(bool connected) {
  if (connected)
    OnSideChainConnected();
  else
    OnSideChainDisconnected();
}
