/*
 * Grows and copies a byte buffer behind range checks: the writers resize before they copy and pass
 * on a failed resize, the reader tests the range first, and a zero length skips memcpy, since its
 * pointers may then be null.
 */
#include "StateChunk.h"

#include <climits>
#include <cstring>

bool StateChunk::Append(const void* bytes, int count) {
  if (count < 0 || (count > 0 && !bytes)) return false;
  const int oldSize = Size();
  // Subtracting keeps the test itself from overflowing: with 2147483000 bytes held, a count of 647
  // passes and 648 fails.
  if (count > INT_MAX - oldSize) return false;
  if (!mBytes.Resize(oldSize + count)) return false;
  if (count > 0)
    std::memcpy(static_cast<unsigned char*>(mBytes.Get()) + oldSize, bytes,
                static_cast<size_t>(count));
  return true;
}

bool StateChunk::Read(int pos, void* out, int count) const {
  // Written as differences so that no sum of a stored position and a length can overflow.
  if (pos < 0 || count < 0 || pos > Size() || count > Size() - pos) return false;
  if (count > 0) std::memcpy(out, Data() + pos, static_cast<size_t>(count));
  return true;
}

bool StateChunk::Assign(const StateChunk& other) {
  // Source and destination would be the same memory, which memcpy does not allow.
  if (&other == this) return true;
  const int size = other.Size();
  if (!mBytes.Resize(size)) return false;
  if (size > 0) std::memcpy(mBytes.Get(), other.Data(), static_cast<size_t>(size));
  return true;
}
