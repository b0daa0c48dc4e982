#pragma once

#include "IBitmapControl.h"

/** A bitmap control that steps to its next frame on each click, wrapping to the first after the
 * last. */
class ISwitchControl : public IBitmapControl {
 public:
  ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmapInfo* bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha)
      : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod) {}

  void MouseDown(int x, int y, IMouseMod* mod) override;
  /** A double click steps exactly like a click. */
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override { MouseDown(x, y, mod); }
};
