#pragma once

#include <string>
#include <vector>

#include "LICE_Pixel.h"

/**
 * What the drawing operations were asked, for tests: while recording is on, every blit, line,
 * box, circle and text drawing appends its arguments, as given and before any clipping. Off by
 * default; recording takes a mutex, so it may be used from any thread.
 */
class LICE_CallLog {
 public:
  enum Kind { kBlit, kLine, kFillRect, kFillCircle, kText };
  struct Call {
    Kind kind;
    /** Blit: destination x, y, source x, y, width, height. Line: x1, y1, x2, y2. Box: x, y, w, h.
     * Text: the rectangle's left, top, right, bottom. */
    int ints[6];
    /** Circle: centre x, centre y, radius. */
    float floats[3];
    LICE_pixel color;
    float opacity;
    int mode;
    bool antialias;
    /** Text: the text and its flags (in mode). */
    std::string text;
  };

  static void Start();
  /** Stops recording and returns what was recorded since `Start`. */
  static std::vector<Call> Stop();
  static void Append(const Call& call);
};
