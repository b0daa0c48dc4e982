/*
 * Shows a value as one picture out of a strip. The constructors size the control's area to a
 * single frame through FrameArea, and Paint turns the current normalised value into a frame number
 * for the graphics to copy into that area.
 */
#include "IBitmapControl.h"

#include "IGraphics.h"

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, const IBitmapInfo* bitmap,
                               int blendMethod)
    : IBitmapControl(plug, x, y, -1, bitmap, blendMethod) {}

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx,
                               const IBitmapInfo* bitmap, int blendMethod)
    : IControl(plug, FrameArea(x, y, bitmap), paramIdx, IChannelBlend(blendMethod, 1.0f)),
      mImage(bitmap ? *bitmap : IBitmapInfo()) {}

IBitmapControl::~IBitmapControl() = default;

// Scales first, then divides, truncating both times: 128 by 1280 at scale 2 with 10 stacked frames
// gives 64 by 64. A null bitmap gives an empty area.
IRECT IBitmapControl::FrameArea(int x, int y, const IBitmapInfo* bitmap) {
  if (!bitmap) return IRECT(x, y, x, y);
  int w = static_cast<int>(bitmap->width / bitmap->scaleX);
  int h = static_cast<int>(bitmap->height / bitmap->scaleY);
  if (bitmap->frames > 0) {
    if (bitmap->framesHorizontal) {
      w /= bitmap->frames;
    } else {
      h /= bitmap->frames;
    }
  }
  return IRECT(x, y, x + w, y + h);
}

// Rounds to the nearest frame: with 5 frames, 0.5 gives position 2.5 and so frame 3.
int IBitmapControl::FrameForValue(int frameCount, double value) {
  if (frameCount < 2) return 1;
  // Compared before converting, so a value out of range (or NaN) never reaches the int cast.
  const double position = (frameCount - 1) * value + 0.5;
  if (!(position >= 1.0)) return 1;
  if (position >= frameCount) return frameCount;
  return static_cast<int>(position) + 1;
}

bool IBitmapControl::Paint(IGraphics* graphics) {
  graphics->CopyBitmapFrame(&mImage, &mArea, FrameForValue(mImage.frames, mNormValue),
                            &mChannelBlend);
  return true;
}
