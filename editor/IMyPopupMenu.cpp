/*
 * Maps between a parameter's plain value, a menu index and a normalised value. The truncated plain
 * value tells which item is current; a click or wheel step turns the new item into mNormValue,
 * which must be set before MarkDirty and also picks the frame in Paint. The menu texts are read
 * once, in the constructor.
 */
#include "IMyPopupMenu.h"

#include "IBitmapControl.h"
#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"

IMyPopupMenu::IMyPopupMenu(IPlugBase* plug, int x, int y, int paramIdx, IBitmapInfo* bitmap)
    : IControl(plug, IBitmapControl::FrameArea(x, y, bitmap), paramIdx),
      mBitmap(bitmap ? *bitmap : IBitmapInfo()),
      mBitmapRect(mArea),
      mMenuParamIdx(paramIdx) {
  const IParam* param = paramIdx >= 0 && plug ? plug->GetParam(paramIdx) : nullptr;
  if (!param) return;
  mItemCount = param->DisplayTextCount();
  for (int i = 0; i < mItemCount; ++i)
    mMenu.InsertItemText(param->DisplayTextAt(i, nullptr), -1, 0);
  mMenu.CheckOnly(CurrentItem());
}

IMyPopupMenu::~IMyPopupMenu() = default;

int IMyPopupMenu::CurrentItem() const {
  const IParam* param = mOwner ? mOwner->GetParam(mMenuParamIdx) : nullptr;
  return param ? static_cast<int>(param->mCurrent) : 0;
}

double IMyPopupMenu::ValueForItem(int k) const {
  // A parameter with fewer than two texts has no second value to divide by: its only item is 0.
  if (mItemCount < 2) return 0.0;
  // With five items, item 1 gives 1 / 4 = 0.25 and item 4 gives 1.0; without the cast, integer
  // division would give 0 for every item but the last.
  return static_cast<double>(k) / (mItemCount - 1);
}

void IMyPopupMenu::MouseDown(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  IGraphics* graphics = mOwner ? mOwner->mAttachedGraphics : nullptr;
  if (!graphics) return;
  // The wheel and other changes to the parameter leave the check mark behind, so it is set anew
  // before the menu shows.
  mMenu.CheckOnly(CurrentItem());
  graphics->mMouseIsDown = false;
  IPopupMenu* chosen = graphics->RunPopupMenu(&mMenu, &mArea);
  // The push below counts as an editor click for the plug-in's handler.
  graphics->mMouseIsDown = true;
  IMouseMod mods = graphics->mLastMods;
  mods.left = true;
  graphics->mLastMods = mods;
  if (chosen == &mMenu) {
    const int k = mMenu.mChosenIndex;
    mMenu.CheckOnly(k);
    mNormValue = ValueForItem(k);
  }
  SetRepaintPending();
  MarkDirty(true);
  graphics->mMouseIsDown = false;
}

void IMyPopupMenu::MouseWheel(int x, int y, IMouseMod* mod, int delta) {
  (void)x, (void)y, (void)mod;
  int k = CurrentItem() - delta;
  // The upper bound must come first: with no items it gives -1, which the lower bound then lifts
  // to 0.
  if (k > mItemCount - 1) k = mItemCount - 1;
  if (k < 0) k = 0;
  mNormValue = ValueForItem(k);
  SetRepaintPending();
  MarkDirty(true);
}

bool IMyPopupMenu::Paint(IGraphics* graphics) {
  graphics->CopyBitmapFrame(&mBitmap, &mBitmapRect,
                            IBitmapControl::FrameForValue(mBitmap.frames, mNormValue),
                            &mChannelBlend);
  return true;
}
