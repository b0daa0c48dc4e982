#pragma once

#include "LICE_Bitmap.h"

/**
 * Reads a PNG file into a bitmap of its size: into bitmap when given (resized), else into a new
 * `LICE_MemBitmap` the caller owns. Every PNG colour type arrives as 8-bit alpha, red, green,
 * blue: palettes and grey levels are expanded, a transparency chunk becomes alpha, 16-bit samples
 * keep their high byte, images without alpha are opaque. Null (and a given bitmap left 0 by 0)
 * when the file is missing, not a PNG, damaged or truncated, or larger than
 * `kLicePngMaxSide` on a side or `LICE_MemBitmap::kMaxPixels` in all. [any thread]
 */
LICE_IBitmap* LICE_LoadPNG(const char* filename, LICE_IBitmap* bitmap = nullptr);

inline constexpr int kLicePngMaxSide = 16384;

/**
 * Writes the bitmap to a PNG file, 8-bit RGBA with its alpha, or 8-bit RGB when wantAlpha is
 * false (as the screen shows it). False when the bitmap is empty or the file cannot be written.
 * [any thread]
 */
bool LICE_WritePNG(const char* filename, LICE_IBitmap* bitmap, bool wantAlpha);
