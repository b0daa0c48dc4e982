#include <algorithm>
#include <cstring>

#include "Malvoren.h"
#include "TransportInfo.h"

namespace {

/**
 * Fills what a delay line will read next with value: its first `length` samples and, after a
 * shrink, the one sample at its position that is read once before the ring wraps. Allocates
 * nothing.
 */
void FillDelayLine(DelayLine& line, double value) {
  if (!line.buffer || line.length == 0) return;
  const int readable = std::min(line.capacity, std::max(line.length, line.position + 1));
  std::fill_n(line.buffer.get(), readable, value);
}

}  // namespace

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

  bool ride = true;
  if (mSync != 0) {
    TransportInfo transport;  // the host leaves it as preset when it gives no transport
    QueryTransport(&transport);
    if (transport.mBeatsPerMinute == -1.0) {
      // No transport information: ride as without Sync.
    } else if (transport.mIsPlaying) {
      if (!mTransportRunning) {
        // A transport start: the ride restarts, and the look-ahead lines forget the audio of
        // the previous play position, which would otherwise be heard first. The gain and gate
        // lines forget the old ride too: for one look-ahead they publish the cleared ride
        // (0 dB, gate closed) instead of replaying it to the scope and the host's automation.
        ClearRideState();
        ClearScopeHistory();
        for (int line = 0; line < 4; ++line) FillDelayLine(mDelays[line], 0.0);
        FillDelayLine(mDelays[4], 1.0);
        FillDelayLine(mDelays[5], 0.0);
      }
    } else {
      ride = false;
    }
  }

  if (ride) {
    mTransportRunning = true;
    RideSamples(inputs, outputs, frames, connectedInputs, connectedOutputs);
  } else {
    // The transport stands: the input passes unprocessed (no delay, gain or volume), and the
    // meters, the published values and both counters rest.
    mTransportRunning = false;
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
