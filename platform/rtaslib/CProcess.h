#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CPlugInView.h"
#include "CPluginControl.h"
#include "RtasTypes.h"
#include "SFicPlugInChunk.h"

/** How the library passes a written control value on (chosen by the host; tests choose it). */
enum class ControlWriteMode {
  /** Store, apply (`ApplyHostValue`) and count on the calling thread, inside the write. */
  kDirect,
  /** Send the value to the host; it comes back, stored and applied, in the next `BaseIdle`. */
  kHostMessage,
};

/** One control call the library received, as tests read them back. */
struct ControlEvent {
  enum Kind { kWrite, kBeginGesture, kEndGesture };
  Kind mKind;
  int mIndex;
  int32_t mValue;  // the value written (kWrite only)
};

/**
 * The library's process: the list of host controls (indices 1 .. count, in the order appended),
 * their value traffic in either write mode, the gestures, the change counter and the idle work.
 *
 * The virtual operations below the "callbacks" line are what the library calls on the process;
 * their defaults are the library's behaviour when the process does not answer. Everything runs
 * on the thread on which the host calls the library; nothing here takes a lock.
 */
class CProcess {
 public:
  CProcess();
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // --- controls ---
  /** Takes ownership; the first control appended gets index 1. Null is ignored. */
  void AppendControl(CPluginControl* control);
  int GetNumControls() const { return static_cast<int>(mControls.size()); }
  bool ControlIndexInRange(int index) const { return index >= 1 && index <= GetNumControls(); }
  /** The control at index, or null outside 1 .. count. */
  CPluginControl* ControlAtIndex(int index) const;

  /** Passes a value on in the current write mode; an invalid index is ignored (an error). */
  RtasStatus WriteControlValue(int index, int32_t value);
  /** Puts a value into the control (and the master-bypass flag); no callback, no count. */
  RtasStatus StoreControlValue(int index, int32_t value);
  RtasStatus ReadControlValue(int index, int32_t* out) const;
  RtasStatus ReadControlDefault(int index, int32_t* out) const;
  /** Gestures need not pair: an end without a begin, or two begins, are taken as they come. */
  RtasStatus BeginControlGesture(int index);
  RtasStatus EndControlGesture(int index);

  /** The name reference the library reserved for this instance with the host's message server. */
  int32_t GetNameReference() const { return mNameReference; }

  /** The counter the host reads to learn that the settings changed. */
  uint32_t GetChangeCounter() const { return mChangeCounter; }
  void IncrementChangeCounter() { ++mChangeCounter; }

  /**
   * The library's part of taking (port) or dropping (null) the window port: the port is kept and
   * passed on to every view of the tree the host holds for this process.
   */
  void BaseAttachPort(void* port);
  /** The port passed on last, or null. */
  void* GetAttachedPort() const { return mAttachedPort; }

  /** The library's own idle work: in host-message mode, delivers what the host sent back. */
  void BaseIdle();
  /** The library's idle entry: runs the process's idle callback. */
  void Idle() { HostIdle(); }

  // --- callbacks (overridden by the process) ---
  /** The library stored a value in the control at index. */
  virtual void ApplyHostValue(int index);
  /** The host writes a control value. */
  virtual RtasStatus SetHostControlValue(int index, int32_t value) {
    return WriteControlValue(index, value);
  }
  virtual RtasStatus GetHostControlValue(int index, int32_t* out) {
    return ReadControlValue(index, out);
  }
  virtual RtasStatus GetHostControlDefault(int index, int32_t* out) {
    return ReadControlDefault(index, out);
  }
  virtual RtasStatus ReportControlAutomatable(int index, short* out);
  /** The host control under the mouse, 0 for none. */
  virtual RtasStatus GetControlUnderMouse(HostPoint point, int* out);
  virtual RtasStatus SetControlHighlight(int index, bool on, short color);
  virtual void HostIdle() { BaseIdle(); }

