#pragma once

#include <cstdint>

#include "HostId.h"
#include "IParam.h"
#include "IPlugChannels.h"
#include "LatencyDelay.h"
#include "MidiShortMessage.h"
#include "PresetSlot.h"
#include "StateChunk.h"
#include "TransportInfo.h"
#include "WDL_Mutex.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

class IGraphics;

/** The plug-in API a build targets. */
enum ApiKind {
  kApiVST2 = 0,
  kApiVST3 = 1,
  kApiAU = 2,
  kApiRTAS = 3,
  kApiAAX = 4,
  kApiApp = 5,
};

/**
 * Base class of every plug-in: owns the parameters, the preset slots, the channels with their
 * sample buffers, the bypass latency delay, the attached editor and the plug-in mutex. It calls
 * no host: what must reach the host is pure virtual (the host adapter implements it), and every
 * place a plug-in may react is a virtual hook with an empty or locking default.
 *
 * Threads: the host's audio thread (render and bypass, under mPlugMutex), the host's main thread
 * (every other host call, editor events, the redraw timer) and the editor's tick thread
 * (OnGraphicsThreadTick only).
 *
 * The members are the shared state the host adapter, the plug-in class and the editor work on,
 * so they are public.
 */
class IPlugBase {
 public:
  static constexpr int kTitleSize = 128;  // 127 characters and the terminator

  /**
   * channelIOText: blank-separated input-output pairs such as "2-1" (null: no pairs). The three
   * flags are stored and read by nothing.
   */
  IPlugBase(int nParams, const char* channelIOText, int nPresets, const char* effectName,
            const char* productName, const char* makerName, int32_t versionWord, int32_t pluginCode,
            int32_t makerCode, int latencySamples, bool flag1, bool flag2, bool flag3,
            int apiIndex);
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Virtual operations, in the order of the virtual table ----

  /** Deletes the editor first, then parameters, presets, channels and the latency delay. */
  virtual ~IPlugBase();

  /**
   * After the host set the I/O configuration and the sample rate. Default: takes and releases the
   * mutex. [main thread]
   */
  virtual void PrepareForAudio();
  /**
   * A parameter (or, with an index past the parameters, a message) changed. Default: takes and
   * releases the mutex; never indexes the parameters. [main thread, usually plug-in mutex held]
   */
  virtual void ApplyParamChange(int index);
  /**
   * The block hook. Default: copies input j to output j, zeroes outputs without an input. [audio
   * thread, mutex held]
   */
  virtual void HandleAudioBlock(double** inputs, double** outputs, int frames);
  /** The editor was opened in the host's window. [main thread] */
  virtual void OnEditorOpened() {}
  /** The host's idle call. [main thread, no lock] */
  virtual void OnHostIdle() {}
  /** Every tick of the editor's redraw timer, before the redraw. [main thread, no lock] */
  virtual void OnGuiTimer() {}
  /** Every 10 ms on the editor's tick thread. [tick thread, no lock] */
  virtual void OnGraphicsThreadTick() {}
  /** Default: takes and releases the mutex. */
  virtual void OnActivationChange(bool active);
  /**
   * One incoming MIDI message before the block. Default: `EmitMidiMessage`(msg). [audio thread, no
   * lock]
   */
  virtual bool HandleMidiMessage(MidiShortMessage* msg);

  // ---- Saved state, presets and XML preset documents: declared and implemented in their own files
  // ----

  // State chunk (IPlugState.cpp): one native-endian double per parameter in index order, or the
  // XML chunk form while mXmlStateMode is set. [main thread]

