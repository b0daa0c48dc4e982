#pragma once

#include <cstdint>

/** One incoming MIDI message; mOffset is the sample offset within the block. */
struct MidiShortMessage {
  int mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;
};
