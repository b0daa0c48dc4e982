#pragma once

#include <memory>

/**
 * A growable byte buffer. Storage grows in whole multiples of the granularity and never shrinks,
 * so a buffer resized back down and up again within its capacity allocates nothing.
 */
class WDL_HeapBuf {
 public:
  explicit WDL_HeapBuf(int granularity = 4096);
  WDL_HeapBuf(const WDL_HeapBuf&) = delete;
  WDL_HeapBuf& operator=(const WDL_HeapBuf&) = delete;

  /** The first byte, or null while nothing was ever allocated. */
  void* Get() { return mData.get(); }
  const void* Get() const { return mData.get(); }

  /** Number of valid bytes. */
  int GetSize() const { return mSize; }
  int GetGranularity() const { return mGranularity; }

  /**
   * Sets the number of valid bytes; bytes up to the smaller of the old and new size keep their
   * contents, new bytes are unspecified. Returns false, changing nothing, for a negative size or
   * when the storage cannot grow.
   */
  bool Resize(int newSize);

 private:
  std::unique_ptr<unsigned char[]> mData;
  int mSize = 0;
  long long mCapacity = 0;
  int mGranularity;
};
