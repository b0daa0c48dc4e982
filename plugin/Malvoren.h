#pragma once

#include <atomic>
#include <bitset>

#include "IPlugRTAS.h"
#include "MalvorenParams.h"
#include "RideProcessor.h"
#include "WDL_Mutex.h"

class IGraphics;
class ILoudnessScope;

/**
 * For each channel c in 0 .. channels - 1, copies frames samples from inputs[c] to
 * outputs[c] + outputOffset; a channel whose input or output pointer is null is skipped. The
 * buffers may be the same. [audio thread]
 */
void CopyInputsToOutputs(double** inputs, double** outputs, int frames, int channels,
                         int outputOffset);

/**
 * The process-wide mutex that serialises the construction of every plug-in instance. Created on
 * first use (concurrent first uses create it once) and destroyed when the process exits. Nothing
 * but `CreatePlugInstance` takes it in the plug-in; it is reachable so that a caller can see the
 * serialisation. [any thread]
 */
WDL_Mutex& PlugConstructionMutex();

/**
 * The plug-in: an automatic gain rider for a mono track with a side chain ("2-1"). It is the
 * RTAS plug-in (`IPlugRTAS`) and the ride DSP (`RideProcessor`, whose mirrors, blocks and ride
 * loop `RideSamples` it keeps up to date) at once; this class adds the audio block around the
 * loop, the parameter-change handler, the DSP rebuild, the scope and automation pacing and the
 * lifecycle hooks.
 *
 * Made only through `CreatePlugInstance` (PlugInstanceFactory.h), which the host's process
 * object calls and which serialises construction across the process; the process owns the
 * instance and deletes it through the virtual destructor.
 *
 * The editor, its layout, the level scope (`mScope`) and the preset dump are reached only
 * through the guarded editor steps in MalvorenEditor.cpp and MalvorenScope.cpp: without an
 * editor, or without a scope control, every one of them does nothing and the plug-in rides as
 * usual.
 *
 * Threads and locks: the audio block runs on the host's audio thread under the recursive
 * plug-in mutex `mPlugMutex`; the handler, `PrepareForAudio`, `RebuildDsp` and
 * `OnActivationChange` take the same mutex on the thread of their caller, so the mirrors the
 * loop reads are plain members. `OnHostIdle` and `OnGuiTimer` run on the main thread without it;
 * what they share with the audio thread (`mAutomationTick`, `mCurrentGain`, `mAutomation`) is
 * atomic with relaxed order: each is a single value, and a late or doubled automation tick only
 * delays or repeats one report.
 */
class Malvoren : public IPlugRTAS, public RideProcessor {
 public:
  /** Host-visible parameters (the host adapter walks this many; 30 of them have controls). */
  static constexpr int kHostParamCount = 32;
  /** Message number past the parameters: a Shift-click on the editor's click area. */
  static constexpr int kMsgPresetDump = 39;
  static constexpr int kEditorWidth = 1008;
  static constexpr int kEditorHeight = 584;

  /**
   * Builds the DSP for the construction rate (44100 Hz) and block size (1024), configures the
   * parameters (each just before its editor control, once there is an editor), stores the
   * factory presets "Default" and "Reset" and pushes every value to the editor's controls.
   * [the thread that creates the process; call through `CreatePlugInstance`]
   */
  Malvoren();
  /** Stops the editor's tick thread first, so no hook runs on a half-destroyed plug-in. */
  ~Malvoren() override;

  // ---- Hooks of the plug-in base ----

  /**
   * The host set its sample rate and block size: rebuilds the DSP when either differs from what
   * it was built for. A rate that is not a positive finite number is ignored (the DSP keeps its
   * rate). [main thread; takes the plug-in mutex]
   */
  void PrepareForAudio() override;
  /**
   * Parameter index (0 .. 29) or message index (39) changed: updates the mirror and the DSP
   * blocks it affects, keeps LowCut <= HighCut and RangeMin <= RangeMax through the editor's
   * controls, then recomputes the wanted latency. Any other index only runs the latency step.
   * Re-entered by the host's echo and by the bound push. [main or host thread; takes the
   * plug-in mutex]
   */
  void ApplyParamChange(int index) override;
  /**
   * One block: hands a changed latency over, follows the transport when Sync is on, rides (or,
   * with a stopped transport, copies the input through), paces the scope points and automation
   * ticks and copies the reference levels to the scope. [audio thread, plug-in mutex held]
   */
  void HandleAudioBlock(double** inputs, double** outputs, int frames) override;
  /** Marks the level scope dirty. [main thread, no lock] */
  void OnHostIdle() override;
  /**
   * The ride-gain automation writer, on every redraw-timer tick while the editor is open: when a
   * tick is pending and Automation is not off, reports the published gain (limited to
   * -24 .. 24 dB) as CurrentGain. At most one report per call. [main thread, no lock]
   */
  void OnGuiTimer() override;
  /** In WaveLab, with Sync on, an activation restarts the ride and the scope. Any activation
   * change clears the look-ahead before the ride runs again. [takes the plug-in mutex] */
  void OnActivationChange(bool active) override;

