/*
 * Draws blits, lines, boxes and circles into 32-bit bitmaps in software. The public operations
 * share one course: log the arguments as given, reject undrawable input, clip to the bitmap, then
 * blend pixel by pixel. Blits and boxes clip fully beforehand and write rows directly, while lines
 * and circles clip their loops and leave the final bounds check to Plot.
 */
#include "LICE_Draw.h"

#include <algorithm>
#include <cmath>

#include "LICE_Blend.h"
#include "LICE_CallLog.h"

namespace {

// A NaN opacity fails the comparison too, so it draws nothing.
bool Drawable(LICE_IBitmap* bitmap, float opacity) {
  return bitmap && bitmap->getBits() && opacity > 0.0f;
}

// Takes wide coordinates and drops those outside the bitmap, so callers may pass a neighbouring
// pixel beyond the edge, as antialiased lines do.
void Plot(LICE_IBitmap* dest, long long x, long long y, LICE_pixel color, float weight, int mode) {
  if (x < 0 || y < 0 || x >= dest->getWidth() || y >= dest->getHeight()) return;
  LICE_pixel* p = dest->getBits() + y * dest->getRowSpan() + x;
  *p = LICE_BlendPixel(*p, color, weight, mode);
}

}  // namespace

void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
               int width, int height, float opacity, int mode) {
  LICE_CallLog::Call call{};
  call.kind = LICE_CallLog::kBlit;
  const int args[6] = {dstx, dsty, srcx, srcy, width, height};
  std::copy(args, args + 6, call.ints);
  call.opacity = opacity;
  call.mode = mode;
  LICE_CallLog::Append(call);

  if (!Drawable(dest, opacity) || !src || !src->getBits() || src == dest) return;
  // Widened, so that clipping far-off coordinates cannot overflow.
  long long dx = dstx, dy = dsty, sx = srcx, sy = srcy, w = width, h = height;
  // Cutting off a negative source start moves the destination by the same amount: srcx -3, dstx 5
  // and width 10 become sx 0, dx 8 and w 7.
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  // The mirror case for the destination. It can only raise sx, so the source start fixed above
  // stays at 0 or more.
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  w = std::min({w, src->getWidth() - sx, dest->getWidth() - dx});
  h = std::min({h, src->getHeight() - sy, dest->getHeight() - dy});
  // A rectangle wholly outside either bitmap has a size of 0 or below by now.
  if (w <= 0 || h <= 0) return;

  const long long srcSpan = src->getRowSpan(), destSpan = dest->getRowSpan();
  for (long long row = 0; row < h; ++row) {
    const LICE_pixel* in = src->getBits() + (sy + row) * srcSpan + sx;
    LICE_pixel* out = dest->getBits() + (dy + row) * destSpan + dx;
    for (long long col = 0; col < w; ++col)
      out[col] = LICE_BlendPixel(out[col], in[col], opacity, mode);
  }
}

void LICE_Line(LICE_IBitmap* dest, int x1, int y1, int x2, int y2, LICE_pixel color, float opacity,
               int mode, bool antialias) {
  LICE_CallLog::Call call{};
  call.kind = LICE_CallLog::kLine;
  const int args[4] = {x1, y1, x2, y2};
  std::copy(args, args + 4, call.ints);
  call.color = color;
  call.opacity = opacity;
  call.mode = mode;
  call.antialias = antialias;
  LICE_CallLog::Append(call);

  if (!Drawable(dest, opacity)) return;
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  // On a tie x is the longer axis. The slope therefore stays within -1 to 1, and one pixel per
  // step leaves no gaps.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Walk the longer axis, one pixel per step, only over the part inside the bitmap, so a line
  // with far-off ends costs no more than one across the bitmap.
  const long long major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
  const long long minor1 = xMajor ? y1 : x1;
  const long long majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
  const long long majorLimit = xMajor ? dest->getWidth() : dest->getHeight();
  const long long from = std::max(std::min(major1, major2), 0LL);
  const long long to = std::min(std::max(major1, major2), majorLimit - 1);
  // The longer axis has no length only when both ends coincide; the loop then runs once, for that
  // single pixel.
  const double slope =
      majorDelta == 0 ? 0.0 : static_cast<double>(minorDelta) / static_cast<double>(majorDelta);
  for (long long m = from; m <= to; ++m) {
    // Computed from the original start instead of adding up slopes, so skipping the part outside
    // the bitmap does not shift the line.
    const double exact = static_cast<double>(minor1) + static_cast<double>(m - major1) * slope;
    if (!antialias) {
      // Halves round up: on a line from (0, 0) to (4, 2), step 1 is exactly 0.5 and plots at 1.
      const long long minor = static_cast<long long>(std::floor(exact + 0.5));
      if (xMajor) {
        Plot(dest, m, minor, color, opacity, mode);
      } else {
        Plot(dest, minor, m, color, opacity, mode);
      }
      continue;
    }
    // The two weights add up to the opacity: an exact position of 2.25 gives pixel 2 three
    // quarters and pixel 3 one quarter.
    const double base = std::floor(exact);
    const float frac = static_cast<float>(exact - base);
    const long long minor = static_cast<long long>(base);
    if (xMajor) {
      Plot(dest, m, minor, color, opacity * (1.0f - frac), mode);
      Plot(dest, m, minor + 1, color, opacity * frac, mode);
    } else {
      Plot(dest, minor, m, color, opacity * (1.0f - frac), mode);
      Plot(dest, minor + 1, m, color, opacity * frac, mode);
    }
  }
}

