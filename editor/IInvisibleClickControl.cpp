/*
 * Turns a press in an area that paints nothing into one parameter-change call on the plug-in,
 * carrying the fixed message number.
 */
#include "IInvisibleClickControl.h"

#include "IPlugBase.h"

// Parameter index -1 keeps the mouse dispatch from sending begin and end notifications around the
// click.
IInvisibleClickControl::IInvisibleClickControl(IPlugBase* plug, IRECT area, int message)
    : IControl(plug, area, -1), mMessage(message) {}

void IInvisibleClickControl::MouseDown(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  if (mMessage >= 0 && mOwner) mOwner->ApplyParamChange(mMessage);
}

void IInvisibleClickControl::MouseDoubleClick(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
}

bool IInvisibleClickControl::Paint(IGraphics* graphics) {
  (void)graphics;
  return true;
}
