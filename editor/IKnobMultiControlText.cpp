/*
 * Paints a knob as one bitmap frame with its parameter's value text below, and turns drags and
 * wheel notches into value changes. Press, drag and wheel all alter mNormValue through KnobMotion
 * and push it with MarkDirty; the frame is picked from that value, while the text is formatted
 * from the parameter's own mCurrent.
 */
#include "IKnobMultiControlText.h"

#include "IBitmapControl.h"
#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"

IKnobMultiControlText::IKnobMultiControlText(IPlugBase* plug, IRECT area, int paramIdx,
                                             IBitmapInfo* bitmap, IText* text)
    : IKnobControl(plug, area, paramIdx),
      mTextRect(area.left, area.bottom - kTextStripHeight, area.right, area.bottom),
      mBitmapRect(IBitmapControl::FrameArea(area.left, area.top, bitmap)),
      mBitmap(bitmap ? *bitmap : IBitmapInfo()) {
  if (text) mTextStyle = *text;
}

void IKnobMultiControlText::MouseDown(int x, int y, IMouseMod* mod) {
  if (KnobMotion::Press(*this, mod, &mTextRect)) return;
  // A plain click is a drag that has not moved yet: the unchanged value goes to the plug-in.
  MouseDrag(x, y, 0, 0, mod);
}

void IKnobMultiControlText::MouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {
  (void)x, (void)y, (void)dX;
  // The drag is scaled by the whole area's height, text strip included: 16 pixels up on an
  // 80-pixel area at gearing 4 add 0.05.
  KnobMotion::Drag(*this, dY, mGearing, mod);
}

void IKnobMultiControlText::MouseWheel(int x, int y, IMouseMod* mod, int delta) {
  (void)x, (void)y;
  mNormValue += delta * KnobMotion::WheelStep(mod);
  MarkDirty(true);
}

bool IKnobMultiControlText::Paint(IGraphics* graphics) {
  graphics->CopyBitmapFrame(&mBitmap, &mBitmapRect,
                            IBitmapControl::FrameForValue(mBitmap.frames, mNormValue),
                            &mChannelBlend);
  const IParam* param = mOwner ? mOwner->GetParam(mParamIndex) : nullptr;
  // Without a plug-in or a bound parameter the knob still shows its frame, just no text.
  if (!param) return true;
  char value[IParam::kFormattedValueSize];
  param->FormatValue(param->mCurrent, false, value, true);
  if (value[0] == '\0') return true;
  return graphics->RenderText(&mTextStyle, value, &mTextRect, false);
}
