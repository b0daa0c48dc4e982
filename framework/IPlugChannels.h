#pragma once

#include "WDL_TypedBuf.h"

/** One legal input/output pair of the channel configuration. */
struct ChannelIOSpec {
  int mNumInputs = 0;
  int mNumOutputs = 0;
};

/**
 * One input channel. The block hook reads the sample pointer in `*mDataSlot` (the channel's entry
 * of `IPlugBase::mInputSamplePtrs`): the converted host samples while connected, the scratch
 * buffer's silence (or the last block converted into it) while disconnected.
 */
struct InputChannel {
  bool mConnected = false;
  double** mDataSlot = nullptr;
  WDL_TypedBuf<double> mScratch;
  /**
   * The host's float buffer bound for the current block, kept so a long block can be rendered in
   * parts.
   */
  const float* mHostFloatData = nullptr;
};

/**
 * One output channel: the block hook writes its scratch buffer, which goes back to mHostFloatData.
 */
struct OutputChannel {
  bool mConnected = false;
  double** mDataSlot = nullptr;
  float* mHostFloatData = nullptr;
  WDL_TypedBuf<double> mScratch;
};
