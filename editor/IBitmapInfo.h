#pragma once

class LICE_IBitmap;

/**
 * A loaded bitmap strip as the controls hold it, copied by value. The pixels belong to the
 * process-wide bitmap cache. Frames are numbered from 1; frame k of N covers the k-th of N equal
 * parts of the strip along its frame direction.
 */
struct IBitmapInfo {
  int width = 0;
  int height = 0;
  LICE_IBitmap* data = nullptr;
  int frames = 1;
  /** Frames lie side by side; otherwise they are stacked from the top. */
  bool framesHorizontal = false;
  /** The resource id the bitmap was asked for. */
  int id = 0;
  double scaleX = 1.0;
  double scaleY = 1.0;
};
