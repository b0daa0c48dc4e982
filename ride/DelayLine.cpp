/*
 * Sizes the ring and later changes its delay within that size.
 */
#include "DelayLine.h"

#include <algorithm>

void DelayLine::Allocate(int n) {
  // Frees the old ring before allocating the new.
  buffer.reset();
  n = std::max(n, 0);
  if (n > 0) {
    buffer = std::make_unique<double[]>(static_cast<size_t>(n));  // value-initialised: all 0.0
  }
  capacity = n;
  length = n;
  position = 0;
}

void DelayLine::SetLength(int n) {
  if (n != length) {
    length = std::clamp(n, 0, capacity);
  }
}