void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int width, int height, LICE_pixel color,
                   float opacity, int mode) {
  LICE_CallLog::Call call{};
  call.kind = LICE_CallLog::kFillRect;
  const int args[4] = {x, y, width, height};
  std::copy(args, args + 4, call.ints);
  call.color = color;
  call.opacity = opacity;
  call.mode = mode;
  LICE_CallLog::Append(call);

  if (!Drawable(dest, opacity) || width <= 0 || height <= 0) return;
  const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
  // Widened before adding, as x + width may exceed an int. With x -3 and width 10, columns 0 to 6
  // are filled.
  const long long right = std::min<long long>(static_cast<long long>(x) + width, dest->getWidth());
  const long long bottom =
      std::min<long long>(static_cast<long long>(y) + height, dest->getHeight());
  const long long span = dest->getRowSpan();
  for (long long row = top; row < bottom; ++row) {
    LICE_pixel* out = dest->getBits() + row * span;
    for (long long col = left; col < right; ++col)
      out[col] = LICE_BlendPixel(out[col], color, opacity, mode);
  }
}

void LICE_FillCircle(LICE_IBitmap* dest, float cx, float cy, float radius, LICE_pixel color,
                     float opacity, int mode, bool antialias) {
  LICE_CallLog::Call call{};
  call.kind = LICE_CallLog::kFillCircle;
  call.floats[0] = cx;
  call.floats[1] = cy;
  call.floats[2] = radius;
  call.color = color;
  call.opacity = opacity;
  call.mode = mode;
  call.antialias = antialias;
  LICE_CallLog::Append(call);

  // Written as a negated comparison so that a NaN radius is refused along with a negative one.
  if (!Drawable(dest, opacity) || !(radius >= 0.0f) || !std::isfinite(cx) || !std::isfinite(cy) ||
      !std::isfinite(radius))
    return;
  // Antialiased coverage reaches zero at radius + 0.5, so one extra pixel on each side takes in
  // the whole soft edge.
  const double reach = static_cast<double>(radius) + (antialias ? 1.0 : 0.0);
  const double left = std::max(std::ceil(cx - reach), 0.0);
  const double top = std::max(std::ceil(cy - reach), 0.0);
  // Limited while still a double, so the casts to integers further down only see positions inside
  // the bitmap.
  const double right = std::min(std::floor(cx + reach), dest->getWidth() - 1.0);
  const double bottom = std::min(std::floor(cy + reach), dest->getHeight() - 1.0);
  for (double y = top; y <= bottom; ++y) {
    for (double x = left; x <= right; ++x) {
      const double distance = std::hypot(x - cx, y - cy);
      double coverage;
      if (antialias) {
        // With radius 3, a pixel at distance 3.25 gets 0.25, and those at distance 2.5 or less get
        // full weight.
        coverage = std::clamp(radius + 0.5 - distance, 0.0, 1.0);
      } else {
        coverage = distance <= radius ? 1.0 : 0.0;
      }
      if (coverage > 0.0)
        Plot(dest, static_cast<long long>(x), static_cast<long long>(y), color,
             opacity * static_cast<float>(coverage), mode);
    }
  }
}
