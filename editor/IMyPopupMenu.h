#pragma once

#include "IBitmapInfo.h"
#include "IControl.h"
#include "IPopupMenu.h"
#include "IRECT.h"

class IGraphics;

/**
 * A bitmap frame for the current choice of an enumerated parameter; a click opens a popup menu of
 * the parameter's display texts, the wheel steps through them. Both push the value to the plug-in
 * even when it did not change. [main thread]
 */
class IMyPopupMenu : public IControl {
 public:
  /**
   * The area is one bitmap frame at (x, y). With paramIdx 0 or more the menu holds the parameter's
   * display texts in order, the current one checked; the parameter needs at least two.
   */
  IMyPopupMenu(IPlugBase* plug, int x, int y, int paramIdx, IBitmapInfo* bitmap);
  ~IMyPopupMenu() override;

  /**
   * Any button: runs the menu under the control with the editor's mouse-down flag clear, then
   * pushes the chosen item's value (or the unchanged one) with the flag and the left-button
   * modifier raised, so the plug-in sees an editor click.
   */
  void MouseDown(int x, int y, IMouseMod* mod) override;
  /** A step up (delta 1) selects the previous item; stops at the first and the last. */
  void MouseWheel(int x, int y, IMouseMod* mod, int delta) override;
  bool Paint(IGraphics* graphics) override;

  IBitmapInfo mBitmap;
  IRECT mBitmapRect;
  int mMenuParamIdx;
  int mItemCount = 0;
  IPopupMenu mMenu;

 private:
  /** The integer part of the bound parameter's plain value; 0 without a parameter. */
  int CurrentItem() const;
  /** The normalised value of item k. */
  double ValueForItem(int k) const;
};
