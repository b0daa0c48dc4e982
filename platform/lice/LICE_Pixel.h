#pragma once

#include <bit>
#include <cstdint>

// One 32-bit pixel: alpha in the low byte, then red, green and blue, so that in memory (on the
// little-endian machines this code runs on) the bytes are alpha, red, green, blue. PNG rows are
// read straight into this layout.
static_assert(std::endian::native == std::endian::little, "pixels are laid out for little-endian");

using LICE_pixel = std::uint32_t;

constexpr LICE_pixel LICE_RGBA(int red, int green, int blue, int alpha) {
  return (static_cast<LICE_pixel>(alpha) & 0xffu) | (static_cast<LICE_pixel>(red) & 0xffu) << 8 |
         (static_cast<LICE_pixel>(green) & 0xffu) << 16 |
         (static_cast<LICE_pixel>(blue) & 0xffu) << 24;
}
constexpr int LICE_GETA(LICE_pixel p) { return static_cast<int>(p & 0xffu); }
constexpr int LICE_GETR(LICE_pixel p) { return static_cast<int>((p >> 8) & 0xffu); }
constexpr int LICE_GETG(LICE_pixel p) { return static_cast<int>((p >> 16) & 0xffu); }
constexpr int LICE_GETB(LICE_pixel p) { return static_cast<int>((p >> 24) & 0xffu); }

// Drawing modes: the low byte picks how source and destination combine, and kLiceUseAlpha
// scales every source pixel by its own alpha (for lines, boxes and circles: the colour's alpha).
// Without kLiceUseAlpha the source alpha plays no part and only the opacity weighs the source.
inline constexpr int kLiceModeCopy = 0;
inline constexpr int kLiceModeAdd = 1;
inline constexpr int kLiceModeDodge = 2;
inline constexpr int kLiceModeMask = 0xff;
inline constexpr int kLiceUseAlpha = 0x10000;
