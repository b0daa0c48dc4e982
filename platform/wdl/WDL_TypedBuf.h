#pragma once

#include <climits>
#include <cstring>
#include <type_traits>

#include "WDL_HeapBuf.h"

/** A growable array of trivially copyable values on a `WDL_HeapBuf`. */
template <class T>
class WDL_TypedBuf {
  static_assert(std::is_trivially_copyable_v<T>, "WDL_TypedBuf holds plain values only");

 public:
  explicit WDL_TypedBuf(int granularityBytes = 4096) : mBuf(granularityBytes) {}

  T* Get() { return static_cast<T*>(mBuf.Get()); }
  const T* Get() const { return static_cast<const T*>(mBuf.Get()); }

  /** Number of values. */
  int GetSize() const { return mBuf.GetSize() / static_cast<int>(sizeof(T)); }

  /** Sets the number of values; false (nothing changed) when the storage cannot grow. */
  bool Resize(int count) {
    if (count < 0 || static_cast<long long>(count) * static_cast<long long>(sizeof(T)) > INT_MAX)
      return false;
    return mBuf.Resize(count * static_cast<int>(sizeof(T)));
  }

  /** Appends one value; false (nothing changed) when the storage cannot grow. */
  bool Add(const T& value) {
    const int count = GetSize();
    if (!Resize(count + 1)) return false;
    std::memcpy(static_cast<void*>(Get() + count), &value, sizeof(T));
    return true;
  }

  /** Sets every value to all-zero bytes (0.0 for doubles, null for pointers). */
  void Zero() {
    if (GetSize() > 0)
      std::memset(static_cast<void*>(Get()), 0, static_cast<size_t>(GetSize()) * sizeof(T));
  }

 private:
  WDL_HeapBuf mBuf;
};
