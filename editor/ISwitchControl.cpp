#include "ISwitchControl.h"

void ISwitchControl::MouseDown(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  const int frames = mImage.frames;
  mNormValue += frames >= 2 ? 1.0 / (frames - 1) : 1.0;
  // 1.001, not 1.0: the sum of the steps may land a hair above 1 on the last frame.
  if (mNormValue > 1.001) mNormValue = 0.0;
  MarkDirty(true);
}
