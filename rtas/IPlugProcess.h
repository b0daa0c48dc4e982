#pragma once

#include <cstdint>
#include <vector>

#include "CEffectProcess.h"
#include "ProcessInterface.h"
#include "RtasTypes.h"

class CPlugInView;
class DirectMidiClient;
class EditorInterface;
class IGraphics;
class IPlugDigiView;
class IPlugRTAS;

/**
 * The per-instance process: the library's effect process and the owner of the plug-in instance
 * (made through `MakePlugInstance`, PlugInstanceFactory.h). It answers the library's callbacks
 * with plug-in, editor and host-control operations. Abstract: the real-time process below
 * supplies the block size and the transport.
 *
 * Threads: every callback comes on the thread the host calls the library on (the main thread),
 * except the render path. The process has no lock of its own; the operations that reach the
 * plug-in's state take the plug-in mutex, as their brackets say. Brackets that name no mutex: the
 * operation takes none.
 */
class IPlugProcess : public virtual CEffectProcess, public ProcessInterface {
 public:
  /** The plug-in's name followed by this is the name of the direct MIDI client. */
  static constexpr const char* kMidiClientSuffix = " Midi";
  /** Host control ID of parameter i: ' ld ' with i added to its last byte. */
  static constexpr uint32_t kParamControlIdBase = 0x206C6420;

  /** chunkId: the ID of the one settings chunk (the plug-in's unique ID). Makes the plug-in.
   * [main thread] */
  explicit IPlugProcess(uint32_t chunkId);
  /** Deletes the bridge (every view handed out and still held then draws nothing), unregisters
   * the MIDI client (null when none), deletes the plug-in. [main thread] */
  ~IPlugProcess() override;

  // ---- ProcessInterface ----
  /** Caches the value in the control (when there is one), then writes it through the library.
   * [main thread; in the direct write mode the echo takes the plug-in mutex] */
  RtasStatus SetHostControlValue(int index, int32_t value) override;
  /** [main thread] */
  RtasStatus GetHostControlValue(int index, int32_t* out) override;
  /** [main thread] */
  RtasStatus GetHostControlDefault(int index, int32_t* out) override;
  /** Replaces the bridge without deleting a previous one. [main thread] */
  void SetEditor(EditorInterface* editor) override;
  /** The host starts an automation gesture on the control. [main thread] */
  RtasStatus TouchHostControl(int index) override;
  /** The host ends it. [main thread] */
  RtasStatus ReleaseHostControl(int index) override;
  /** The library's idle work for the process, then a yield of the bundle group's critical section.
   * [main thread; each value the host sends back takes the plug-in mutex] */
  void IdleAndYield() override;
  /** Null. [any thread] */
  void* GetStoredHandle() override;
  /** Makes the bundle's resource file current; returns the previous one. [main thread] */
  short UseBundleResources() override;
  /** [main thread] */
  void RestoreResources(short previous) override;

  // ---- Library callbacks and the process's own operations ----
  /** The library's idle callback: its idle work, then the plug-in's idle hook.
   * [main thread; each value the host sends back takes the plug-in mutex] */
  void HostIdle() override;
  /** The host control of the parameter the editor remembered from an automation click (once), else
   * 0. [main thread] */
  RtasStatus GetControlUnderMouse(HostPoint point, int* out) override;
  /** The library stored a value: passes it to the plug-in, except for the master bypass and invalid
   * indices. [main thread, takes the plug-in mutex] */
  void ApplyHostValue(int index) override;
  /** The plug-in, or null. [any thread] */
  virtual IPlugRTAS* FetchPlug() { return mPlugInstance; }
  /** The plug-in's editor, or null without a plug-in. [main thread] */
  virtual IGraphics* FetchGraphics();
  /** Adds one to the library's change counter: the host learns that the settings changed.
   * [main thread] */
  virtual void MarkHostStateDirty();
  /** Highlights nothing; 0. [main thread] */
  RtasStatus SetControlHighlight(int index, bool on, short color) override;

  // ---- The settings chunk: one chunk, mChunkId, holding the plug-in's state behind the host's
  // 56-byte header. Unknown IDs and indices give kRtasErrNoSuchChunk and change nothing. ----

