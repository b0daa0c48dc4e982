// The drawing operations of IGraphics: everything a control paints goes through these into the
// drawing bitmap `mCanvas` through LICE, and bitmaps and fonts come from the process-wide caches.
// All of it runs on the main thread (the plug-in's construction and the editor's redraw), but
// for the decoding PreloadBitmaps hands to threads of its own and waits for.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "BitmapCache.h"
#include "FontCache.h"
#include "IGraphics.h"
#include "lice.h"

namespace {

/** alpha | red << 8 | green << 16 | blue << 24, each component's low 8 bits. */
LICE_pixel PackColor(const IColor* color) {
  return LICE_RGBA(color->red, color->green, color->blue, color->alpha);
}

int BlendMode(const IChannelBlend* blend) {
  if (!blend) return kLiceModeCopy | kLiceUseAlpha;
  switch (blend->mMethod) {
    case IChannelBlend::kBlendCopy:
      return kLiceModeCopy;
    case IChannelBlend::kBlendAdditive:
      return kLiceModeAdd | kLiceUseAlpha;
    case IChannelBlend::kBlendDodge:
      return kLiceModeDodge | kLiceUseAlpha;
    default:
      return kLiceModeCopy | kLiceUseAlpha;
  }
}

float BlendOpacity(const IChannelBlend* blend) { return blend ? blend->mWeight : 1.0f; }

/**
 * A coordinate truncated toward zero. Values beyond any bitmap (and NaN, as 0) are first brought
 * into a range that converts without overflow; what lands there is off the bitmap either way.
 */
int TruncateCoordinate(float value) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  if (!(value == value)) return 0;
  if (value > kLimit) return static_cast<int>(kLimit);
  if (value < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(value);
}

/** The style's face as a terminated string, whatever the field holds. */
void CopyFace(const IText* style, char (&face)[IText::kFaceSize + 1]) {
  std::memcpy(face, style->face, IText::kFaceSize);
  face[IText::kFaceSize] = '\0';
}

}  // namespace

void IGraphics::CreateDrawBitmaps() {
  mCanvas = new (std::nothrow) LICE_SysBitmap(mEditorWidth, mEditorHeight);
}

void IGraphics::DestroyDrawBitmaps() {
  delete mCanvas;
  mCanvas = nullptr;
}

IBitmapInfo IGraphics::AcquireBitmap(int id, const char* name, int frames, bool framesHorizontal) {
  BitmapCache& cache = BitmapCache::Instance();
  LICE_IBitmap* data = cache.Find(id);
  if (!data) {
    // Loaded without the cache's lock; a missing bitmap is not cached, so the next request for
    // the id tries again, and the control that asked draws nothing.
    data = LoadBitmapFile(id, name);
    if (data && !cache.Add(id, data)) data = nullptr;
  }
  IBitmapInfo bitmap;
  if (data) {
    bitmap.width = data->getWidth();
    bitmap.height = data->getHeight();
  }
  bitmap.data = data;
  bitmap.frames = frames;
  bitmap.framesHorizontal = framesHorizontal;
  bitmap.id = id;
  bitmap.scaleX = mDrawScale.x;
  bitmap.scaleY = mDrawScale.y;
  return bitmap;
}

void IGraphics::PreloadBitmaps(const BitmapRequest* requests, int count) {
  struct Decoding {
    int mId;
    std::string mPath;
    LICE_IBitmap* mBitmap = nullptr;
  };
  BitmapCache& cache = BitmapCache::Instance();
  std::vector<Decoding> decodings;
  std::vector<std::thread> threads;
  try {
    for (int i = 0; i < count; ++i) {
      const BitmapRequest& request = requests[i];
      const bool asked = std::any_of(decodings.begin(), decodings.end(),
                                     [&](const Decoding& d) { return d.mId == request.mId; });
      WDL_String path;
      if (asked || cache.Find(request.mId) || !BitmapFilePath(request.mName, &path)) continue;
      decodings.push_back(Decoding{request.mId, path.Get()});
    }
    threads.reserve(decodings.size());
    for (Decoding& decoding : decodings)
      threads.emplace_back(
          [this, &decoding] { decoding.mBitmap = DecodeBitmapFile(decoding.mPath.c_str()); });
  } catch (const std::exception&) {
    // Short of memory for the list or of a thread: what did not start is loaded on first use.
  }
  for (std::thread& thread : threads) thread.join();
  for (Decoding& decoding : decodings) {
    // Another editor may have cached the id meanwhile; the first entry for an id is the one used.
    if (!decoding.mBitmap) continue;
    if (cache.Find(decoding.mId))
      delete decoding.mBitmap;
    else
      cache.Add(decoding.mId, decoding.mBitmap);
  }
}

bool IGraphics::CopyBitmapPart(const IBitmapInfo* bitmap, const IRECT* dest, int srcX, int srcY,
                               const IChannelBlend* blend) {
  if (!bitmap || !dest) return true;
  const IRECT r = dest->Intersection(mDrawArea);
  if (r.Empty()) return true;
  srcX += r.left - dest->left;
  srcY += r.top - dest->top;
  LICE_Blit(mCanvas, bitmap->data, r.left, r.top, srcX, srcY, r.W(), r.H(), BlendOpacity(blend),
            BlendMode(blend));
  return true;
}

bool IGraphics::CopyBitmapFrame(const IBitmapInfo* bitmap, const IRECT* dest, int frame,
                                const IChannelBlend* blend) {
  if (!bitmap) return true;
  int x = 0, y = 0;
  if (bitmap->frames >= 2 && frame >= 2) {
    const double along = bitmap->framesHorizontal ? bitmap->width : bitmap->height;
    const int offset = static_cast<int>((frame - 1) * along / bitmap->frames + 0.5);
    (bitmap->framesHorizontal ? x : y) = offset;
  }
  return CopyBitmapPart(bitmap, dest, x, y, blend);
}

