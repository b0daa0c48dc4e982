#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IParam.h"
#include "Malvoren.h"

namespace {

bool IsUsableRate(double hz) { return std::isfinite(hz) && hz > 0.0; }

}  // namespace

double Malvoren::LatencyRate() const { return IsUsableRate(mRateHz) ? mRateHz : mDspSampleRate; }

void Malvoren::PrepareForAudio() {
  WDL_MutexLock lock(&mPlugMutex);
  // A rate that is no positive number would leave the scope and automation counts at 0; the DSP
  // keeps the rate it has (a block-size change still rebuilds for it).
  const double rate = IsUsableRate(mRateHz) ? mRateHz : mDspSampleRate;
  if (mDspSampleRate != rate || mDspBlockSize != mMaxBlockSize) {
    mDspBlockSize = mMaxBlockSize;
    mDspSampleRate = rate;
    RebuildDsp();
  }
}

void Malvoren::RebuildDsp() {
  WDL_MutexLock lock(&mPlugMutex);
  const double fs = mDspSampleRate;
  const double rate = LatencyRate();  // equal to fs whenever the base's rate is usable

  DesignHighPassSections();
  DesignLowPassSections();
  // The lines always hold the longest pre-delay at the DSP rate.
  SizeDelayLines();
  InitMetersAndSmoothing(fs);
  ClearRideState();

  // Both counts stay at least 1: the audio block takes the counters modulo them.
  mScopeSamples = std::max(1, static_cast<int>(mScopeInterval * 0.001 * rate));
  mScopeCounter = 0;
  mAutomationSamples = std::max(1, static_cast<int>(mAutomationInterval * 0.001 * rate));
  mAutomationCounter = 0;
  mWantedLatency = LookAheadSamples(mPreDelay, rate);
  ReserveLatencyDelay();
  // The host rebuilds when it initialises the effect, not while it plays through it; at an
  // unchanged rate the lines keep what they held before.
  mLookAheadStale = true;
}

void Malvoren::ClearRideState() {
  mSmoothedGain = 0.0;
  mMainMeter.ClearState();
  mOutputMeter.ClearState();
  mSideMeter.ClearState();
  mDelayedMeter.ClearState();
}

void Malvoren::OnActivationChange(bool active) {
  WDL_MutexLock lock(&mPlugMutex);
  // The host stops or starts passing audio: what the look-ahead holds is from before.
  mLookAheadStale = true;
  if (GetHostId() == kHostIdWaveLab && active && mSync == 1) {
    ClearRideState();
    ClearScopeHistory();
  }
}

void Malvoren::OnHostIdle() { MarkScopeDirty(); }

void Malvoren::OnGuiTimer() {
  if (!mAutomationTick.load(std::memory_order_relaxed) ||
      mAutomation.load(std::memory_order_relaxed) == kAutomationOff) {
    return;
  }
  mAutomationTick.store(false, std::memory_order_relaxed);
  // May be one block old: the audio thread publishes it without waiting for this thread.
  const double gain = mCurrentGain.load(std::memory_order_relaxed);

  // The hidden control takes the gain unlimited; the parameter (what the host gets) is limited.
  if (mAttachedGraphics) mAttachedGraphics->SetControlValue(mGainDisplayControl, (gain + 24) / 48);
  IParam* param = GetParam(kCurrentGain);
  if (!param) return;
  param->mCurrent = gain < param->mLowest ? param->mLowest : std::min(param->mHighest, gain);
  // The host's echo re-enters the handler under the plug-in mutex.
  ReportParamChange(kCurrentGain, gain);
}

void Malvoren::ReportLatencyNow(int latencySamples) {
  for (int host :
       {kHostIdStudioOne, kHostIdFLStudio, kHostIdWaveform, kHostIdSadie, kHostIdLogic}) {
    if (GetHostId() == host && mLatencySamples != latencySamples) SetLatencySamples(latencySamples);
  }
}
