#pragma once

#include <thread>
#include <vector>

#include "IPlugBase.h"

/**
 * A plug-in base with a scriptable fake host behind its pure host operations. It records every
 * begin/report/end notification and can echo a reported value straight back like the real host:
 * synchronously, on the reporting thread and inside the report, quantised the way a host control
 * represents it, through `SetParamFromHost` (which takes the plug-in mutex again, moves the
 * editor's controls, stores the value and runs `ApplyParamChange`).
 */
class FakeHostPlug : public IPlugBase {
 public:
  struct HostEvent {
    enum Kind { kBegin, kReport, kEnd };
    Kind kind;
    int index;
    double value;  // kReport: the parameter's stored value the host received
    std::thread::id thread;
  };

  /** Every argument of IPlugBase. */
  FakeHostPlug(int nParams, const char* channelIOText, int nPresets, const char* effectName,
               const char* productName, const char* makerName, int32_t versionWord,
               int32_t pluginCode, int32_t makerCode, int latencySamples, bool flag1, bool flag2,
               bool flag3, int apiIndex);
  /** Fixture defaults for the names, codes and flags; API RTAS. */
  FakeHostPlug(int nParams, const char* channelIOText, int nPresets, int latencySamples = 0);

  /**
   * What the host adapter's constructor does: creates the latency delay (when there are inputs),
   * connects every channel and sizes the scratch buffers.
   */
  void SetUpLikeHostAdapter(int maxBlockSize = 1024);

  /**
   * One host block like the adapter's render: under the plug-in mutex binds all inputs and outputs
   * (only the connected ones take buffers, in order), renders processed or bypassed, converts back.
   */
  void RenderHostBlock(float** inputs, float** outputs, int frames, bool bypassed = false);

  /**
   * Echo every report back, synchronously. Discrete kinds come back truncated toward zero to an
   * integer; continuous ones rounded to the nearest multiple of continuousStep above the minimum
   * (0 or less: unchanged). Kind 0 has no host control and is never echoed.
   */
  void EnableEcho(double continuousStep);
  void DisableEcho() { mEchoEnabled = false; }
  /** The quantisation the echo applies to a plain value of parameter index. */
  double QuantizeLikeHost(int index, double value) const;

  /**
   * The host sets parameter index to a plain value, as the adapter does for a host control change.
   */
  void SetParamFromHost(int index, double value);

  void BeginParamChange(int index) override;
  void ReportParamChange(int index, double normalized) override;
  void EndParamChange(int index) override;
  void ReportAllParams() override;
  int QuerySamplePosition() override { return mSamplePosition; }
  double QueryTempo() override { return mTempo; }
  void QueryTimeSignature(int* numerator, int* denominator) override;
  /** Writes mTransport while mHasTransport, else nothing. */
  void QueryTransport(TransportInfo* info) override;
  bool RequestEditorResize(int width, int height, int flag) override;
  /** The fake host takes no MIDI: always false. */
  bool EmitMidiMessage(MidiShortMessage* msg) override;
  void MarkHostStateDirty() override { ++mHostStateDirtyCount; }

  std::vector<HostEvent> mHostEvents;
  int mEchoCount = 0;
  int mEchoDepth = 0;  // > 0 while an echo runs
  /** How many parameters `ReportAllParams` walks; -1 means all. */
  int mHostParamCount = -1;
  int mSamplePosition = 0;
  double mTempo = 120.0;
  int mMeterTop = 4;
  int mMeterBottom = 4;
  bool mHasTransport = false;
  TransportInfo mTransport;
  int mResizeRequests = 0;
  int mEmittedMidi = 0;
  int mHostStateDirtyCount = 0;

 private:
  bool mEchoEnabled = false;
  double mEchoStep = 0.0;
};