bool IGraphics::StrokeLine(const IColor* color, float x1, float y1, float x2, float y2,
                           const IChannelBlend* blend, bool antialias) {
  LICE_Line(mCanvas, TruncateCoordinate(x1), TruncateCoordinate(y1), TruncateCoordinate(x2),
            TruncateCoordinate(y2), PackColor(color), BlendOpacity(blend), BlendMode(blend),
            antialias);
  return true;
}

bool IGraphics::FillBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend) {
  LICE_FillRect(mCanvas, rect->left, rect->top, rect->W(), rect->H(), PackColor(color),
                BlendOpacity(blend), BlendMode(blend));
  return true;
}

bool IGraphics::FillRoundedBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                               int radius, bool antialias) {
  // Seven overlapping shapes: with an additive or partly transparent blend the overlaps are
  // drawn more than once.
  const LICE_pixel pixel = PackColor(color);
  const float opacity = BlendOpacity(blend);
  const int mode = BlendMode(blend);
  const int r = radius, w = rect->W(), h = rect->H();
  LICE_FillRect(mCanvas, rect->left + r, rect->top, w - 2 * r, h, pixel, opacity, mode);
  LICE_FillRect(mCanvas, rect->left, rect->top + r, r, h - 2 * r, pixel, opacity, mode);
  LICE_FillRect(mCanvas, rect->right - r, rect->top + r, r, h - 2 * r, pixel, opacity, mode);
  const float fr = static_cast<float>(r);
  const float nearX = static_cast<float>(rect->left + r), nearY = static_cast<float>(rect->top + r);
  const float farX = static_cast<float>(rect->right - r - 1);
  const float farY = static_cast<float>(rect->bottom - r - 1);
  LICE_FillCircle(mCanvas, nearX, nearY, fr, pixel, opacity, mode, antialias);
  LICE_FillCircle(mCanvas, farX, farY, fr, pixel, opacity, mode, antialias);
  LICE_FillCircle(mCanvas, farX, nearY, fr, pixel, opacity, mode, antialias);
  LICE_FillCircle(mCanvas, nearX, farY, fr, pixel, opacity, mode, antialias);
  return true;
}

bool IGraphics::RenderText(IText* style, const char* text, IRECT* rect, bool measure) {
  if (!text || !*text) return true;
  LICE_IFont* font = style->cachedFont;
  if (!font) font = FindOrCreateFont(style);
  if (!font) return false;
  font->SetTextColor(PackColor(&style->color));

  unsigned flags = kLiceTextNoClip;
  if (style->color.alpha != 255) flags |= kLiceTextUseAlpha;
  if (style->align == IText::kJustifyCenter) {
    flags |= kLiceTextCenter;
  } else if (style->align != IText::kJustifyLeading) {
    flags |= kLiceTextRight;
  }
  if (style->vAlign == IText::kVertMiddle) {
    flags |= kLiceTextVCenter;
  } else if (style->vAlign == IText::kVertBottom) {
    flags |= kLiceTextBottom;
  }

  if (!measure) {
    RECT r = {rect->left, rect->top, rect->right, rect->bottom};
    font->DrawText(mCanvas, text, -1, &r, flags);
    return true;
  }
  RECT r = {0, 0, 0, 0};
  font->DrawText(mCanvas, text, -1, &r, flags | kLiceTextMeasure);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (style->align == IText::kJustifyCenter) {
    const int mid = static_cast<int>(static_cast<float>(rect->left + rect->right) * 0.5f);
    rect->left = mid - w / 2;
    rect->right = rect->left + w;
  } else if (style->align == IText::kJustifyLeading) {
    rect->right = rect->left + w;
  } else {
    rect->left = rect->right - w;
  }
  rect->bottom = rect->top + h;
  return true;
}

LICE_CachedFont* IGraphics::FindOrCreateFont(IText* style) {
  char face[IText::kFaceSize + 1];
  CopyFace(style, face);
  FontCache& cache = FontCache::Instance();
  if (LICE_CachedFont* cached = cache.Find(style->size, style->orientation, style->style, face)) {
    style->cachedFont = cached;
    return cached;
  }

  auto* font = new (std::nothrow) LICE_CachedFont;
  if (!font) return nullptr;
  const int weight = style->style == IText::kTextBold ? 700 : 400;
  const int italic = style->style == IText::kTextItalic ? 1 : 0;
  const int angle = style->orientation * 10;  // tenths of a degree
  const int quality = style->quality == 0 ? 0 : style->quality == 2 || style->quality == 3 ? 4 : 3;
  int height = style->size;
  for (int attempt = 0;; ++attempt) {
    if (height < 2) height = 2;
    HFONT system =
        CreateFont(height, 0, angle, angle, weight, italic, 0, 0, 0, 0, 0, quality, 0, face);
    if (!system) {
      delete font;
      return nullptr;
    }
    // The LICE font owns the system font: a replacement deletes the first one.
    font->SetFromHFont(system, kLiceFontOwnsHFont | kLiceFontNativeText);
    if (attempt > 0) break;
    // One correction, so the line height comes near the requested size. A font that reports no
    // line height keeps its first height rather than dividing by zero.
    const int lineHeight = font->GetLineHeight();
    if (lineHeight <= 0 || lineHeight == height) break;
    height = static_cast<int>(static_cast<double>(height) * height / lineHeight + 0.5);
  }

  // Keyed by the requested size, not the corrected height.
  if (!cache.Add(style->size, style->orientation, style->style, face, font)) return nullptr;
  style->cachedFont = font;
  return font;
}
