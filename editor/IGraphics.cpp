/*
 * Keeps the editor's controls, decides which need drawing and passes parameter values between them
 * and the plug-in. On a redraw, CollectDirtyArea gathers the area of the dirty controls and
 * RedrawArea paints what overlaps a rectangle, then presents it. Plug-in values enter through
 * UpdateParamControls without being pushed back, while EditParamViaControls takes the path of a
 * user edit and does push. A separate thread calls the plug-in's tick hook from construction until
 * StopTickThread joins it.
 */
#include "IGraphics.h"

#include <sched.h>
#include <unistd.h>

#include <new>

#include "IBitmapControl.h"
#include "IControl.h"
#include "IParam.h"
#include "IPlugBase.h"

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
    : mFrameRate(fps > 0 ? fps : kDefaultFrameRate),
      mOwner(plug),
      mEditorWidth(width),
      mEditorHeight(height) {
  StartTickThread();
}

IGraphics::~IGraphics() {
  // The thread reads members of this object, so it is joined before anything is freed.
  StopTickThread();
  delete mKeyFallback;
  mKeyFallback = nullptr;
  mControlList.Empty(true);
  DestroyDrawBitmaps();
}

bool IGraphics::ComputeTextBounds(IText* style, const char* text, IRECT* rect) {
  return RenderText(style, text, rect, true);
}

// The size is stored first because CreateDrawBitmaps works from it. Without a plug-in the result
// is false, yet the new size and bitmap stay in place.
bool IGraphics::ResizeEditor(int width, int height, int keepControls) {
  mEditorWidth = width;
  mEditorHeight = height;
  if (keepControls == 0) DeleteControls();
  DestroyDrawBitmaps();
  CreateDrawBitmaps();
  return mOwner && mOwner->RequestEditorResize(width, height, keepControls);
}

void IGraphics::RebuildEditor() {
  DeleteControls();
  DestroyDrawBitmaps();
  CreateDrawBitmaps();
  if (mOwner) mOwner->OnEditorControlsRebuilt();
}

// ---- The control list ----

void IGraphics::DeleteControls() {
  // Nothing may point at a control once it is gone: the capture, the hover and the key focus.
  ForgetMouseCapture();
  mHoverControl = -1;
  mKeyFocus = nullptr;
  mControlList.Empty(true);
}

int IGraphics::AddControl(IControl* control) {
  if (!control) return -1;
  if (!mControlList.Add(control)) {
    delete control;
    return -1;
  }
  return mControlList.GetSize() - 1;
}

// Inserting at index 0 moves existing controls up by one, so an index AddControl returned earlier
// then names the control before the intended one.
void IGraphics::InstallBackdrop(int id, const char* name) {
  const IBitmapInfo bitmap = AcquireBitmap(id, name, 1, false);
  IControl* backdrop =
      new (std::nothrow) IBitmapControl(mOwner, 0, 0, &bitmap, IChannelBlend::kBlendCopy);
  if (backdrop && !mControlList.Insert(0, backdrop)) delete backdrop;
}

void IGraphics::HideParamControls(int paramIdx, bool hide) {
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    if (control->mParamIndex == paramIdx) control->SetHidden(hide);
  }
}

// Takes a plain value of parameter paramIdx into the normalised domain the controls work in;
// false when there is no such parameter.
bool IGraphics::ToNormalized(int paramIdx, bool isNormalized, double& value) const {
  // An already normalised value passes without a check that paramIdx names a parameter.
  if (isNormalized) return true;
  const IParam* param = mOwner ? mOwner->GetParam(paramIdx) : nullptr;
  if (!param) return false;
  value = param->ValueToNormalized(value);
  return true;
}

void IGraphics::UpdateParamControls(int paramIdx, double value, bool isNormalized) {
  if (!ToNormalized(paramIdx, isNormalized, value)) return;
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    if (control->mParamIndex == paramIdx) control->TakePlugValue(value);
    // Only the first matching auxiliary binding of each control is found and updated.
    const int aux = control->FindAuxParam(paramIdx);
    if (aux >= 0) control->TakeAuxPlugValue(aux, value);
  }
}

