#include "IControl.h"

#include <cstring>

#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"
#include "ITextControl.h"

namespace {

// The value label shows at most this many characters of the value text and of the unit label.
constexpr int kLabelPartChars = 32;

}  // namespace

IControl::IControl(IPlugBase* plug, IRECT area, int paramIdx, IChannelBlend blend)
    : mOwner(plug), mArea(area), mHitArea(area), mParamIndex(paramIdx), mChannelBlend(blend) {
  if (paramIdx >= 0 && plug) {
    if (const IParam* param = plug->GetParam(paramIdx))
      mResetValue = param->ValueToNormalized(param->mInitialValue);
  }
}

IControl::~IControl() = default;

void IControl::MouseDown(int x, int y, IMouseMod* mod) {
  (void)x, (void)y;
  if (mod && mod->right) PromptValueEntry();
}

void IControl::MouseDoubleClick(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  // Written so that a NaN reset value counts as unset too.
  if (!(mResetValue >= 0.0)) return;
  mNormValue = mResetValue;
  MarkDirty(true);
}

void IControl::TakePlugValue(double value) {
  if (!(mResetValue >= 0.0)) {
    mNormValue = value;
    mResetValue = value;
    return;
  }
  if (value == mNormValue) return;
  mNormValue = value;
  MarkDirty(false);
  SetRepaintPending();
}

void IControl::TakeUserValue(double value) {
  if (value == mNormValue) return;
  mNormValue = value;
  MarkDirty(true);
  SetRepaintPending();
}

void IControl::SetResetValue(double value) {
  if (value != mResetValue) mResetValue = value;
}

void IControl::SetArea(IRECT area) {
  mArea = area;
  mHitArea = area;
}

void IControl::SetHidden(bool hidden) {
  mHidden = hidden;
  SetRepaintPending();
  MarkDirty(false);
}

void IControl::SetPaintSuppressed(bool suppressed) {
  mPaintSuppressed = suppressed;
  SetRepaintPending();
  MarkDirty(false);
}

void IControl::SetGrayed(bool grayed) {
  mGrayedOut = grayed;
  mChannelBlend.mWeight = grayed ? 0.25f : 1.0f;
  MarkDirty(false);
}

void IControl::SetDimmed(bool dimmed) {
  mChannelBlend.mWeight = dimmed ? 0.25f : 1.0f;
  MarkDirty(false);
}

void IControl::MarkDirty(bool push) {
  // The level scope is marked from the audio thread while the main thread may read its value, so
  // the clamp writes the value only when it actually changes it.
  const double value = mNormValue;
  const double clamped = value < mMinValue ? mMinValue : (mMaxValue < value ? mMaxValue : value);
  if (clamped != value) mNormValue = clamped;
  mNeedsPaint.store(true, std::memory_order_relaxed);
  if (!push || !mOwner || mParamIndex < 0) return;
  mOwner->SetParameterFromGUI(mParamIndex, mNormValue);
  RefreshLabels();
}

void IControl::RefreshLabels() {
  const IParam* param = mOwner ? mOwner->GetParam(mParamIndex) : nullptr;
  if (!param) return;
  if (mValueLabel) {
    char value[IParam::kFormattedValueSize];
    param->FormatValue(param->mCurrent, false, value, true);
    // Value and unit label are each cut to their share; the whole may exceed 64 characters, so
    // it is built in a growable text.
    WDL_String text;
    text.Set(value, kLabelPartChars);
    text.Append(" ");
    text.Append(param->GetUnitLabel(), kLabelPartChars);
    mValueLabel->ReplaceText(text.Get());
  }
  if (mNameLabel) mNameLabel->ReplaceText(param->NameString());
}

void IControl::MarkPainted() {
  // Only ever sets the mark: the redraw took it before painting, and a mark set since then must
  // stay.
  if (mRepaintPending.exchange(false, std::memory_order_relaxed))
    mNeedsPaint.store(true, std::memory_order_relaxed);
}

void IControl::TakeAuxPlugValue(int auxIdx, double value) {
  if (auxIdx < 0 || auxIdx >= mAuxBindings.GetSize()) return;
  AuxParam& binding = mAuxBindings.Get()[auxIdx];
  if (value == binding.value) return;
  binding.value = value;
  MarkDirty(false);
  SetRepaintPending();
}

int IControl::FindAuxParam(int paramIdx) {
  const AuxParam* bindings = mAuxBindings.Get();
  for (int i = 0; i < mAuxBindings.GetSize(); ++i) {
    if (bindings[i].paramIdx == paramIdx) return i;
  }
  return -1;
}

void IControl::PromptValueEntry() {
  if (mParamIndex < 0 || mPromptDisabled || !mOwner) return;
  IParam* param = mOwner->GetParam(mParamIndex);
  if (!param) return;
  IRECT box = mArea;
  if (param->DisplayTextCount() <= 0) {
    // Centre computed in single precision, then truncated.
    const int cx = static_cast<int>(static_cast<float>(mArea.left + mArea.right) * 0.5f);
    const int cy = static_cast<int>(static_cast<float>(mArea.top + mArea.bottom) * 0.5f);
    box = IRECT(cx - 20, cy - 8, cx + 20, cy + 8);
  }
  if (mOwner->mAttachedGraphics) mOwner->mAttachedGraphics->PromptParamEntry(this, param, &box);
  SetRepaintPending();
}

void IControl::PromptValueEntryAt(const IRECT* rect) {
  if (mParamIndex < 0 || mPromptDisabled || !mOwner) return;
  IParam* param = mOwner->GetParam(mParamIndex);
  if (!param) return;
  IRECT box = rect ? *rect : IRECT();
  if (mOwner->mAttachedGraphics)
    mOwner->mAttachedGraphics->PromptParamEntry(this, param, rect ? &box : nullptr);
  SetRepaintPending();
}
