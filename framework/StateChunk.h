#pragma once

#include "WDL_HeapBuf.h"

/** Serialised parameter values: a growable byte buffer with a growth granularity of 4096 bytes. */
struct StateChunk {
  WDL_HeapBuf mBytes{4096};
};
