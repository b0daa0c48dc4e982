#pragma once

#include "StateChunk.h"

/** One preset: a name and the parameter values in the state-chunk layout. */
struct PresetSlot {
  static constexpr int kNameSize = 256;  // 255 characters and the terminator

  bool mInitialized = false;
  char mName[kNameSize] = {};
  StateChunk mValues;
  bool mAppended = false;
};
