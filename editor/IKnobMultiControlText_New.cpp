/*
 * Paints a knob whose area is exactly one bitmap frame and, while the mouse is over it, lays a
 * filled box with the value text across the frame's bottom edge. MouseOver and MouseOut only
 * switch that box; press, drag and wheel change mNormValue through KnobMotion and push it to the
 * plug-in.
 */
#include "IKnobMultiControlText_New.h"

#include <cstdio>

#include "IBitmapControl.h"
#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"

namespace {

// Radius of the value box's corners when it is drawn opaque.
constexpr int kBoxRadius = 2;

}  // namespace

IKnobMultiControlText_New::IKnobMultiControlText_New(IPlugBase* plug, int x, int y, int paramIdx,
                                                     IBitmapInfo* bitmap, IText* text)
    : IKnobControlExt(plug, IBitmapControl::FrameArea(x, y, bitmap), paramIdx),
      mBitmap(bitmap ? *bitmap : IBitmapInfo()) {
  if (text) mTextStyle = *text;
  const int size = mTextStyle.size;
  // Needs the text style copied first, since its size sets the strip: at size 14 and bottom 100
  // the strip runs from 85 to 100, and the prompt area below it reaches 107.
  mTextRect = IRECT(mArea.left, mArea.bottom - 1 - size, mArea.right, mArea.bottom);
  mBitmapRect = mArea;
  mPromptRect = mTextRect;
  mPromptRect.bottom += size / 2;
}

void IKnobMultiControlText_New::MouseDown(int x, int y, IMouseMod* mod) {
  if (KnobMotion::Press(*this, mod, &mPromptRect)) return;
  // A plain click is a drag that has not moved yet: the unchanged value goes to the plug-in.
  MouseDrag(x, y, 0, 0, mod);
}

void IKnobMultiControlText_New::MouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {
  (void)x, (void)y, (void)dX;
  KnobMotion::Drag(*this, dY, mGearing, mod);
}

void IKnobMultiControlText_New::MouseDoubleClick(int x, int y, IMouseMod* mod) {
  // A double click on the value strip opens the prompt, even while the box is not shown; elsewhere
  // the base class handles it.
  if (mTextRect.Contains(x, y)) {
    PromptValueEntryAt(&mPromptRect);
    return;
  }
  IControl::MouseDoubleClick(x, y, mod);
}

void IKnobMultiControlText_New::MouseWheel(int x, int y, IMouseMod* mod, int delta) {
  (void)x, (void)y;
  IGraphics* graphics = mOwner ? mOwner->mAttachedGraphics : nullptr;
  // A wheel notch comes without a press, so the mouse-down flag is raised around the push for
  // whatever reads it during MarkDirty.
  if (graphics) graphics->mMouseIsDown = true;
  mNormValue += delta * KnobMotion::WheelStep(mod);
  MarkDirty(true);
  if (graphics) graphics->mMouseIsDown = false;
}

void IKnobMultiControlText_New::MouseOver(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  mHovered = true;
  // Redraws without pushing: hovering changes the picture, not the value.
  MarkDirty(false);
}

void IKnobMultiControlText_New::MouseOut() {
  mHovered = false;
  MarkDirty(false);
}

bool IKnobMultiControlText_New::Paint(IGraphics* graphics) {
  graphics->CopyBitmapFrame(&mBitmap, &mBitmapRect,
                            IBitmapControl::FrameForValue(mBitmap.frames, mNormValue),
                            &mChannelBlend);
  if (!mHovered) return true;
  const IParam* param = mOwner ? mOwner->GetParam(mParamIndex) : nullptr;
  if (!param) return true;
  char value[IParam::kFormattedValueSize];
  param->FormatValue(param->mCurrent, false, value, true);
  // Value text, a blank and the unit label always fit; snprintf bounds it all the same.
  char text[IParam::kFormattedValueSize + IParam::kTextSize + 1];
  if (mShowUnitLabel) {
    std::snprintf(text, sizeof text, "%s %s", value, param->GetUnitLabel());
  } else {
    std::snprintf(text, sizeof text, "%s", value);
  }
  // FillRoundedBox draws overlapping shapes, which would show in a translucent colour, so only
  // alpha 255 gets round corners and lower values a single rectangle.
  if (mBoxColor.alpha > 254) {
    graphics->FillRoundedBox(&mBoxColor, &mTextRect, &mChannelBlend, kBoxRadius, true);
  } else {
    graphics->FillBox(&mBoxColor, &mTextRect, &mChannelBlend);
  }
  graphics->RenderText(&mTextStyle, text, &mTextRect, false);
  return true;
}
