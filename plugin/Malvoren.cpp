#include "Malvoren.h"

#include <algorithm>

#include "IGraphics.h"
#include "PlugInstanceFactory.h"
#include "RtasTypes.h"

namespace {

constexpr int32_t kVersionWord = 0x10012;  // 1.0.18
constexpr int kNumPresets = 2;
constexpr int kConstructionLatency = 0;
constexpr int kSideChainInputs = 1;

}  // namespace

WDL_Mutex& PlugConstructionMutex() {
  // A function-local static: the language makes its one-time creation thread-safe.
  static WDL_Mutex mutex;
  return mutex;
}

IPlugRTAS* CreatePlugInstance() {
  WDL_MutexLock lock(&PlugConstructionMutex());
  // If construction throws, new frees the memory and the lock is released on the way out.
  return new Malvoren();
}

Malvoren::Malvoren()
    : IPlugRTAS(kHostParamCount, kNumParams, "2-1", kNumPresets, "Malvoren", "", "Quorvanics",
                kVersionWord, static_cast<int32_t>(FourCC("QRM7")),
                static_cast<int32_t>(FourCC("QRVN")), kConstructionLatency, true, false, false,
                kSideChainInputs),
      // The IPlugRTAS base is complete here, so its rate (44100 Hz until the host sets one) is
      // what the filters, meters, smoothing and the six 3000 ms delay lines are built for.
      RideProcessor(mRateHz) {
  mDspBlockSize = mMaxBlockSize;
  mScopeSamples = std::max(1, static_cast<int>(0.1 * mDspSampleRate));
  mAutomationSamples = std::max(1, static_cast<int>(0.01 * mDspSampleRate));
  mWantedLatency = LookAheadSamples(mPreDelay, mRateHz);
  ReserveLatencyDelay();

  IGraphics* graphics = MakeEditor();
  AdoptGraphics(graphics);
  AttachEditorLayout(graphics);

  mmax_presets = 1;
  MakeMalvorenDefaultPreset(this);
  mmax_presets = mmax_presets + 1;
  MakeMalvorenResetPreset(this);

  RefreshAllParamControls();
}

Malvoren::~Malvoren() {
  // The tick thread calls a hook of this object; it must stop before any part of it goes. The
  // delay buffers are freed with the ride DSP base (the last line first), then the IPlugRTAS
  // base deletes the editor with its controls, the parameters and the presets.
  if (mAttachedGraphics) mAttachedGraphics->StopTickThread();
}

void Malvoren::ReserveLatencyDelay() {
  if (!mLatencyDelay) return;
  const int longest = LookAheadSamples(mMaxPreDelay, LatencyRate());
  // The ring's storage keeps its capacity when it shrinks again, so the hand-over of any
  // latency up to the longest pre-delay (on the audio thread) only clears it.
  mLatencyDelay->Reset(longest);
  mLatencyDelay->Reset(mLatencySamples);
}
