#pragma once

#include <array>
#include <vector>

#include "FakeHostPlug.h"

/**
 * A small plug-in on the fake host, channel configuration "2-1", with four parameters: a
 * continuous gain in dB, a three-value mode, an integer step count and one left unconfigured.
 * It records its change calls and its block sizes, and applies the gain parameter as a linear
 * factor (kept in a member, as a real plug-in mirrors its parameters) to input 0.
 */
class FixturePlug : public FakeHostPlug {
 public:
  enum Params { kGain = 0, kMode, kSteps, kUnused, kNumParams };

  struct ChangeCall {
    int index;
    double value;   // the parameter's value when the call came, 0 for a message index
    int echoDepth;  // > 0 when the call ran inside the host's echo
  };

  explicit FixturePlug(int latencySamples = 0, int nPresets = 2);

  /**
   * Records the call, then mirrors the gain; a message index (past the parameters) is only
   * recorded.
   */
  void ApplyParamChange(int index) override;
  /** Output 0 = input 0 x the mirrored gain; records the frame count. [audio thread, mutex held] */
  void HandleAudioBlock(double** inputs, double** outputs, int frames) override;

  std::vector<ChangeCall> mChangeCalls;
  double mGainFactor = 1.0;
  // Filled on the audio thread without allocating.
  std::array<int, 64> mBlockFrames{};
  int mBlockCount = 0;
};