  // ---- DSP maintenance ----

  /**
   * Designs the filters, sizes the delay lines (3000 ms at the DSP rate, reallocated only when
   * that capacity changes) and restarts the meters, smoothing, scope and automation counters
   * for `mDspSampleRate`; the lines are cleared before the ride next runs. Allocates. [main
   * thread; takes the plug-in mutex]
   */
  void RebuildDsp();
  /** Restarts the smoothed gain and the four detector and output meters (not the noise meter).
   * [plug-in mutex held] */
  void ClearRideState();
  /**
   * For the hosts that read the latency at once (StudioOne, FL Studio, Waveform, Sadie, Logic):
   * hands latencySamples to the base now. Elsewhere (Pro Tools included) the next block does.
   * [plug-in mutex held]
   */
  void ReportLatencyNow(int latencySamples);
  /**
   * The developer preset dump (Shift-click on the editor's click area): the current values as
   * preset source text in the folder that holds the plug-in bundle. [main thread, plug-in mutex
   * held]
   */
  void DumpPresetSource(IGraphics* graphics);

  // ---- Members (public like the base's: the shared state tests and the editor read) ----

  /** Control-list index of the hidden control bound to CurrentGain; -1 until the layout adds it. */
  int mGainDisplayControl = -1;
  /** Control-list index of the level scope; -1 until the layout adds it. */
  int mScopeControl = -1;
  /** The level scope control, owned by the editor; null until the layout adds it. */
  ILoudnessScope* mScope = nullptr;
  int mScopeSamples;                  // samples per scope point, at least 1
  int mScopeCounter = 0;              // samples since the last scope point
  int mAutomationSamples;             // samples per automation tick, at least 1
  int mAutomationCounter = 0;         // samples since the last automation tick
  double mScopeInterval = 100.0;      // ms between scope points
  double mAutomationInterval = 10.0;  // ms between automation ticks
  /** The ride ran in the last block. [audio thread] */
  bool mTransportRunning = false;
  /** The ride has rested (a stopped transport, a bypassed block, a rebuild, an activation
   *  change) since it last ran: the look-ahead lines still hold audio and ride from before, and
   *  the next block that rides clears them first. [plug-in mutex held] */
  bool mLookAheadStale = false;
  /** Raised by the audio block every 10 ms of ridden audio, cleared by `OnGuiTimer`. */
  std::atomic<bool> mAutomationTick{false};
  /** Factory presets made by the constructor. */
  int mmax_presets = 0;
  int mDspBlockSize;       // block size the DSP is built for
  int mWantedLatency = 0;  // samples; handed to the base at the start of the next block

 private:
  // Editor steps (MalvorenEditor.cpp).
  /** The editor of 1008 by 584 pixels, or null while the plug-in is built without one. */
  IGraphics* MakeEditor();
  /** Configures every parameter in layout order and adds each control right after its parameter. */
  void AttachEditorLayout(IGraphics* graphics);
  /** Configures one parameter; the mirrored ones take their member's initial value as default. */
  void ConfigureParamFromMirror(int index);

  // Level-scope steps (MalvorenScope.cpp); each does nothing without a scope.
  void PushScopePoint();
  void ClearScopeHistory();
  void CopyScopeReferences();
  /** Parameters kXScale .. kScreenOn (kScopeReset excepted) to the scope's view settings. */
  void ApplyScopeView(int index, double value);
  /** `IControl::MarkDirty`(true) on the scope's entry of the editor's control list. */
  void MarkScopeDirty();

  // Parameter-change steps (MalvorenParamChange.cpp).
  /**
   * Moves the editor's controls of parameter index to bounded (a value of its own range) unless
   * its value already lies within one host-control step of it; a control that takes it passes
   * it on through `SetParameterFromGUI`, which reports it and re-enters the handler. While one
   * runs for an index, a nested call for it does not push again.
   */
  void PushBoundThroughControls(int index, double bounded);
  /** The value of parameter index (0.0 for an index without a parameter). */
  double ParamValue(int index) const;
  /**
   * The rate the latency is computed at: the base's, while it is a positive finite number,
   * else the rate the DSP kept.
   */
  double LatencyRate() const;
  /** Grows the bypass latency delay's storage to the longest latency, so the audio thread never
   * allocates. */
  void ReserveLatencyDelay();

  /** The indices whose bound push is running. [plug-in mutex held] */
  std::bitset<kNumParams> mBoundPushRunning;
};