  /**
   * XML chunk form (a 32-bit length, then the text of a `PresetXMLTree` document) of values (one
   * per parameter) named presetName (null: the empty text), appended behind what chunk holds.
   * False, appending nothing, when nothing could be printed or the chunk cannot grow.
   */
  virtual bool SerializePresetParam2XMLString(const double* values, StateChunk* chunk,
                                              const char* presetName);
  /** The XML chunk form of the current values, named after preset slot 0. */
  virtual bool SerializeParams2XMLString(StateChunk* chunk);
  /**
   * Reads the XML chunk form at startPos. The whole document is checked before anything changes:
   * on success sets slot 0's name and the named parameters (clamped), runs `ApplyParamChange`
   * for every parameter and returns the position behind the text; on any failure returns 0 and
   * changes nothing.
   */
  virtual int UnSerializeXMLString2Params(StateChunk* chunk, int startPos, bool flaggedOnly);
  /** `SerializeParams`. [main thread; takes mPlugMutex] */
  virtual bool WriteState(StateChunk* chunk);
  /** `UnserializeParams` of every parameter. [main thread; takes mPlugMutex] */
  virtual int ReadState(StateChunk* chunk, int startPos);
  /** `UnserializeParams` with the flag. [main thread; takes mPlugMutex] */
  virtual int ReadStateFlagged(StateChunk* chunk, int startPos, bool flaggedOnly);
  /**
   * Whether values[startIndex + i] equals every parameter i's current value in single precision
   * (difference below 1e-5). Reads NParams() values from startIndex on: the caller supplies them.
   * Always false in XML state mode. No lock.
   */
  virtual bool StateMatches(const double* values, int startIndex);
  /**
   * Appends every parameter's current value (8 bytes each) behind what chunk holds. False when
   * the chunk cannot grow; the values appended so far stay. [main thread; takes mPlugMutex]
   */
  bool SerializeParams(StateChunk* chunk);
  /**
   * Sets the parameters from the values at startPos, clamped into their ranges (a stored NaN
   * leaves its parameter unchanged; with flaggedOnly, parameters whose mRestoreFlag is clear keep
   * their values but still consume their 8 bytes), then runs `ApplyParamChange` for every
   * parameter in index order once all values are set. A chunk that runs short sets the first
   * parameter lacking 8 bytes from 0.0 (clamped) and leaves the later ones. Returns the position
   * behind the last value, -1 when the chunk ran short, or startPos when it is negative.
   * [main thread; takes mPlugMutex]
   */
  int UnserializeParams(StateChunk* chunk, int startPos, bool flaggedOnly);
  /**
   * The first parameter, in index order, whose name equals name exactly, or whose name in the form
   * a preset document gives it (UTF-8, other bytes taken as Latin-1) does; -1 when none does.
   */
  int FindParamIndexByName(const char* name) const;

  // XML preset files (IPlugXmlFiles.cpp). A file's path is basePath, folder and fileName joined
  // as given, without a separator. No lock: they touch parameters and slots directly.

  /**
   * Saves the current values as a preset document. An empty presetName is first set to the name
   * of slot mCurrentPreset (or left empty), and basePath is extended to the full path, both also
   * when the save fails. flaggedOnly leaves out parameters whose mRestoreFlag is clear; withData
   * adds a `Data` element holding data.
   */
  virtual bool SavePresetXMLFile(const WDL_String& vendor, const WDL_String& pluginName,
                                 const WDL_String& version, WDL_String& basePath,
                                 const WDL_String& folder, const WDL_String& fileName,
                                 WDL_String& presetName, bool flaggedOnly, bool withData,
                                 const WDL_String& data);
  /** Whether the file loads and parses as XML of any kind. */
  virtual bool CanLoadPresetXMLFile(const WDL_String& vendor, const WDL_String& pluginName,
                                    const WDL_String& version, const WDL_String& basePath,
                                    const WDL_String& folder, const WDL_String& fileName);
  /**
   * Loads a preset document whose vendor and plug-in name match into the parameters (clamped;
   * no `ApplyParamChange`: the caller runs it), its preset name into presetNameOut and, with
   * withData, its `Data` text into dataOut. The whole file is checked first: false changes
   * nothing.
   */
  virtual bool LoadPresetXMLFile(const WDL_String& vendor, const WDL_String& pluginName,
                                 const WDL_String& version, const WDL_String& basePath,
                                 const WDL_String& folder, const WDL_String& fileName,
                                 WDL_String& presetNameOut, bool flaggedOnly, bool withData,
                                 WDL_String& dataOut);
  /**
   * Loads a preset document into slot: its name, and one value per parameter, the document's
   * (unclamped) where it names the parameter, the default elsewhere. The parameters do not
   * change. The whole file is checked first: false leaves the slot as it was.
   */
  virtual bool LoadPresetXMLFileIntoPreset(const WDL_String& vendor, const WDL_String& pluginName,
                                           const WDL_String& version, PresetSlot* slot,
                                           const WDL_String& basePath, const WDL_String& folder,
                                           const WDL_String& fileName, bool flaggedOnly);

  // Preset makers (IPlugPresets.cpp). [constructing thread, no lock]
  //
  // Each fills its slot (none: it does nothing): marks it filled, sets its name (cut to 255
  // characters) and appends one value per parameter behind what the slot holds (the XML chunk
  // form in XML state mode). The pair-list makers take a count and then that many pairs of an int
  // index and a value; a parameter no pair names takes its current value, and so does one whose
  // pair gives exactly kPresetValueNotGiven; a later pair for an index wins; a pair whose index
  // names no parameter is skipped.
  //
  // The variadic makers read each value by its parameter's kind: an int for boolean, integer and
  // enumeration parameters, a double otherwise (also for an index that names no parameter).
  // Passing the other type is undefined behaviour: our own code calls the typed forms below.

