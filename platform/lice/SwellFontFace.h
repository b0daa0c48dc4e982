#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// What a system font holds; shared by the font layer and the LICE font that draws with it.
struct HFONT__ {
  FT_Face face = nullptr;
  /** FreeType's load flags for this font's rendering (antialiased or monochrome). */
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;
  FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
  /** Pixels above the baseline and below it, rounded outwards. */
  int ascent = 0;
  int descent = 0;
  /** Counted among the live fonts (set once the font is complete). */
  bool counted = false;
};
