#pragma once

#include <cstddef>
#include <cstdint>

/**
 * The host's settings-chunk record: a 56-byte header followed, in the same block of memory, by the
 * plug-in's state bytes. Every field is in native byte order. The plug-in writes only the size;
 * the host owns every other header byte (it writes the chunk ID itself after a save).
 *
 * Records arrive as host memory of any alignment and of the size the host allocated, so code reads
 * and writes them byte-wise (memcpy at the offsets below), never through the fields in place.
 */
struct SFicPlugInChunk {
  /** Bytes 0-3: the record's total size, header included. */
  int32_t mSize;
  /** Bytes 4-19: the host's. */
  uint8_t mHostFieldsA[16];
  /** Bytes 20-23: the four-character chunk ID. */
  uint32_t mChunkId;
  /** Bytes 24-55: the host's. */
  uint8_t mHostFieldsB[32];
  // The state bytes follow from byte 56 on.

  static constexpr int kSizeOffset = 0;
  static constexpr int kChunkIdOffset = 20;
  static constexpr int kHeaderSize = 56;
};
static_assert(offsetof(SFicPlugInChunk, mChunkId) == SFicPlugInChunk::kChunkIdOffset);
static_assert(sizeof(SFicPlugInChunk) == SFicPlugInChunk::kHeaderSize);
