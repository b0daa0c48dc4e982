#pragma once

#include "IBitmapInfo.h"
#include "IControl.h"

/** Draws the frame of a bitmap strip that its value selects. */
class IBitmapControl : public IControl {
 public:
  /** Unbound; the area is one frame of the bitmap with its top-left corner at (x, y). */
  IBitmapControl(IPlugBase* plug, int x, int y, const IBitmapInfo* bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha);
  /** The same, bound to parameter paramIdx. */
  IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmapInfo* bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha);
  ~IBitmapControl() override;

  bool Paint(IGraphics* graphics) override;

  /** The frame (from 1) that a value selects in a strip of frameCount frames. */
  static int FrameForValue(int frameCount, double value);
  /** One frame of the bitmap at (x, y): the strip's size over its scale, divided along its frame
   * direction. */
  static IRECT FrameArea(int x, int y, const IBitmapInfo* bitmap);

  /** A copy of the record; the pixels belong to the bitmap cache. */
  IBitmapInfo mImage;
};
