#pragma once

#include "WDL_HeapBuf.h"

/**
 * Serialised parameter values: a growable byte buffer with a growth granularity of 4096 bytes.
 * Its creator owns it. Positions and sizes are in bytes; values are stored unaligned, so they are
 * copied in and out, never read in place.
 */
struct StateChunk {
  static constexpr int kGranularity = 4096;

  /** Number of valid bytes. */
  int Size() const { return mBytes.GetSize(); }
  /** The first byte, or null while the chunk never held any. */
  const unsigned char* Data() const { return static_cast<const unsigned char*>(mBytes.Get()); }

  /** Appends count bytes at the end; false, appending nothing, when the chunk cannot grow. */
  bool Append(const void* bytes, int count);
  /** Appends the 8 bytes of value in the machine's byte order. */
  bool AppendDouble(double value) { return Append(&value, static_cast<int>(sizeof value)); }
  /** Copies count bytes at pos into out; false (out untouched) unless they lie within the chunk. */
  bool Read(int pos, void* out, int count) const;
  /** Replaces the contents with those of other; false, changing nothing, when it cannot grow. */
  bool Assign(const StateChunk& other);
  /** Sets the size to 0; the storage is kept. */
  void Clear() { mBytes.Resize(0); }

  WDL_HeapBuf mBytes{kGranularity};
};
