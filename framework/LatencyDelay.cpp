/*
 * Delays audio by a fixed number of samples with a ring whose position carries over between calls,
 * so the delay does not depend on block size. Reset, also called by the constructor, must size the
 * ring before Run has any effect.
 */
#include "LatencyDelay.h"

LatencyDelay::LatencyDelay(int numInputs, int numOutputs, int length)
    : mNumInputs(numInputs > 0 ? numInputs : 0), mNumOutputs(numOutputs > 0 ? numOutputs : 0) {
  Reset(length);
}

bool LatencyDelay::Reset(int length) {
  if (length < 0) length = 0;
  // Multiplied in 64 bits, so an oversized product is caught by the check below instead of
  // overflowing int.
  const long long samples = static_cast<long long>(length) * mNumInputs;
  mPosition = 0;
  if (samples > 0x7fffffffLL || !mBuffer.Resize(static_cast<int>(samples))) {
    // Storage keeps its capacity; an empty ring makes the bypass copy straight through.
    mBuffer.Resize(0);
    mLength = 0;
    return false;
  }
  mLength = length;
  mBuffer.Zero();
  return true;
}

void LatencyDelay::Run(double** in, double** out, int frames) {
  if (mBuffer.GetSize() == 0 || mLength <= 0 || frames <= 0) return;
  const int channels = mNumInputs < mNumOutputs ? mNumInputs : mNumOutputs;
  double* ring = mBuffer.Get();
  for (int s = 0; s < frames; ++s) {
    for (int k = 0; k < channels; ++k) {
      // With mLength 4 and mPosition 2, channel 1 uses ring[6], which holds its input from four
      // frames ago.
      double& slot = ring[k * mLength + mPosition];
      const double x = in[k][s];
      if (out) out[k][s] = slot;
      slot = x;
    }
    if (++mPosition == mLength) mPosition = 0;
  }
}
