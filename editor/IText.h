#pragma once

#include "IColor.h"

class LICE_IFont;

/** A text style, copied by value. */
struct IText {
  enum Style { kTextPlain = 0, kTextBold = 1, kTextItalic = 2 };
  enum Align { kJustifyLeading = 0, kJustifyCenter = 1, kJustifyTrailing = 2 };
  /** 0 and 1 both align to the top. */
  enum VAlign { kVertTop = 0, kVertBottom = 2, kVertMiddle = 3 };

  static constexpr int kFaceSize = 32;

  char face[kFaceSize] = "Verdana";
  /** Font height in pixels. */
  int size = 12;
  IColor color = kColorBlack;
  IColor entryBackColor = kColorWhite;
  IColor entryTextColor = kColorBlack;
  int style = kTextPlain;
  int align = kJustifyCenter;
  int vAlign = kVertTop;
  /** Text angle in degrees. */
  int orientation = 0;
  /** 0 the system's default rendering, 2 or 3 antialiased, anything else not antialiased. */
  int quality = 0;
  /**
   * The font found or made for this style at its first drawing; borrowed from the process-wide
   * font cache, so copying the style shares it.
   */
  LICE_IFont* cachedFont = nullptr;
};
