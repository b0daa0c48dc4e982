/*
 * Gives the editor a four-component colour value, alpha first, and a palette of compile-time
 * constants that several source files can include without duplicate definitions.
 */
#pragma once

/** A colour: each component 0 to 255. */
struct IColor {
  // The defaults make a default-constructed colour opaque black, equal to kColorBlack.
  int alpha = 255;
  int red = 0;
  int green = 0;
  int blue = 0;

  constexpr IColor() = default;
  // Stores the components as given, without clamping, so callers keep them within 0 to 255.
  constexpr IColor(int a, int r, int g, int b) : alpha(a), red(r), green(g), blue(b) {}

  constexpr bool operator==(const IColor&) const = default;
};

// Differs from kColorBlack in alpha alone, which is enough for operator== to tell them apart.
inline constexpr IColor kColorTransparent(0, 0, 0, 0);
inline constexpr IColor kColorBlack(255, 0, 0, 0);
inline constexpr IColor kColorGray(255, 127, 127, 127);
inline constexpr IColor kColorWhite(255, 255, 255, 255);
inline constexpr IColor kColorRed(255, 255, 0, 0);
inline constexpr IColor kColorGreen(255, 0, 255, 0);
inline constexpr IColor kColorBlue(255, 0, 0, 255);
inline constexpr IColor kColorYellow(255, 255, 255, 0);
inline constexpr IColor kColorOrange(255, 255, 127, 0);

// The plug-in's further named colours; the level scope draws with them.
inline constexpr IColor kColorLightGray(255, 191, 191, 191);
inline constexpr IColor kColorDarkGray(255, 63, 63, 63);
inline constexpr IColor kColorOlive(255, 127, 127, 0);
inline constexpr IColor kColorLightYellow(255, 255, 255, 127);
inline constexpr IColor kColorDarkGreen(255, 0, 127, 0);
inline constexpr IColor kColorLightGreen(255, 127, 255, 127);
inline constexpr IColor kColorLightRed(255, 255, 127, 127);
inline constexpr IColor kColorPaleBlue(255, 127, 127, 255);
