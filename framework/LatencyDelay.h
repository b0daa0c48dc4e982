#pragma once

#include "WDL_TypedBuf.h"

/**
 * The bypass delay: a ring of mLength samples per delayed channel, so that a bypassed block keeps
 * the latency a processed one reports. Channel k occupies samples k * mLength .. (k + 1) * mLength
 * - 1 of mBuffer; one ring position serves all channels. Only channels below both counts are
 * delayed. [audio thread, plug-in mutex held]
 */
struct LatencyDelay {
  LatencyDelay(int numInputs, int numOutputs, int length);

  /**
   * Delays frames samples of every covered channel: out[k][s] receives the input mLength samples
   * earlier (0 right after a clear), then in[k][s] is stored. Each input sample is read before the
   * output sample is written, so in and out may be the same buffers; a null out only feeds the
   * ring. Does nothing while the buffer is empty or frames <= 0.
   */
  void Run(double** in, double** out, int frames);

  /**
   * Resizes the ring to length samples per channel and clears it; false when it cannot grow (then
   * empty).
   */
  bool Reset(int length);

  WDL_TypedBuf<double> mBuffer;
  int mPosition = 0;
  int mNumInputs;
  int mNumOutputs;
  int mLength = 0;
};
