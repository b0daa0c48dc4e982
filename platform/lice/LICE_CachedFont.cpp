/*
 * Draws one line of UTF-8 text through a FreeType face and blends the glyphs into a bitmap. A draw
 * request is logged first, then measured, aligned within its rectangle, clipped, and rendered
 * glyph by glyph. Measuring and drawing decode and advance in the same way, so aligned text lands
 * where its measured width says. A system font must be set beforehand, or a draw returns 0.
 */
#include "LICE_CachedFont.h"

#include <algorithm>
#include <cstring>

#include "LICE_Blend.h"
#include "LICE_CallLog.h"
#include "SwellFontFace.h"

namespace {

// Decodes the next UTF-8 character of [*p, end); a malformed sequence gives U+FFFD and skips one
// byte, so any bytes decode without reading past the end.
FT_ULong NextCodepoint(const unsigned char** p, const unsigned char* end) {
  const unsigned char lead = *(*p)++;
  if (lead < 0x80) return lead;
  int extra = lead >= 0xf0 && lead < 0xf5 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : -1;
  // Leads from 0xf5 up would otherwise count as three-byte leads through the 0xe0 test above.
  if (lead >= 0xf5) extra = -1;
  if (extra < 0 || end - *p < extra) return 0xfffd;
  // The mask keeps the lead's payload bits: for C3 A9, extra is 1, 0xC3 & 0x1f gives 3, and the
  // loop makes 3 << 6 | 0x29 = 0xE9.
  FT_ULong code = lead & (0x3fu >> extra);
  for (int i = 0; i < extra; ++i) {
    if (((*p)[i] & 0xc0) != 0x80) return 0xfffd;
    code = code << 6 | ((*p)[i] & 0x3fu);
  }
  *p += extra;
  return code;
}

size_t TextLength(const char* text, int length) {
  return length < 0 ? std::strlen(text) : static_cast<size_t>(length);
}

}  // namespace

LICE_CachedFont::~LICE_CachedFont() { SetFromHFont(nullptr, 0); }

void LICE_CachedFont::SetFromHFont(HFONT font, int flags) {
  // The flags of the earlier call decide whether the old font is deleted. Passing the same font
  // again only changes the flags, since deleting it would leave mFont dangling.
  if (mFont && mFont != font && (mFlags & kLiceFontOwnsHFont)) DeleteObject(mFont);
  mFont = font;
  mFlags = flags;
}

LICE_pixel LICE_CachedFont::SetTextColor(LICE_pixel color) {
  const LICE_pixel before = mColor;
  mColor = color;
  return before;
}

int LICE_CachedFont::GetLineHeight() { return mFont ? mFont->ascent + mFont->descent : 0; }

// Needs a system font, which DrawText checks first. The sum is rounded once at the end: three
// advances of 6.5 pixels are 1248 units, and (1248 + 32) >> 6 gives 20, not the 21 of rounding
// each one.
int LICE_CachedFont::MeasureWidth(const char* text, int length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + TextLength(text, length);
  FT_Pos pen = 0;  // 26.6 fixed point
  while (p < end) {
    const FT_ULong code = NextCodepoint(&p, end);
    if (FT_Load_Char(mFont->face, code, mFont->loadFlags) == 0)
      pen += mFont->face->glyph->advance.x;
  }
  return static_cast<int>((pen + 32) >> 6);
}

int LICE_CachedFont::DrawText(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect,
                              unsigned flags) {
  // Logged before the checks below, so a request that draws nothing is still recorded, though one
  // without a rectangle is not.
  if (rect) {
    LICE_CallLog::Call call{};
    call.kind = LICE_CallLog::kText;
    const int args[4] = {rect->left, rect->top, rect->right, rect->bottom};
    std::copy(args, args + 4, call.ints);
    call.color = mColor;
    call.mode = static_cast<int>(flags);
    if (text) call.text.assign(text, TextLength(text, length));
    LICE_CallLog::Append(call);
  }
  if (!mFont || !text || !rect) return 0;
  const int height = GetLineHeight();
  const int width = MeasureWidth(text, length);
  if (flags & kLiceTextMeasure) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!bitmap || !bitmap->getBits()) return height;

  long long x = rect->left;
  if (flags & kLiceTextCenter) {
    // For a rectangle from 10 to 110 and a width of 40, x is 10 + 60 / 2 = 40. Text wider than the
    // rectangle starts left of it.
    x = rect->left + (static_cast<long long>(rect->right) - rect->left - width) / 2;
  } else if (flags & kLiceTextRight) {
    x = static_cast<long long>(rect->right) - width;
  }
  long long top = rect->top;
  if (flags & kLiceTextVCenter) {
    top = rect->top + (static_cast<long long>(rect->bottom) - rect->top - height) / 2;
  } else if (flags & kLiceTextBottom) {
    top = static_cast<long long>(rect->bottom) - height;
  }
  // The bitmap's own bounds hold even with kLiceTextNoClip, as they keep the writes below inside
  // the pixel memory.
  long long clipLeft = 0, clipTop = 0, clipRight = bitmap->getWidth(),
            clipBottom = bitmap->getHeight();
  if (!(flags & kLiceTextNoClip)) {
    clipLeft = std::max<long long>(clipLeft, rect->left);
    clipTop = std::max<long long>(clipTop, rect->top);
    clipRight = std::min<long long>(clipRight, rect->right);
    clipBottom = std::min<long long>(clipBottom, rect->bottom);
  }
  const float alpha =
      (flags & kLiceTextUseAlpha) ? static_cast<float>(LICE_GETA(mColor)) / 255.0f : 1.0f;
  // The text's own alpha is applied through the weight; the ink itself is laid on opaque.
  const LICE_pixel ink = (mColor & ~0xffu) | 0xffu;
  const long long baseline = top + mFont->ascent;
  const long long span = bitmap->getRowSpan();

  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + TextLength(text, length);
  FT_Pos pen = 0;
  while (p < end) {
    const FT_ULong code = NextCodepoint(&p, end);
    if (FT_Load_Char(mFont->face, code, mFont->loadFlags) != 0) continue;
    FT_GlyphSlot glyph = mFont->face->glyph;
    const long long originX = x + ((pen + 32) >> 6);
    // Advanced before rendering, so a glyph that fails to render still takes up its measured
    // width.
    pen += glyph->advance.x;
    if (FT_Render_Glyph(glyph, mFont->renderMode) != 0) continue;
    const FT_Bitmap& image = glyph->bitmap;
    const bool mono = image.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && image.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const long long left = originX + glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while y grows downwards: baseline 20 and
    // bitmap_top 9 put the first row at 11.
    const long long glyphTop = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < image.rows; ++row) {
      const long long y = glyphTop + row;
      if (y < clipTop || y >= clipBottom) continue;
      const unsigned char* coverage = image.buffer + static_cast<long long>(row) * image.pitch;
      LICE_pixel* out = bitmap->getBits() + y * span;
      for (unsigned col = 0; col < image.width; ++col) {
        const long long px = left + col;
        if (px < clipLeft || px >= clipRight) continue;
        // Mono rows pack eight pixels to a byte, leftmost in the highest bit: column 10 is byte 1
        // shifted right by 5.
        const int level =
            mono ? ((coverage[col >> 3] >> (7 - (col & 7))) & 1) * 255 : coverage[col];
        if (level == 0) continue;
        out[px] = LICE_BlendPixel(out[px], ink, alpha * static_cast<float>(level) / 255.0f,
                                  kLiceModeCopy);
      }
    }
  }
  return height;
}