  /** 1. [main thread] */
  RtasStatus GetChunkCount(int32_t* out) override;
  /** Index 1 is mChunkId; any other index leaves out alone. [main thread] */
  RtasStatus GetChunkIdAt(int index, uint32_t* out) override;
  /** The state's byte count + 56; kRtasErrNoSuchChunk also when the state cannot be written.
   * [main thread, takes the plug-in mutex] */
  RtasStatus GetStateChunkSize(uint32_t chunkId, int32_t* sizeOut) override;
  /** Writes the size field and the state from byte 56 on; no other header byte.
   * [main thread, takes the plug-in mutex] */
  RtasStatus GetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) override;
  /**
   * Restores the state the record's size field says it holds (nothing below 56), pushes every
   * parameter to its host control (each push echoes in the direct write mode) and counts one
   * change. 0 whatever the state held. [main thread, takes the plug-in mutex for the restore and
   * again for each echo]
   */
  RtasStatus SetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) override;
  /**
   * Whether the stored state matches the current one. A record whose ID is not mChunkId gives
   * kRtasErrNoSuchChunk; one too short to hold a value per parameter matches nothing.
   * [main thread]
   */
  RtasStatus CompareStateChunk(SFicPlugInChunk* record, bool* matchesOut) override;

  /** The largest block the host will render. [main thread] */
  virtual int GetMaxBlockSize() = 0;
  /** Tempo in beats per minute; 0.0 without a MIDI client. [any thread] */
  virtual double QueryHostTempo() = 0;
  /** The meter; the outputs are left alone without a MIDI client. [any thread] */
  virtual void GetTimeSignature(int* numerator, int* denominator) = 0;
  /** The current sample position, its low 32 bits; 0 without a MIDI client. [any thread] */
  virtual int GetSamplePosition() = 0;
  /** Fills all ten fields from the MIDI client; writes nothing without one. [audio thread] */
  virtual void GetTransportInfo(double* samplePosition, double* tempo, double* quarterNotes,
                                double* barStart, int* numerator, int* denominator,
                                double* loopStart, double* loopEnd, bool* playing,
                                bool* looping) = 0;
  /** The engine's version word as a host version: 0x0800 gives 0x50000, 0x1035 gives 0xA0350
   * (10.3.80). [any thread] */
  virtual int QueryHostVersion();
  /**
   * The library's effect initialisation: the master bypass as control 1, one control per
   * configured parameter (parameter i as control i + 2), the MIDI client, the I/O configuration,
   * the sample rate and the plug-in's reset hook. Nothing without a plug-in.
   * [main thread, takes the plug-in mutex]
   */
  void RegisterHostControls() override;
  // ---- The editor's views: the bridge (`IPlugCustomUI`) is made on the first of these requests
  // and kept until the process goes. ----

  /** The editor's rectangle, host order (0, 0, height, width); out untouched without a plug-in.
   * [main thread] */
  void GetEditorRect(HostRect* out) override;
  /**
   * A container view of the editor's size holding one child made by the registered class name
   * "IPlugDigiView" and bound to the bridge; the host's view tree owns both. Null without a
   * plug-in, or when the library fails while building the view (a bridge made by this call is
   * then deleted again, one made before is kept). The child becomes mHostView when it is an
   * `IPlugDigiView`, which tells the process when it is deleted; a view of another class, whose
   * lifetime the process cannot follow, is not kept. Views made earlier stay bound to the bridge
   * while the host holds them. [main thread]
   */
  CPlugInView* CreateHostView() override;
  /**
   * Passes the port on to the library's views, then with a port opens the editor in the port's
   * window (when a bridge exists); with null closes it and clears the host view's state flag.
   * [main thread]
   */
  void AttachWindowPort(void* port) override;
  /** Closes the editor window, runs the plug-in's resize hook and asks the host to resize.
   * [main thread] */
  virtual void RequestWindowResize(int width, int height, int flag);
  /** A view this process handed out is being deleted: neither it nor mHostView any more.
   * [main thread] */
  void ForgetHostView(const CPlugInView* view);

 protected:
  void* mWindowPort = nullptr;         // the host's window port for the editor, or null
  EditorInterface* mEditor = nullptr;  // the editor bridge; owned
  HostRect mEditorRect;
  CPlugInView* mHostView = nullptr;    // owned by the host's view tree, which tells us when it goes
  IPlugRTAS* mPlugInstance = nullptr;  // owned
  DirectMidiClient* mMidiClient = nullptr;
  uint32_t mChunkId;

 private:
  /** Every `IPlugDigiView` handed out that the host's trees still hold (mHostView among them):
   * when the process goes, each is told to forget it and its bridge. */
  std::vector<IPlugDigiView*> mHandedOutViews;

  void RegisterParamControls();
  void RegisterMidiClient();
};