  /** The first unfilled slot from one value per parameter, in index order. */
  virtual void MakePresetFromAllParams(const char* name, ...);
  /** The first unfilled slot from a pair list. */
  virtual void MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  /** The first unfilled slot from every parameter's default. */
  virtual void MakePresetFromDefaults(const char* name);
  /** Slot index, filled or not, from a pair list; an index outside the slots does nothing. */
  virtual void MakePresetAtFromNamedParams(int index, const char* name, int nParamsNamed, ...);
  /** The given slot from a pair list; null does nothing. */
  virtual void FillPresetFromNamedParams(PresetSlot* slot, const char* name, int nParamsNamed, ...);
  /** The given slot from the defaults; null does nothing. */
  virtual void FillPresetFromDefaults(PresetSlot* slot, const char* name);
  /** A new slot (mAppended set) behind the last one, from a pair list. */
  virtual void AppendPresetFromNamedParams(const char* name, int nParamsNamed, ...);

  // Typed forms: values and pairs carry doubles, so no kind can be misread.

  /** As `MakePresetFromAllParams`; parameters past the end of values take their current value. */
  void MakePresetFromValues(const char* name, std::span<const double> values);
  void MakePresetFromPairs(const char* name, std::span<const PresetPair> pairs);
  void MakePresetAtFromPairs(int index, const char* name, std::span<const PresetPair> pairs);
  void FillPresetFromPairs(PresetSlot* slot, const char* name, std::span<const PresetPair> pairs);
  void AppendPresetFromPairs(const char* name, std::span<const PresetPair> pairs);

  /** Removes every unfilled slot; the others keep their order. [main thread] */
  void DropEmptyPresets();
  // ---- (end of saved state, presets and XML preset documents) ----

  /** The host asked the editor window to resize; the request's third argument. [main thread] */
  virtual void OnEditorResizeRequested(int) {}
  /** The editor dropped and re-created its controls and drawing bitmaps. [main thread] */
  virtual void OnEditorControlsRebuilt() {}
  /** Last step of attaching the host's process object (opaque to the framework). [main thread] */
  virtual void OnHostProcessAttached(void* process) { (void)process; }

  /**
   * An editor control changed parameter index to a normalized value: under the mutex, sets it,
   * reports it to the host (whose echo may re-enter and store the host's value) and then runs
   * `ApplyParamChange`. An index outside the parameters does nothing. [main thread]
   */
  virtual void SetParameterFromGUI(int index, double normalized);
  /**
   * As `SetParameterFromGUI`, from a plain or normalized value and without `ApplyParamChange`.
   * [main thread]
   */
  virtual void SetParameterFromGUI1(int index, double value, bool isNormalized);

  /** Begins a user gesture on parameter index. [main thread] */
  virtual void BeginParamChange(int index) = 0;
  /**
   * Reports parameter index's stored value (mCurrent) to the host; the value argument is ignored,
   * so callers store the value first. The host may echo synchronously: before this returns it may
   * re-enter on the same thread, take mPlugMutex, store its quantised value and run
   * `ApplyParamChange`. [main thread]
   */
  virtual void ReportParamChange(int index, double normalized) = 0;
  /** Ends the gesture begun by `BeginParamChange`. [main thread] */
  virtual void EndParamChange(int index) = 0;
  /** Begin, report and end for each host-visible parameter in turn. [main thread] */
  virtual void ReportAllParams() = 0;
  virtual int QuerySamplePosition() = 0;
  virtual double QueryTempo() = 0;
  virtual void QueryTimeSignature(int* numerator, int* denominator) = 0;
  /**
   * Fills what the host knows of its transport into info; writes nothing when it cannot say.
   * [audio thread]
   */
  virtual void QueryTransport(TransportInfo* info) = 0;
  /** The host id (`HostId`); the host adapter identifies the host on its first call. */
  virtual int GetHostId() { return mHostId; }
  virtual int GetApiIndex() { return mApiIndex; }
  virtual bool RequestEditorResize(int width, int height, int flag) = 0;

  /**
   * Takes ownership of the editor: under the mutex has it create its drawing bitmaps, pushes
   * every parameter's normalized value to its controls, then keeps it. Null is ignored, and so is
   * any editor once one is attached (the caller keeps that one). [constructing thread]
   */
  virtual void AdoptGraphics(IGraphics* graphics);
  /**
   * The latency in samples reported to the host (negative counts as 0); resizes and clears the
   * latency delay, which restarts from silence. [audio thread or main thread, mutex held]
   */
  virtual void SetLatencySamples(int samples);
  /** Sends a MIDI message to the host; true when sent. */
  virtual bool EmitMidiMessage(MidiShortMessage* msg) = 0;

  /**
   * Pushes every parameter's plain value to the editor's controls; nothing without an editor. No
   * lock.
   */
  virtual void RefreshAllParamControls();
  /** Tells the host the plug-in's state changed. */
  virtual void MarkHostStateDirty() {}
  /**
   * Sizes every scratch buffer to frames doubles and zeroes it; the same size again changes
   * nothing. [main thread, never inside a block]
   */
  virtual void SetMaxBlockSize(int frames);

