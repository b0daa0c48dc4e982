#include "DelayLine.h"

#include <algorithm>
#include <cstring>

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

bool DelayLine::NextReadsEqual(const DelayLine& other, int count) const {
  if (length != other.length) return false;
  if (length == 0) return true;
  if (position != other.position) return false;
  int at = position;
  // A position past the length (after a shrink) is read once more before the ring wraps.
  int reads = std::min(count, at < length ? length : length + 1);
  // Runs of ring places compared as bytes, which is comparing bit patterns.
  while (reads > 0) {
    const int run = at >= length ? 1 : std::min(reads, length - at);
    if (std::memcmp(buffer.get() + at, other.buffer.get() + at,
                    static_cast<size_t>(run) * sizeof(double)) != 0) {
      return false;
    }
    reads -= run;
    at = at + run >= length ? 0 : at + run;
  }
  return true;
}
