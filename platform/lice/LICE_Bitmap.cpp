/*
 * Both constructors allocate through resize, which discards the old pixels before checking the new
 * size.
 */
#include "LICE_Bitmap.h"

#include <cstdlib>
#include <cstring>

LICE_MemBitmap::LICE_MemBitmap(int width, int height) : LICE_MemBitmap(width, height, 1) {}

LICE_MemBitmap::LICE_MemBitmap(int width, int height, int spanAlign)
    : mSpanAlign(spanAlign > 0 ? spanAlign : 1) {
  resize(width, height);
}

LICE_MemBitmap::~LICE_MemBitmap() { std::free(mBits); }

bool LICE_MemBitmap::resize(int width, int height) {
  std::free(mBits);
  mBits = nullptr;
  mWidth = mHeight = mRowSpan = 0;
  if (width < 0 || height < 0) return false;
  // Width 13 aligned to 8 gives (13 + 7) / 8 * 8 = 16; long long keeps this and the pixel product
  // from overflowing.
  const long long span = (static_cast<long long>(width) + mSpanAlign - 1) / mSpanAlign * mSpanAlign;
  const long long pixels = span * height;
  if (pixels > kMaxPixels) return false;
  // A zero width or height succeeds with null bits and keeps both dimensions.
  if (pixels > 0) {
    mBits = static_cast<LICE_pixel*>(std::calloc(static_cast<size_t>(pixels), sizeof(LICE_pixel)));
    if (!mBits) return false;
  }
  mWidth = width;
  mHeight = height;
  mRowSpan = static_cast<int>(span);
  return true;
}
