#pragma once

#include "IBitmapInfo.h"
#include "IControl.h"
#include "IRECT.h"
#include "WDL_TypedBuf.h"

class IGraphics;

/**
 * Three bitmap buttons in a row bound to one parameter, exactly one lit: button i stands for the
 * normalised value i / 2. Each button bitmap holds two frames, unlit then lit. [main thread]
 */
class IRadioButtonsControl_3 : public IControl {
 public:
  static constexpr int kButtons = 3;

  /**
   * Lays the buttons out across area: the size of one frame of button 1's bitmap, the first at the
   * area's left edge, the third ending at its right edge (up to the gap's rounding).
   */
  IRadioButtonsControl_3(IPlugBase* plug, IRECT area, int paramIdx, IBitmapInfo* bitmap1,
                         IBitmapInfo* bitmap2, IBitmapInfo* bitmap3);
  ~IRadioButtonsControl_3() override;

  /**
   * Alt resets (when a reset value is set); otherwise a secondary click asks for a value prompt;
   * otherwise a click on a button selects it. Anything but the prompt pushes the value, changed
   * or not.
   */
  void MouseDown(int x, int y, IMouseMod* mod) override;
  bool Paint(IGraphics* graphics) override;

  WDL_TypedBuf<IRECT> mButtonRects;
  IBitmapInfo mButtonBitmaps[kButtons];
};
