#include "DelayLine.h"

#include <algorithm>

void DelayLine::Allocate(int n) {
  buffer.reset();
  n = std::max(n, 0);
  if (n > 0) {
    buffer = std::make_unique<double[]>(static_cast<size_t>(n));  // value-initialised: all 0.0
  }
  capacity = n;
  length = n;
  position = 0;
}

void DelayLine::SetLength(int n, double fill) {
  n = std::clamp(n, 0, capacity);
  if (n == length) return;
  const int shorter = length;
  length = n;
  if (n > shorter) FillReadsFrom(shorter, fill);
}

void DelayLine::FillReadsFrom(int first, double value) {
  if (length == 0) return;  // a pass-through reads nothing
  if (first < length) std::fill(buffer.get() + first, buffer.get() + length, value);
  if (position >= length && position >= first) buffer[position] = value;
}