  // The editor's views. The library's defaults: no rectangle, no view, the port passed on only.
  /** The editor's rectangle, host order; left alone when the process has no editor. */
  virtual void GetEditorRect(HostRect* out) { (void)out; }
  /** A new view tree for the plug-in's editor, which the host then owns; null for none. */
  virtual CPlugInView* CreateHostView() { return nullptr; }
  /** The host hands over its window port for the editor (or takes it back with null). */
  virtual void AttachWindowPort(void* port) { BaseAttachPort(port); }

  // Settings chunks. The library's defaults: no chunks at all.
  virtual RtasStatus GetChunkCount(int32_t* out);
  /** Chunk indices start at 1. */
  virtual RtasStatus GetChunkIdAt(int index, uint32_t* out);
  /** The record size (header included) that `GetStateChunk` will fill. */
  virtual RtasStatus GetStateChunkSize(uint32_t chunkId, int32_t* sizeOut);
  /** Fills the size field and the state bytes of a record at least that large. */
  virtual RtasStatus GetStateChunk(uint32_t chunkId, SFicPlugInChunk* record);
  /** Restores from a record whose size field says how much it holds. */
  virtual RtasStatus SetStateChunk(uint32_t chunkId, SFicPlugInChunk* record);
  /** Whether a stored record (the chunk ID at bytes 20-23) matches the current state. */
  virtual RtasStatus CompareStateChunk(SFicPlugInChunk* record, bool* matchesOut);

  // --- host side: scripting and read-back ---
  void SetControlWriteMode(ControlWriteMode mode) { mWriteMode = mode; }
  ControlWriteMode GetControlWriteMode() const { return mWriteMode; }
  /** The host sets a control (automation playback, an edit in the host): store, apply, count. */
  RtasStatus HostSetControl(int index, int32_t value);
  /** Every write and gesture received, in order. */
  const std::vector<ControlEvent>& SentEvents() const { return mSentEvents; }
  void ClearSentEvents() { mSentEvents.clear(); }
  /** Values sent in host-message mode that the host has not yet passed back. */
  int PendingHostMessages() const { return static_cast<int>(mPendingMessages.size()); }
  /** The host drops the values it holds unpassed, as one that ignores writes to a control while
   *  it plays that control's automation. */
  void DropPendingHostMessages() { mPendingMessages.clear(); }
  /** What the host puts into the header fields it owns; a save must leave them so. */
  static constexpr uint8_t kHostFieldFill = 0xA5;
  /**
   * The host saves chunk chunkId: asks for the size, allocates a record of that size with its own
   * header fields filled with kHostFieldFill, has the process fill it, then writes the chunk ID at
   * bytes 20-23. Empty when either call fails.
   */
  std::vector<uint8_t> HostSaveChunk(uint32_t chunkId);
  /**
   * The host shows the plug-in's view: asks the process for a view tree (`CreateHostView`) and
   * keeps it in place of the tree it held before, which it deletes; the tree gets the port
   * attached now. The new tree, or null when the process gives none (the host then keeps the
   * tree it held).
   */
  CPlugInView* HostCreateView();
  /**
   * The host deletes the view tree it holds. A host takes the port back (`AttachWindowPort` with
   * null) first: until then the process may still reach into the tree.
   */
  void HostDeleteView();
  /** The view tree the host holds, or null. */
  CPlugInView* HostView() const { return mHostViewTree.get(); }

 protected:
  /** The control index the library treats as the master bypass; 0 for none. */
  int mMasterBypassIndex = 0;
  /** On while the master-bypass control's value is above 0; read by the render path. */
  std::atomic<bool> mMasterBypassed{false};

 private:
  struct PendingMessage {
    int mIndex;
    int32_t mValue;
  };

  int32_t mNameReference;
  std::vector<std::unique_ptr<CPluginControl>> mControls;
  ControlWriteMode mWriteMode = ControlWriteMode::kDirect;
  uint32_t mChangeCounter = 0;
  std::vector<ControlEvent> mSentEvents;
  std::vector<PendingMessage> mPendingMessages;
  void* mAttachedPort = nullptr;
  std::unique_ptr<CPlugInView> mHostViewTree;
};
