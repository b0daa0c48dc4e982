#include <cstring>

#include "Malvoren.h"
#include "TransportInfo.h"

void CopyInputsToOutputs(double** inputs, double** outputs, int frames, int channels,
                         int outputOffset) {
  if (!inputs || !outputs || frames <= 0) return;
  for (int c = 0; c < channels; ++c) {
    const double* in = inputs[c];
    double* out = outputs[c];
    if (!in || !out) continue;
    // The framework may hand the same buffer in and out.
    std::memmove(out + outputOffset, in, static_cast<size_t>(frames) * sizeof(double));
  }
}

void Malvoren::HandleAudioBlock(double** inputs, double** outputs, int frames) {
  // A latency the handler changed reaches the host now, at the start of the block after it.
  if (mWantedLatency != mLatencySamples) SetLatencySamples(mWantedLatency);

  int connectedInputs = 0;
  for (int i = 0; i < NInChannels(); ++i) connectedInputs += IsInputConnected(i) ? 1 : 0;
  int connectedOutputs = 0;
  for (int i = 0; i < NOutChannels(); ++i) connectedOutputs += IsOutputConnected(i) ? 1 : 0;

  if (mBypassedSinceLastBlock) mLookAheadStale = true;

  bool ride = true;
  if (mSync != 0) {
    TransportInfo transport;  // the host leaves it as preset when it gives no transport
    QueryTransport(&transport);
    if (transport.mBeatsPerMinute == -1.0) {
      // No transport information: ride as without Sync.
    } else if (transport.mIsPlaying) {
      if (!mTransportRunning) {
        // A transport start: the ride restarts, and so does its look-ahead, even for the first
        // start after construction.
        ClearRideState();
        ClearScopeHistory();
        mLookAheadStale = true;
      }
    } else {
      ride = false;
    }
  }

  if (ride) {
    if (mLookAheadStale) {
      // What the lines hold is from before the rest: the audio of another play position (or of
      // none the host plays now) and the ride of then. They give silence, 0 dB and a closed gate
      // for one look-ahead instead, to the output, the scope and the host's automation alike.
      ClearDelayLines();
      mLookAheadStale = false;
    }
    mTransportRunning = true;
    RideSamples(inputs, outputs, frames, connectedInputs, connectedOutputs);
  } else {
    // The transport stands: the input passes unprocessed (no delay, gain or volume), and the
    // meters, the published values and both counters rest.
    mTransportRunning = false;
    mLookAheadStale = true;
    CopyInputsToOutputs(inputs, outputs, frames, connectedOutputs, 0);
  }

  if (mTransportRunning) {
    // At most one scope point and one tick per block, however long; the remainder carries.
    mScopeCounter += frames;
    if (mScopeCounter >= mScopeSamples) {
      mScopeCounter %= mScopeSamples;
      PushScopePoint();
      MarkScopeDirty();
    }
    mAutomationCounter += frames;
    if (mAutomationCounter >= mAutomationSamples) {
      mAutomationCounter %= mAutomationSamples;
      if (mAutomation.load(std::memory_order_relaxed) != kAutomationOff) {
        mAutomationTick.store(true, std::memory_order_relaxed);
      }
    }
  }

  CopyScopeReferences();
  MarkScopeDirty();
}
