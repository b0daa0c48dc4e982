#pragma once

#include "LICE_Pixel.h"

/**
 * One destination pixel combined with one source pixel under a mode (see LICE_Pixel.h). weight is
 * the opacity times the coverage of the pixel, 0 to 1; with kLiceUseAlpha it is scaled further by
 * the source's alpha. Colours are not premultiplied.
 *
 * copy:  d + (s - d) * w
 * add:   d + s * w, at most 255
 * dodge: d + (min(255, d * 256 / (256 - s)) - d) * w
 * The alpha byte follows the same rule without kLiceUseAlpha; with it the source is laid over
 * the destination: dA + (255 - dA) * w.
 */
inline LICE_pixel LICE_BlendPixel(LICE_pixel dest, LICE_pixel src, float weight, int mode) {
  const bool useAlpha = (mode & kLiceUseAlpha) != 0;
  if (useAlpha) weight *= static_cast<float>(LICE_GETA(src)) / 255.0f;
  if (!(weight > 0.0f)) return dest;
  if (weight > 1.0f) weight = 1.0f;
  const int op = mode & kLiceModeMask;
  if (weight == 1.0f && op == kLiceModeCopy && !useAlpha) return src;

  auto channel = [&](int d, int s) {
    float out;
    if (op == kLiceModeAdd) {
      out = static_cast<float>(d) + static_cast<float>(s) * weight;
      if (out > 255.0f) out = 255.0f;
    } else if (op == kLiceModeDodge) {
      int dodged = d * 256 / (256 - s);
      if (dodged > 255) dodged = 255;
      out = static_cast<float>(d) + static_cast<float>(dodged - d) * weight;
    } else {
      out = static_cast<float>(d) + static_cast<float>(s - d) * weight;
    }
    return static_cast<int>(out + 0.5f);
  };
  const int alpha =
      useAlpha ? static_cast<int>(static_cast<float>(LICE_GETA(dest)) +
                                  static_cast<float>(255 - LICE_GETA(dest)) * weight + 0.5f)
               : channel(LICE_GETA(dest), LICE_GETA(src));
  return LICE_RGBA(channel(LICE_GETR(dest), LICE_GETR(src)),
                   channel(LICE_GETG(dest), LICE_GETG(src)),
                   channel(LICE_GETB(dest), LICE_GETB(src)), alpha);
}
