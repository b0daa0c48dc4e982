#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "IPlugBase.h"

class CPluginControl;
class IPlugProcessRTAS;

/**
 * The plug-in base for the RTAS host. Implements the host-facing operations of `IPlugBase` by
 * forwarding them to the process the host library made for the instance and to the host
 * controls that process registered, and offers the process the entry points the host drives.
 *
 * Host control numbering: control 1 is the master bypass; parameter i is control i + 2
 * (`HostControlIndex`, `ParamIndexOfControl`).
 */
class IPlugRTAS : public IPlugBase {
 public:
  /** The host control of the master bypass, the first one the process registers. */
  static constexpr int kMasterBypassControl = 1;
  /** The host control index of parameter paramIndex. */
  static constexpr int HostControlIndex(int paramIndex) { return paramIndex + 2; }
  /** The parameter index of host control controlIndex (negative for the master bypass). */
  static constexpr int ParamIndexOfControl(int controlIndex) { return controlIndex - 2; }

  /**
   * hostParamCount: how many parameters `ReportAllParams` walks. Then the arguments of
   * `IPlugBase` other than its API index (always RTAS here). sideChainInputs is not used: the
   * side-chain input follows the host's notifications.
   */
  IPlugRTAS(int hostParamCount, int nParams, const char* channelIOText, int nPresets,
            const char* effectName, const char* productName, const char* makerName,
            int32_t versionWord, int32_t pluginCode, int32_t makerCode, int latencySamples,
            bool flag1, bool flag2, bool flag3, int sideChainInputs);
  ~IPlugRTAS() override = default;

  // ---- Host-facing operations of IPlugBase ----

  /** Starts a gesture on the parameter's host control; nothing without one. [main thread] */
  void BeginParamChange(int index) override;
  /**
   * Sends the parameter's stored value to its host control (discrete kinds truncated toward
   * zero). In the library's direct mode the value comes back through `SetParamFromHost` before
   * this returns. A value that is not a number is not sent. [main thread]
   */
  void ReportParamChange(int index, double ignored) override;
  void EndParamChange(int index) override;
  /** Begin, report and end for parameters 0 .. mHostParamCount - 1 in turn. [main thread] */
  void ReportAllParams() override;
  int QuerySamplePosition() override;
  double QueryTempo() override;
  void QueryTimeSignature(int* numerator, int* denominator) override;
  /** Writes nothing when the host gives no transport. [audio thread] */
  void QueryTransport(TransportInfo* info) override;
  /** Identifies the host as "ProTools" on the first call (version 10 before a process is attached).
   */
  int GetHostId() override;
  /** Always true. [main thread] */
  bool RequestEditorResize(int width, int height, int flag) override;
  /** The plug-in sends no MIDI: false. */
  bool EmitMidiMessage(MidiShortMessage* msg) override;
  void MarkHostStateDirty() override;

  // ---- Entry points for the process ----

  /** Once, from the process constructor: keeps it, drops empty presets, takes the host's block
   * size. [main thread] */
  void AttachProcess(IPlugProcessRTAS* process);
  /** Connects inputs 0 .. n - 1 (one more while the side chain is connected) and outputs 0 .. m
   * - 1. */
  void ConnectHostChannels(int hostInputs, int hostOutputs);
  /**
   * As above, with the side-chain input connected exactly when withSideChain is set. The render
   * path passes whether the library handed over a side-chain buffer for the block, which is what
   * the block's input array holds even while a notification is still on its way. [audio thread]
   */
  void ConnectHostChannels(int hostInputs, int hostOutputs, bool withSideChain);
  /** One processed block, from binding to conversion back.
   * [audio thread, takes the plug-in mutex] */
  void ProcessHostAudio(float** inputs, float** outputs, int frames);
  /** One bypassed block: input to output through the latency delay.
   * [audio thread, takes the plug-in mutex] */
  void BypassHostAudio(float** inputs, float** outputs, int frames);
  /**
   * The library stored a value in host control index: moves the bound editor controls (unclamped
   * value), stores the value limited to the parameter's range and runs `ApplyParamChange`.
   * Invalid indices, the master bypass and controls of another class are ignored, and so is the
   * echo of a value sent before the last restore. [the thread the library stores on (for an
   * echo, the reporting thread), takes the plug-in mutex]
   */
  void SetParamFromHost(int index);
  /** The host connected or removed the side-chain source; a change clears the scratch buffers.
   * [main thread, takes the plug-in mutex] */
  void NoteSideChainState(bool connected);
  /**
   * Sends parameter index's stored value to its host control, as a report does, but without the
   * overridable `ReportParamChange` (a state restore pushes every value this way). Nothing without
   * a process, a host control or a number to send. [main thread, takes the plug-in mutex]
   */
  void SendParamToHostControl(int index);
  /**
   * As `SendParamToHostControl`, for a restore: when the value sent comes back from the host
   * control, it leaves a continuous parameter at the restored value instead of the control's
   * step, so a restored state saves to the bytes it was restored from.
   * [main thread, takes the plug-in mutex]
   */
  void SendRestoredParamToHostControl(int index);
  /**
   * A restore begins: every value sent to a host control and not yet come back belongs to the
   * state the restore replaces, so when it does come back it changes nothing.
   * [main thread, takes the plug-in mutex]
   */
  void BeginHostRestore();

  // ---- Members ----

  /** Read by every block on the audio thread, changed by the host's notifications. */
  std::atomic<bool> mSideChainConnected{false};
  IPlugProcessRTAS* mHostProcess = nullptr;  // not owned: the process owns the plug-in
  int mHostParamCount;

 private:
  /** The host control of parameter index; null without a process, without such a parameter or
   * without a control there. */
  CPluginControl* HostControlOfParam(int index) const;
  /** The control value that stands for the parameter's stored value; false where none does. */
  bool ControlValueOfParam(int index, int32_t* controlValue) const;
  void RenderHostBlock(float** inputs, float** outputs, int frames, bool processed);
  /** Zeroes the scratch of every input the last block converted host samples into and this block
   * leaves disconnected. [audio thread, plug-in mutex held] */
  void SilenceInputsDisconnectedSinceLastBlock();

  /** How many inputs, from the first, the last rendered block had connected. [plug-in mutex] */
  int mInputsHeardLastBlock = 0;

  /** A value sent to a host control, as it will come back. */
  struct SentValue {
    int32_t controlValue = 0;
    bool restored = false;  // a continuous parameter's restored value, kept exactly
    double value = 0.0;     // that value
  };
  /**
   * The traffic with one parameter's host control. The library passes a write on either inside
   * the write (the echo lands while `inWrite` is set) or later, in the order written (then the
   * write waits in `awaited` until a value equal to it lands; the writes before it are then given
   * up, as a host may drop or merge writes). [plug-in mutex]
   */
  /** The writes a parameter's traffic waits for at most; older ones are given up. */
  static constexpr size_t kMostAwaited = 64;
  struct HostTraffic {
    std::deque<SentValue> awaited;
    size_t staleCount = 0;  // the first of awaited, sent before the last restore
    const SentValue* inWrite = nullptr;
    bool landedInWrite = false;
  };
  void SendToHostControl(int index, const SentValue& sent);
  /** The value the host stored in parameter index's control, just read as value, is an echo to
   * drop (false), or the value to take, which it may replace with a restored one. */
  bool TakeLandedValue(int index, int32_t controlValue, double* value);

  std::vector<HostTraffic> mHostTraffic;  // per parameter
};
