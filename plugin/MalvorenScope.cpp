// The plug-in's side of the level scope: history points, reference levels, view settings and
// dirty marks. The scope control belongs to the editor and is reached twice: its data through
// `mScope`, its dirty mark through the control-list entry `mScopeControl`. Without a scope (no
// editor, or before the layout adds it) every step here does nothing.
//
// All writes run under the plug-in mutex (the audio block and the handler); the scope's painter
// reads its atomics on the main thread without it.

#include "IControl.h"
#include "IGraphics.h"
#include "ILoudnessScope.h"
#include "Malvoren.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void Malvoren::PushScopePoint() {
  if (!mScope || mScope->mPaused.load(kRelaxed) != 0) return;
  // The light-red curve shows the output level, the light-blue one the delayed detector level.
  mScope->PushPoint(mOutputLevel, mInputLevel, mCurrentGain.load(kRelaxed),
                    static_cast<double>(mRideActive));
}

void Malvoren::ClearScopeHistory() {
  if (mScope) mScope->ClearHistory();
}

void Malvoren::CopyScopeReferences() {
  if (mScope)
    mScope->SetReferences(mTargetLevel, mNoiseLevel, mRangeMin, mRangeMax, mIdleGain, mMode);
}

void Malvoren::ApplyScopeView(int index, double value) {
  if (!mScope) return;
  switch (index) {
    case kXScale:
      mScope->SetTimeZoom(value);
      break;
    case kXOffset:
      mScope->SetTimeOffset(value);
      break;
    case kYScale:
      mScope->SetDbZoom(value);
      break;
    case kYOffset:
      mScope->SetDbOffset(value);
      break;
    case kInputOnOff:
      mScope->mShowInput.store(static_cast<int>(value), kRelaxed);
      break;
    case kOutputOnOff:
      mScope->mShowOutput.store(static_cast<int>(value), kRelaxed);
      break;
    case kGainOnOff:
      mScope->mShowGain.store(static_cast<int>(value), kRelaxed);
      break;
    case kRideOnOff:
      mScope->mShowRide.store(static_cast<int>(value), kRelaxed);
      break;
    case kPauseOnOff:
      mScope->mPaused.store(static_cast<int>(value), kRelaxed);
      break;
    case kScreenOn:
      mScope->mScreenOn.store(static_cast<int>(value), kRelaxed);
      break;
    default:
      break;
  }
}

void Malvoren::MarkScopeDirty() {
  // The control's paint flag is atomic: the audio thread may mark it while the editor draws.
  if (!mAttachedGraphics) return;
  if (IControl* scope = mAttachedGraphics->mControlList.Get(mScopeControl)) scope->MarkDirty(true);
}