void IGraphics::SetControlValue(int controlIdx, double normalized) {
  if (IControl* control = mControlList.Get(controlIdx)) control->TakePlugValue(normalized);
}

void IGraphics::MarkAllDirty(bool push) {
  for (int i = 0; i < mControlList.GetSize(); ++i) mControlList.Get(i)->MarkDirty(push);
}

void IGraphics::EditParamViaControls(int paramIdx, double value, bool isNormalized) {
  if (!ToNormalized(paramIdx, isNormalized, value)) return;
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    if (control->mParamIndex == paramIdx) control->TakeUserValue(value);
  }
}

// ---- Redraw cycle ----

void IGraphics::RunPlugTimerHook() {
  if (mOwner) mOwner->OnGuiTimer();
}

bool IGraphics::CollectDirtyArea(IRECT* area) {
  bool found = false;
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    // A skipped control keeps its dirty mark, so it is drawn once it is visible again.
    if (control->mHidden || control->mPaintSuppressed || !control->NeedsPaint()) continue;
    *area = area->Union(control->mArea);
    found = true;
  }
  if (found) {
    mIdleTickCount = 0;
    return true;
  }
  // Idle ticks 1 to 20 raise the count from 0 to 20; the 21st finds 20, runs IdleTick and starts
  // again from 0.
  if (mIdleTickCount < kIdleTicksBeforeIdleCall) {
    ++mIdleTickCount;
  } else {
    ++mIdleTickCount;
    for (int i = 0; i < mControlList.GetSize(); ++i) mControlList.Get(i)->IdleTick();
    mIdleTickCount = 0;
  }
  return false;
}

bool IGraphics::RedrawArea(IRECT* rect) {
  if (mControlList.GetSize() == 0) return true;
  mDrawArea = *rect;
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    // Clean controls are painted too, since repainting one beneath them would otherwise cover
    // them.
    if (control->mHidden || control->mPaintSuppressed || !rect->Overlaps(control->mArea)) continue;
    // The mark is taken before painting: one that the audio or host thread sets while Paint runs
    // survives for the next tick instead of being cleared with the one this paint answers.
    control->mNeedsPaint.exchange(false, std::memory_order_relaxed);
    control->Paint(this);
    control->MarkPainted();
  }
  return PresentToScreen(rect);
}

// ---- Tick thread ----

int IGraphics::TickThreadPriority(int lowest, int highest) {
  if (kTickThreadPriority < lowest) return lowest;
  if (kTickThreadPriority > highest) return highest;
  return kTickThreadPriority;
}

void IGraphics::StartTickThread() {
  // Set before the thread exists, because its loop tests the flag at once and would end on false.
  mTickThread.running.store(true);
  if (pthread_create(&mTickThread.handle, nullptr, &IGraphics::TickThreadMain, this) != 0) {
    // No thread: nothing ticks and nothing is joined.
    mTickThread.running.store(false);
    return;
  }
  int policy = 0;
  sched_param param{};
  // Raising the priority is optional: the policy is kept, and if a call fails the thread runs on
  // at its existing priority.
  if (pthread_getschedparam(mTickThread.handle, &policy, &param) == 0) {
    param.sched_priority =
        TickThreadPriority(sched_get_priority_min(policy), sched_get_priority_max(policy));
    pthread_setschedparam(mTickThread.handle, policy, &param);
  }
}

void* IGraphics::TickThreadMain(void* graphics) {
  IGraphics* self = static_cast<IGraphics*>(graphics);
  // The flag is tested before the sleep, so one more tick can follow after it is cleared; the join
  // waits for that tick.
  while (self->mTickThread.running.load()) {
    usleep(kTickIntervalMicroseconds);
    if (self->mOwner) self->mOwner->OnGraphicsThreadTick();
  }
  return nullptr;
}

void IGraphics::StopTickThread() {
  // The exchange lets just one call join, and none if the thread was never created. The caller
  // must not hold a lock the tick hook waits for, or the join never returns.
  if (mTickThread.running.exchange(false)) pthread_join(mTickThread.handle, nullptr);
}
