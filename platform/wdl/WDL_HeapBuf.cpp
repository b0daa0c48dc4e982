/*
 * Growth copies the valid bytes into a larger block before releasing the old one, so a failed
 * allocation changes nothing.
 */
#include "WDL_HeapBuf.h"

#include <climits>
#include <cstring>
#include <new>

// At least 1, because Resize divides by it.
WDL_HeapBuf::WDL_HeapBuf(int granularity) : mGranularity(granularity > 0 ? granularity : 1) {}

bool WDL_HeapBuf::Resize(int newSize) {
  if (newSize < 0) return false;
  if (newSize > mCapacity) {
    // Round up to the granularity in 64 bits so the rounding itself cannot overflow.
    const long long step = mGranularity;
    // With granularity 4096, 5000 bytes take (5000 + 4095) / 4096 = 2 steps, so 8192.
    const long long capacity = (static_cast<long long>(newSize) + step - 1) / step * step;
    if (capacity > INT_MAX) return false;
    std::unique_ptr<unsigned char[]> grown(
        new (std::nothrow) unsigned char[static_cast<size_t>(capacity)]);
    if (!grown) return false;
    if (mSize > 0) std::memcpy(grown.get(), mData.get(), static_cast<size_t>(mSize));
    mData = std::move(grown);
    mCapacity = capacity;
  }
  mSize = newSize;
  return true;
}
