/*
 * Lays three buttons out in a row and turns clicks on them into a normalised value. The
 * constructor works out mButtonRects, which MouseDown tests clicks against and Paint draws into.
 * Which button is lit is not stored: Paint derives it from mNormValue each time.
 */
#include "IRadioButtonsControl_3.h"

#include "IGraphics.h"

IRadioButtonsControl_3::IRadioButtonsControl_3(IPlugBase* plug, IRECT area, int paramIdx,
                                               IBitmapInfo* bitmap1, IBitmapInfo* bitmap2,
                                               IBitmapInfo* bitmap3)
    : IControl(plug, area, paramIdx),
      mButtonBitmaps{bitmap1 ? *bitmap1 : IBitmapInfo(), bitmap2 ? *bitmap2 : IBitmapInfo(),
                     bitmap3 ? *bitmap3 : IBitmapInfo()} {
  const IBitmapInfo& first = mButtonBitmaps[0];
  const int w = first.width;
  const int h = first.frames > 0 ? first.height / first.frames : first.height;
  // An area 200 wide with buttons of 40 leaves (200 - 120) / 2 = 40 between them, so they start at
  // 0, 80 and 160 from the left edge.
  const int gap = (area.W() - kButtons * w) / 2;
  if (!mButtonRects.Resize(kButtons)) return;
  IRECT* rects = mButtonRects.Get();
  for (int i = 0; i < kButtons; ++i) {
    const int left = area.left + i * (w + gap);
    rects[i] = IRECT(left, area.top, left + w, area.top + h);
  }
}

IRadioButtonsControl_3::~IRadioButtonsControl_3() = default;

void IRadioButtonsControl_3::MouseDown(int x, int y, IMouseMod* mod) {
  if (mod->alt && mResetValue >= 0.0) {
    mNormValue = mResetValue;
    MarkDirty(true);
    return;
  }
  // Alt without a reset value goes on to the buttons, past the prompt.
  if (!mod->alt && mod->right) {
    PromptValueEntry();
    return;
  }
  const IRECT* rects = mButtonRects.Get();
  for (int i = 0; i < mButtonRects.GetSize(); ++i) {
    if (rects[i].Contains(x, y)) {
      mNormValue = static_cast<double>(i) / (kButtons - 1);
      break;
    }
  }
  MarkDirty(true);
}

bool IRadioButtonsControl_3::Paint(IGraphics* graphics) {
  // The lit button: trunc(2 v + 0.5), kept to the three buttons (compared before converting, so
  // no out-of-range value reaches the cast).
  const double position = (kButtons - 1) * mNormValue + 0.5;
  int selected = 0;
  // A value of 0.2 gives position 0.9 and lights the first button, 0.3 gives 1.1 and the second,
  // 0.75 gives 2.0 and the third.
  if (position >= kButtons - 1) {
    selected = kButtons - 1;
  } else if (position >= 1.0) {
    selected = static_cast<int>(position);
  }
  const IRECT* rects = mButtonRects.Get();
  for (int i = 0; i < mButtonRects.GetSize(); ++i) {
    graphics->CopyBitmapFrame(&mButtonBitmaps[i], &rects[i], i == selected ? 2 : 1, &mChannelBlend);
  }
  return true;
}
