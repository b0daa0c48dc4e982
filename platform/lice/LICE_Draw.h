#pragma once

#include "LICE_Bitmap.h"
#include "LICE_Pixel.h"

// The drawing operations. Each one draws only inside the destination bitmap (and a blit reads
// only inside its source), does nothing for a null bitmap or an opacity of 0 or below, and combines
// pixels under a mode of LICE_Pixel.h. Not thread-safe for one bitmap; distinct bitmaps may be
// drawn on different threads.

/**
 * Copies width by height pixels from src at (srcx, srcy) to dest at (dstx, dsty). Source and
 * destination must be distinct bitmaps.
 */
void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
               int width, int height, float opacity, int mode);

/**
 * A line from (x1, y1) to (x2, y2), both ends included. Without antialias one pixel per step along
 * the longer axis; with it each step spreads over the two pixels nearest the exact line.
 */
void LICE_Line(LICE_IBitmap* dest, int x1, int y1, int x2, int y2, LICE_pixel color, float opacity,
               int mode, bool antialias);

/** The pixels x..x+width-1, y..y+height-1; a width or height of 0 or below draws nothing. */
void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int width, int height, LICE_pixel color,
                   float opacity, int mode);

/**
 * The pixels whose position (x, y) lies within radius of (cx, cy), so radius 0 at a whole-pixel
 * centre fills that one pixel. With antialias a pixel at distance d is covered by
 * radius + 0.5 - d, limited to 0..1.
 */
void LICE_FillCircle(LICE_IBitmap* dest, float cx, float cy, float radius, LICE_pixel color,
                     float opacity, int mode, bool antialias);