  // ---- Parameters ----

  int NParams() const { return mParamList.GetSize(); }
  /** The parameter at index, or null outside [0, NParams()). */
  IParam* GetParam(int index) const { return mParamList.Get(index); }

  /** Only stores the sample rate in Hz. [main thread] */
  void StoreSampleRate(double hz) { mRateHz = hz; }

  // ---- Channels, buffer binding and rendering [audio thread; binding and rendering under
  // mPlugMutex] ----

  int NInChannels() const { return mInputs.GetSize(); }
  int NOutChannels() const { return mOutputs.GetSize(); }

  /**
   * Connects or disconnects inputs first .. first + count - 1 (cut at the input count). A
   * disconnected one reads its scratch.
   */
  void ConnectInputChannels(int first, int count, bool connected);
  void ConnectOutputChannels(int first, int count, bool connected);
  bool IsInputConnected(int i) const;
  bool IsOutputConnected(int i) const;

  /**
   * Gives the host's float buffers, in order, to the connected inputs of the range only, and
   * converts them into the inputs' scratch buffers as doubles (the first mMaxBlockSize frames;
   * a longer block is converted part by part as it is rendered).
   */
  void BindFloatInputs(int first, int count, float** hostInputs, int frames);
  /** Gives the host's float buffers, in order, to the connected outputs of the range only. */
  void BindFloatOutputs(int first, int count, float** hostOutputs);

  /**
   * Feeds the latency delay (when there is latency), then runs `HandleAudioBlock`. At most
   * mMaxBlockSize frames.
   */
  void RenderProcessed(int frames);
  /**
   * Renders a bound host block and converts the connected outputs back to float. A block longer
   * than mMaxBlockSize is rendered in parts of at most mMaxBlockSize frames; with no scratch
   * space at all (mMaxBlockSize 0) the connected outputs get silence.
   */
  void RenderProcessedToFloat(int frames);
  /**
   * Input to output through the latency delay, or a straight copy without latency; never the block
   * hook.
   */
  void RenderBypassed(int frames);
  void RenderBypassedToFloat(int frames);
  /**
   * Zeroes every scratch buffer (mMaxBlockSize doubles each). [main thread, never inside a block]
   */
  void ClearScratchBuffers();

  // ---- Host identification ----

  /**
   * Identifies the host by its product text and stores its version word (major.minor.patch in
   * bytes 2..0).
   */
  void SetHost(const char* productText, int version);
  /** The display name of `GetHostId`(). */
  WDL_String GetHostDisplayName();
  /** The name of `GetApiIndex`(), or an empty text. */
  const char* GetApiName();
  const char* GetArchName() const { return "x32"; }

  // ---- Members, in declaration order ----

  WDL_PtrList<ChannelIOSpec> mChannelIOSpecs;
  WDL_Mutex mPlugMutex;
  char mEffectTitle[kTitleSize] = {};
  char mProductTitle[kTitleSize] = {};
  char mMakerTitle[kTitleSize] = {};
  int32_t mPluginCode;
  int32_t mMakerCode;
  int32_t mVersionWord;  // major in bits 16 and up, minor in bits 8-15, patch in bits 0-7
  int mApiIndex;         // ApiKind
  int mHostId = kHostIdNotSet;
  int mHostVersionWord = 0;
  bool mXmlStateMode = false;
  WDL_String mVendorText;
  WDL_String mPluginNameText;
  WDL_String mVersionText;
  bool mFlags[3];
  int mCurrentPreset = 0;
  double mRateHz = 44100.0;
  int mMaxBlockSize = 0;  // frames each scratch buffer holds
  int mLatencySamples;
  LatencyDelay* mLatencyDelay = nullptr;   // owned; created by the host adapter
  IGraphics* mAttachedGraphics = nullptr;  // owned once adopted
  WDL_PtrList<IParam> mParamList;
  WDL_PtrList<PresetSlot> mPresetSlots;
  WDL_TypedBuf<double*> mInputSamplePtrs{64};
  WDL_TypedBuf<double*> mOutputSamplePtrs{64};
  WDL_PtrList<InputChannel> mInputs;
  WDL_PtrList<OutputChannel> mOutputs;
  /** A block of audio went by bypassed since the block hook last ran, so whatever the hook keeps
   *  of the signal has missed it. Set by `RenderBypassed`, cleared once `HandleAudioBlock` has
   *  returned. [audio thread, plug-in mutex held] */
  bool mBypassedSinceLastBlock = false;

 private:
  void CreateChannels(const char* channelIOText);
  void ConvertInputs(int offset, int frames);
  void ConvertOutputs(int offset, int frames);
  void ZeroHostOutputs(int frames);
  void RenderBoundToFloat(int frames, bool processed);
};
