#pragma once

/** A colour: each component 0 to 255. */
struct IColor {
  int alpha = 255;
  int red = 0;
  int green = 0;
  int blue = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : alpha(a), red(r), green(g), blue(b) {}

  constexpr bool operator==(const IColor&) const = default;
};

inline constexpr IColor kColorTransparent(0, 0, 0, 0);
inline constexpr IColor kColorBlack(255, 0, 0, 0);
inline constexpr IColor kColorGray(255, 127, 127, 127);
inline constexpr IColor kColorWhite(255, 255, 255, 255);
inline constexpr IColor kColorRed(255, 255, 0, 0);
inline constexpr IColor kColorGreen(255, 0, 255, 0);
inline constexpr IColor kColorBlue(255, 0, 0, 255);
inline constexpr IColor kColorYellow(255, 255, 255, 0);
inline constexpr IColor kColorOrange(255, 255, 127, 0);
