#include "CEffectProcessRTAS.h"

#include "AudioEngine.h"

CEffectProcessRTAS::CEffectProcessRTAS() { rtaslib::RecordLifecycle("CEffectProcessRTAS"); }

CEffectProcessRTAS::~CEffectProcessRTAS() { rtaslib::RecordLifecycle("~CEffectProcessRTAS"); }

int CEffectProcessRTAS::GetMaxBlockSize() const {
  int32_t variable = 0;
  if (FicGestalt(FourCC("vqta"), &variable) != kRtasNoErr || variable == 0)
    return kFixedBlockFrames;
  int32_t maximum = FicGetMaximumRTASQuantum();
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

void CEffectProcessRTAS::SetSideChainConnected(bool connected) {
  mSideChainConnected.store(connected, std::memory_order_relaxed);
  if (connected)
    OnSideChainConnected();
  else
    OnSideChainDisconnected();
}
