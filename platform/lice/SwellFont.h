#pragma once

#include <string>
#include <vector>

// The system-font layer the editor's text reaches: Windows-style font creation over fontconfig
// and FreeType. Fonts are matched by family name (an unknown family falls back to the system's
// default sans-serif, DejaVu Sans here).

/** A rectangle in pixels; right and bottom exclusive. */
struct RECT {
  int left;
  int top;
  int right;
  int bottom;
};

struct HFONT__;
/** A system font; made by `CreateFont`, freed by `DeleteObject`. */
using HFONT = HFONT__*;

/**
 * A system font. height: the em size in pixels (its absolute value; at least 1), so the font's
 * line height usually exceeds it; width, underline, strikeout, charset, the precisions and
 * pitchAndFamily are recorded but play no part. escapement and orientation, in tenths of a
 * degree, are recorded; text is always laid out horizontally. weight 600 and above picks a bold
 * face; italic a slanted one (sheared when the family has none). quality 3 renders without
 * antialiasing, anything else antialiased. Null when no font file can be found or opened.
 * [any thread]
 */
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                 int underline, int strikeout, int charset, int outputPrecision, int clipPrecision,
                 int quality, int pitchAndFamily, const char* face);

/** Frees a font from `CreateFont`; null does nothing. [any thread] */
void DeleteObject(HFONT font);

/** What tests can see of the font layer and script it with. [any thread] */
namespace SwellFontStandIn {

struct Request {
  int height;
  int width;
  int escapement;
  int orientation;
  int weight;
  int italic;
  int quality;
  std::string face;
};

/** Every `CreateFont` call since the last `ClearRequests`, in order. */
std::vector<Request> Requests();
void ClearRequests();
/** The next count calls of `CreateFont` fail (return null), as when the system has no such font. */
void FailNextCreations(int count);
/**
 * Fonts made while pixels is 0 or more report that line height (all of it above the baseline);
 * -1, the default, leaves fonts their own metrics.
 */
void OverrideLineHeight(int pixels);
/** Fonts made and not yet deleted. */
int LiveFonts();

}  // namespace SwellFontStandIn
