#pragma once

#include "LICE_Bitmap.h"
#include "LICE_Pixel.h"
#include "SwellFont.h"

// Text-drawing flags.
inline constexpr unsigned kLiceTextMeasure =
    0x1;  // only measure: set the rectangle's right and bottom
inline constexpr unsigned kLiceTextVCenter = 0x2;
inline constexpr unsigned kLiceTextCenter = 0x4;
inline constexpr unsigned kLiceTextBottom = 0x10;
inline constexpr unsigned kLiceTextRight = 0x20;
inline constexpr unsigned kLiceTextNoClip = 0x100;         // draw outside the rectangle too
inline constexpr unsigned kLiceTextUseAlpha = 0x40000000;  // weigh the text by its colour's alpha

// Flags for `LICE_IFont::SetFromHFont`.
inline constexpr int kLiceFontOwnsHFont = 0x200;  // delete the system font when replaced or deleted
inline constexpr int kLiceFontNativeText = 0x400;  // draw through the system's text engine

/** A font that draws text into a bitmap. Deleted through its virtual destructor. */
class LICE_IFont {
 public:
  virtual ~LICE_IFont() = default;
  /** Takes the system font to draw with (null: none), replacing the one before. */
  virtual void SetFromHFont(HFONT font, int flags) = 0;
  /** Returns the colour before. */
  virtual LICE_pixel SetTextColor(LICE_pixel color) = 0;
  /** Pixels from one line of text to the next; 0 without a system font. */
  virtual int GetLineHeight() = 0;
  /**
   * Draws length bytes of UTF-8 text (-1: up to the terminating zero) on one line, placed in rect
   * by the flags: left, centred or right; top, centred or bottom. With kLiceTextMeasure it draws
   * nothing and sets rect's right and bottom to left and top plus the text's width and height.
   * Returns the text's height in pixels (0 without a system font). bitmap may be null when
   * measuring.
   */
  virtual int DrawText(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect,
                       unsigned flags) = 0;
};

/**
 * A LICE font over a system font, made empty and given its system font with `SetFromHFont`.
 * Drawing uses one font's FreeType face, so one font is drawn with on one thread at a time.
 */
class LICE_CachedFont : public LICE_IFont {
 public:
  LICE_CachedFont() = default;
  ~LICE_CachedFont() override;
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  void SetFromHFont(HFONT font, int flags) override;
  LICE_pixel SetTextColor(LICE_pixel color) override;
  int GetLineHeight() override;
  int DrawText(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect,
               unsigned flags) override;

  HFONT GetHFont() const { return mFont; }
  int GetFlags() const { return mFlags; }
  LICE_pixel GetTextColor() const { return mColor; }

 private:
  /** The text's advance width in pixels. */
  int MeasureWidth(const char* text, int length);

  HFONT mFont = nullptr;
  int mFlags = 0;
  LICE_pixel mColor = LICE_RGBA(0, 0, 0, 255);
};
