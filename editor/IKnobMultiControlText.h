#pragma once

#include "IBitmapInfo.h"
#include "IKnobControl.h"
#include "IRECT.h"
#include "IText.h"

class IGraphics;

/**
 * A knob that draws one frame of a multi-frame bitmap for its value, with the bound parameter's
 * formatted value in a 20-pixel text strip under it. Dragging, the wheel, Alt+click and a double
 * click (reset, `IControl`'s) change the value; a secondary click opens the value prompt over the
 * text strip. Every change goes to the plug-in through `MarkDirty` with push. [main thread]
 */
class IKnobMultiControlText : public IKnobControl {
 public:
  /** Height of the value text strip at the bottom of the area, pixels. */
  static constexpr int kTextStripHeight = 20;

  /** area: taller than one bitmap frame, so that the value text fits below the knob. */
  IKnobMultiControlText(IPlugBase* plug, IRECT area, int paramIdx, IBitmapInfo* bitmap,
                        IText* text);

  void MouseDown(int x, int y, IMouseMod* mod) override;
  void MouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  void MouseWheel(int x, int y, IMouseMod* mod, int delta) override;
  /** The frame, then the value text when it is not empty; the text drawing's result. */
  bool Paint(IGraphics* graphics) override;

  IRECT mTextRect;
  /** One frame at the area's top-left corner. */
  IRECT mBitmapRect;
  IBitmapInfo mBitmap;
};
