#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IParam.h"
#include "Malvoren.h"

double Malvoren::ParamValue(int index) const {
  const IParam* param = GetParam(index);
  return param ? param->mCurrent : 0.0;
}

namespace {

// The width of one step of the 32-bit grid a host control spreads the parameter's range over.
// A value that went to the host comes back as the nearest point of that grid.
double HostControlStep(const IParam& param) {
  return (param.mHighest - param.mLowest) / 4294967295.0;
}

}  // namespace

void Malvoren::PushBoundThroughControls(int index, double bounded) {
  IParam* param = GetParam(index);
  if (!param || !mAttachedGraphics || mBoundPushRunning.test(static_cast<size_t>(index))) return;
  // The host's echo of a pushed value lands on its grid, a hair beyond the bound; when the host
  // holds its writes until idle that echo arrives after the push has returned. Taking it for out
  // of order would push again at every idle, for ever.
  if (std::fabs(param->mCurrent - bounded) <= HostControlStep(*param)) return;
  mBoundPushRunning.set(static_cast<size_t>(index));
  // The controls first show the value being corrected: one that still shows the bound from an
  // earlier push (a restore does not move the controls) would otherwise take the push for no
  // change and pass nothing on, leaving the pair out of order.
  mAttachedGraphics->UpdateParamControls(index, param->mCurrent, false);
  // A control that takes the value reports it to the host and re-enters the handler inside
  // this call; the host's echo may come back quantised, which must not start another push.
  mAttachedGraphics->EditParamViaControls(index, param->ValueToNormalized(bounded), true);
  mBoundPushRunning.reset(static_cast<size_t>(index));
}

void Malvoren::ApplyParamChange(int index) {
  WDL_MutexLock lock(&mPlugMutex);
  const double v = ParamValue(index);

  switch (index) {
    case kCurrentGain:
      // Outside read mode the ride loop owns the published gain.
      if (static_cast<int>(ParamValue(kAutomation)) == kAutomationRead) {
        mCurrentGain.store(v, std::memory_order_relaxed);
      }
      break;
    case kFiltermode:
      mFilterMode = static_cast<int>(v);
      ClearRideState();
      break;
    case kLowCut:
      PushBoundThroughControls(kLowCut, std::min(v, ParamValue(kHighCut)));
      mLowCut = ParamValue(kLowCut);
      DesignHighPassSections();
      break;
    case kHighCut:
      PushBoundThroughControls(kHighCut, std::max(v, ParamValue(kLowCut)));
      mHighCut = ParamValue(kHighCut);
      DesignLowPassSections();
      break;
    case kInputmode:
      mMode = static_cast<int>(v);
      ClearRideState();
      break;
    case kTargetLevel:
      mTargetLevel = v;
      break;
    case kSensitivityMode: {
      // Whole milliseconds only: a fraction neither changes the smoothing nor resets the ride.
      const double sensitivity = static_cast<double>(static_cast<int>(v));
      if (sensitivity != mSensitivity) {
        mSensitivity = sensitivity;
        // The four detector and output meters integrate over the smoothing time.
        mMeterTime = sensitivity;
        InitMetersAndSmoothing(mDspSampleRate);
        ClearRideState();
      }
      break;
    }
    case kPreDelay:
      if (v != mPreDelay) {
        mPreDelay = v;
        SetDelayLengths();
        ClearRideState();
        // The latency follows in the tail, as after every change.
      }
      break;
    case kNoiseLevel:
      mNoiseLevel = v;
      break;
    case kRangeMin:
      PushBoundThroughControls(kRangeMin, std::min(v, ParamValue(kRangeMax)));
      mRangeMin = ParamValue(kRangeMin);
      break;
    case kRangeMax:
      PushBoundThroughControls(kRangeMax, std::max(v, ParamValue(kRangeMin)));
      mRangeMax = ParamValue(kRangeMax);
      break;
    case kIdleGain:
      mIdleGain = v;
      break;
    case kVolume:
      mVolume = v;
      break;
    case kAB:
      mAB = static_cast<int>(v);
      break;
    case kAutomation: {
      // Reason keeps the mirror: its hosts get no gesture and no automation mode change.
      if (GetHostId() == kHostIdReason) break;
      const int mode = static_cast<int>(v);
      if (mode == kAutomationRead) {
        EndParamChange(kCurrentGain);
        mAutomation.store(kAutomationRead, std::memory_order_relaxed);
      } else if (mode == kAutomationWrite) {
        // Writing holds a gesture on CurrentGain open until off or read ends it.
        BeginParamChange(kCurrentGain);
        mAutomation.store(kAutomationWrite, std::memory_order_relaxed);
      } else if (mode == kAutomationOff) {
        EndParamChange(kCurrentGain);
        mAutomation.store(kAutomationOff, std::memory_order_relaxed);
      }
      break;
    }
    case kSync:
      mSync = static_cast<int>(v);
      break;
    case kXScale:
    case kXOffset:
    case kYScale:
    case kYOffset:
    case kInputOnOff:
    case kOutputOnOff:
    case kGainOnOff:
    case kRideOnOff:
    case kPauseOnOff:
    case kScreenOn:
      ApplyScopeView(index, v);
      break;
    case kScopeReset:
      // Only a click on its switch clears the history, not the host or a state restore; the
      // value itself does not matter, since the switch toggles.
      if (mAttachedGraphics && mAttachedGraphics->mMouseIsDown) ClearScopeHistory();
      break;
    case kGainHold:
      mGainHold = static_cast<int>(v);
      break;
    case kNoiseDetection:
      mNoiseDetection = static_cast<int>(v);
      break;
    case kNoiseDetectionTiming:
      mNoiseDetectionTiming = v;
      mNoiseMeter.Init(v / 1000, mDspSampleRate, mNoiseMeterType);
      break;
    case kMsgPresetDump:
      if (mAttachedGraphics && mAttachedGraphics->mMouseIsDown &&
          mAttachedGraphics->mLastMods.load().shift) {
        DumpPresetSource(mAttachedGraphics);
      }
      break;
    default:
      // The declared but unconfigured parameters, and any other index, change nothing.
      break;
  }

  mWantedLatency = LookAheadSamples(mPreDelay, LatencyRate());
  ReportLatencyNow(mWantedLatency);
}
