/*
 * Draws text in the control's area with its own copy of the style, bound to no parameter.
 */
#include "ITextControl.h"

#include <cstring>

#include "IGraphics.h"

ITextControl::ITextControl(IPlugBase* plug, IRECT area, const IText* style, const char* text)
    : IControl(plug, area, -1, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f)) {
  if (style) mTextStyle = *style;
  mLabelText.Set(text);
}

ITextControl::~ITextControl() = default;

bool ITextControl::Paint(IGraphics* graphics) {
  if (mLabelText.GetLength() == 0) return true;
  // RenderText takes the rectangle by pointer, so it gets a copy and cannot alter mArea.
  IRECT area = mArea;
  return graphics->RenderText(&mTextStyle, mLabelText.Get(), &area, false);
}

void ITextControl::ReplaceText(const char* text) {
  if (std::strcmp(text ? text : "", mLabelText.Get()) == 0) return;
  mLabelText.Set(text);
  MarkDirty(false);
}
