// The drawing operations of IGraphics. Until the drawing layer over LICE lands they draw nothing:
// there is no drawing bitmap, bitmaps load to empty records, and every call reports success so the
// controls' painting runs through unchanged.

#include "IGraphics.h"

void IGraphics::CreateDrawBitmaps() {}

void IGraphics::DestroyDrawBitmaps() { mCanvas = nullptr; }

IBitmapInfo IGraphics::AcquireBitmap(int id, const char* name, int frames, bool framesHorizontal) {
  (void)name;
  IBitmapInfo bitmap;
  bitmap.frames = frames;
  bitmap.framesHorizontal = framesHorizontal;
  bitmap.id = id;
  bitmap.scaleX = mDrawScale.x;
  bitmap.scaleY = mDrawScale.y;
  return bitmap;
}

bool IGraphics::CopyBitmapPart(const IBitmapInfo* bitmap, const IRECT* dest, int srcX, int srcY,
                               const IChannelBlend* blend) {
  (void)bitmap, (void)dest, (void)srcX, (void)srcY, (void)blend;
  return true;
}

bool IGraphics::CopyBitmapFrame(const IBitmapInfo* bitmap, const IRECT* dest, int frame,
                                const IChannelBlend* blend) {
  (void)bitmap, (void)dest, (void)frame, (void)blend;
  return true;
}

bool IGraphics::StrokeLine(const IColor* color, float x1, float y1, float x2, float y2,
                           const IChannelBlend* blend, bool antialias) {
  (void)color, (void)x1, (void)y1, (void)x2, (void)y2, (void)blend, (void)antialias;
  return true;
}

bool IGraphics::FillBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend) {
  (void)color, (void)rect, (void)blend;
  return true;
}

bool IGraphics::FillRoundedBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                               int radius, bool antialias) {
  (void)color, (void)rect, (void)blend, (void)radius, (void)antialias;
  return true;
}

bool IGraphics::RenderText(IText* style, const char* text, IRECT* rect, bool measure) {
  (void)style, (void)text, (void)rect, (void)measure;
  return true;
}

LICE_CachedFont* IGraphics::FindOrCreateFont(IText* style) {
  (void)style;
  return nullptr;
}
