#pragma once

#include <pthread.h>

#include <atomic>

#include "IBitmapInfo.h"
#include "IChannelBlend.h"
#include "IColor.h"
#include "IMouseMod.h"
#include "IPlugEditor.h"
#include "IRECT.h"
#include "IText.h"
#include "RelaxedAtomic.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"

class IControl;
class IParam;
class IPlugBase;
class IPopupMenu;
class LICE_CachedFont;
class LICE_IBitmap;
class LICE_SysBitmap;

/**
 * The platform-neutral editor of a plug-in: owns the control list (index 0 the backdrop, drawn
 * first to last, hit-tested last to first) and the drawing bitmap, decides what must be redrawn,
 * routes input to the controls, pushes parameter values into them and runs a 10 ms tick thread.
 * The platform-bound operations are virtual; the Mac editor supplies them.
 *
 * The editor lives from plug-in construction to plug-in destruction; only its on-screen view
 * comes and goes. Its members are the shared state the plug-in and the front-ends read, so they
 * are public.
 *
 * Threads: front-end events, the redraw timer, drawing, prompts and menus run on the main thread;
 * host parameter pushes arrive under the plug-in mutex; the audio thread marks controls dirty
 * through `mControlList` (the list itself changes only while the plug-in is constructed); the tick
 * thread calls only `IPlugBase::OnGraphicsThreadTick`.
 */
class IGraphics : public IPlugEditor {
 public:
  /**
   * fps: the redraw timer's rate; 0 or below gives 25. Starts the tick thread. Without a plug-in
   * (plug null) nothing is ever called on one. [main thread]
   */
  IGraphics(IPlugBase* plug = nullptr, int width = 0, int height = 0, int fps = 0);
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Virtual operations, in the order of the virtual table ----
  // The platform's operations do nothing here (no view: nothing presented, menus dismissed, no
  // text field, nothing loaded); the Mac editor supplies them.

  /** Copies the drawing bitmap to the view; called at the end of `RedrawArea`. */
  virtual bool PresentToScreen(IRECT* rect) {
    (void)rect;
    return false;
  }
  /** Measures text: `RenderText` with measure set. */
  virtual bool ComputeTextBounds(IText* style, const char* text, IRECT* rect);
  /** Closes an open text field without applying it. */
  virtual void CancelTextEntry() {}
  /**
   * New editor size; keepControls 0 also deletes every control. Remakes the drawing bitmap and
   * answers whether the plug-in accepted the size. [main thread]
   */
  virtual bool ResizeEditor(int width, int height, int keepControls);
  /** Deletes every control, remakes the drawing bitmap and lets the plug-in add its controls again.
   */
  virtual void RebuildEditor();
  virtual bool HasOpenView() { return GetNativeView() != nullptr; }
  virtual const char* GetWindowingApiName() { return ""; }
  virtual int ShowAlert(const char* text, const char* caption, int buttons) {
    (void)text, (void)caption, (void)buttons;
    return 0;
  }
  /**
   * Shows the menu under rect and returns when it has closed: the menu holding the choice (the
   * menu or one of its submenus, with mChosenIndex set), or null when dismissed. [main thread]
   */
  virtual IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) {
    (void)menu, (void)rect;
    return nullptr;
  }
  /**
   * Opens a text field over rect showing text; on commit the front-end calls `ApplyEnteredText`
   * (with a parameter) or the control's `TakeEnteredText` (without). [main thread]
   */
  virtual void OpenTextEntry(IControl* control, IText* style, IRECT* rect, const char* text,
                             IParam* param) {
    (void)control, (void)style, (void)rect, (void)text, (void)param;
  }
  virtual void BundleExecutablePath(WDL_String* out) { (void)out; }
  /** The folder holding the plug-in bundle, ending with "/". */
  virtual void BundleFolderPath(WDL_String* out) { (void)out; }
  virtual void GetDesktopPath(WDL_String* out) { (void)out; }
  virtual void GetAppSupportPath(WDL_String* out) { (void)out; }
  /** Without a platform no panel opens and file becomes empty. */
  virtual void ChooseFile(WDL_String* file, int mode, WDL_String* folder, const char* extensions) {
    (void)mode, (void)folder, (void)extensions;
    if (file) file->Set("");
  }
  virtual bool ChooseColor(IColor* color) {
    (void)color;
    return false;
  }
  virtual bool OpenLink(const char* url, const char* text1, const char* text2, const char* text3) {
    (void)url, (void)text1, (void)text2, (void)text3;
    return false;
  }
  /** parentView: the system's view object (opaque here); returns the new view. */
  virtual void* AttachCocoaView(void* parentView) {
    (void)parentView;
    return nullptr;
  }
  /** Window and parent control are the system's (opaque here); returns the pane's control, here
   * none. */
  virtual void* AttachCarbonPane(void* window, void* parentControl, short x, short y) {
    (void)window, (void)parentControl, (void)x, (void)y;
    return nullptr;
  }
  virtual void AttachChildWindow(void* window) { (void)window; }
  virtual void DetachChildWindow() {}
  virtual void CloseView() {}
  virtual void* GetNativeView() { return nullptr; }
  virtual bool QueryPlatformOption() { return false; }
  virtual void SetFrameRate(int fps) { (void)fps; }
  virtual void SetCursorKind(int kind) { (void)kind; }
  virtual void SetViewAlpha(int alpha) { (void)alpha; }
  /**
   * Stops the tick thread, then deletes the key fallback, every control (last first) and the
   * drawing bitmap. The plug-in deletes its editor through it.
   */
  ~IGraphics() override;
  virtual void HidePointer() {}
  virtual void RestorePointer() {}
  virtual void RegisterTooltips() {}
  /** Loads one bitmap for `AcquireBitmap`; the caller (the bitmap cache) owns it. Null when
   * missing. */
  virtual LICE_IBitmap* LoadBitmapFile(int id, const char* name) {
    (void)id, (void)name;
    return nullptr;
  }
  /**
   * For `PreloadBitmaps`: where the file LoadBitmapFile would load for name is, and how to decode
   * it, the two apart so that the decoding can run on another thread. False (the default): this
   * editor's bitmaps are loaded on first use only. [main thread]
   */
  virtual bool BitmapFilePath(const char* name, WDL_String* path) {
    (void)name, (void)path;
    return false;
  }
  /** Decodes a file BitmapFilePath gave, as LoadBitmapFile would; the caller owns the bitmap.
   * [any thread] */
  virtual LICE_IBitmap* DecodeBitmapFile(const char* path) const {
    (void)path;
    return nullptr;
  }

  /**
   * Makes the drawing bitmap at the editor's size; does not free an earlier one, its callers do.
   * [main thread, plug-in mutex held when called by `IPlugBase::AdoptGraphics`]
   */
  void CreateDrawBitmaps() override;

  /**
   * A parameter changed outside the editor: every control bound to paramIdx takes the value
   * (normalised first unless isNormalized), and so does every auxiliary binding for it.
   * [main thread or host thread, plug-in mutex held]
   */
  void UpdateParamControls(int paramIdx, double value, bool isNormalized) override;

  IGraphics* Graphics() override { return this; }

  // ---- Drawing into the drawing bitmap [main thread] ----
  // Every blend may be null (copy with source alpha at opacity 1). Virtual so a test editor can
  // record what controls draw.

  /** The bitmap for id, loaded through `LoadBitmapFile` on first use and shared by every editor. */
  virtual IBitmapInfo AcquireBitmap(int id, const char* name, int frames = 1,
                                    bool framesHorizontal = false);
  /** One bitmap `AcquireBitmap` will be asked for. */
  struct BitmapRequest {
    int mId;
    const char* mName;
  };
  /**
   * Decodes ahead, side by side on threads of their own, the bitmaps of the count requests that
   * are not yet in the cache, and adds them to it in the order given, each as `AcquireBitmap`
   * adds it on first use: `AcquireBitmap` then finds them there. One that does not decode is not
   * cached, so `AcquireBitmap` loads it again as ever; what finds no thread to decode it (or no
   * file through `BitmapFilePath`) is loaded on first use. [main thread]
   */
  void PreloadBitmaps(const BitmapRequest* requests, int count);
  /** Copies the part of the strip starting at (srcX, srcY) onto dest, clipped to mDrawArea. */
  virtual bool CopyBitmapPart(const IBitmapInfo* bitmap, const IRECT* dest, int srcX, int srcY,
                              const IChannelBlend* blend);
  /** Copies frame number frame (from 1, at most the strip's frame count) onto dest. */
  virtual bool CopyBitmapFrame(const IBitmapInfo* bitmap, const IRECT* dest, int frame,
                               const IChannelBlend* blend);
  virtual bool StrokeLine(const IColor* color, float x1, float y1, float x2, float y2,
                          const IChannelBlend* blend, bool antialias);
  virtual bool FillBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend);
  virtual bool FillRoundedBox(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                              int radius, bool antialias);
  /** Draws text in rect, or with measure only moves rect's edges to fit it. False without a font.
   */
  virtual bool RenderText(IText* style, const char* text, IRECT* rect, bool measure);
  /** The cached font for the style, made on first use; null when the system cannot make it. */
  virtual LICE_CachedFont* FindOrCreateFont(IText* style);

  // ---- The control list [main thread, while the plug-in is constructed] ----

  /** Appends the control, taking ownership; its index, or -1 (the control deleted) when the list
   * cannot grow. */
  int AddControl(IControl* control);
  /** A bitmap control showing bitmap id at (0, 0), copied without blending, inserted at index 0. */
  void InstallBackdrop(int id, const char* name);
  /** Hides or shows every control bound to paramIdx. */
  void HideParamControls(int paramIdx, bool hide);
  /** The control at controlIdx takes a value from the plug-in; an index outside the list does
   * nothing. [main thread] */
  void SetControlValue(int controlIdx, double normalized);
  /** Every control: `MarkDirty`(push). [main thread] */
  void MarkAllDirty(bool push);
  /**
   * The plug-in corrects a parameter through the editor: every control bound to paramIdx takes
   * the value as the user's, so a changed control passes it back through `SetParameterFromGUI`.
   * Auxiliary bindings are not touched. [main thread or host thread, plug-in mutex held]
   */
  void EditParamViaControls(int paramIdx, double value, bool isNormalized);

  // ---- Redraw cycle [main thread] ----

  /** First step of every redraw-timer tick: `IPlugBase::OnGuiTimer`. */
  void RunPlugTimerHook();
  /**
   * Adds the areas of the visible dirty controls to area; true when any control was dirty (even
   * if every such area was empty). Counts the idle ticks and runs `IdleTick` on every control at
   * the 21st in a row.
   */
  bool CollectDirtyArea(IRECT* area);
  /** Draws, back to front, every visible control overlapping rect, then presents rect. */
  bool RedrawArea(IRECT* rect);

  // ---- Input dispatch [main thread]: x, y in editor pixels; mod never null ----

  void DispatchMouseDown(int x, int y, IMouseMod* mod);
  void DispatchMouseUp(int x, int y, IMouseMod* mod);
  void DispatchMouseDrag(int x, int y, IMouseMod* mod);
  /** True when the double click went to the control as a mouse-down. */
  bool DispatchDoubleClick(int x, int y, IMouseMod* mod);
  /** Marks mod (the caller's record too) as a wheel event. */
  void DispatchMouseWheel(int x, int y, IMouseMod* mod, int delta);
  /** False while hover tracking is off. */
  bool DispatchMouseOver(int x, int y, IMouseMod* mod);
  /** key: a `VirtualKey`; (x, y) the last mouse position. True when a control handled it. */
  bool DispatchKeyDown(int x, int y, int key);
  void DispatchFileDrop(const char* path, int x, int y);
  /** Forgets the mouse capture (before a popup menu, a resize or a rebuild). */
  void ForgetMouseCapture();

  /**
   * The automation shortcut: remembers the parameter of the control under (x, y) (-1 for the
   * backdrop, an unbound control or none) and returns it. [main thread]
   */
  int ProbeAutomationParam(int x, int y);
  /** The parameter remembered by the last probe, once: taking it resets it to -1. */
  int TakeAutomationParam();

  // ---- Value prompts [main thread] ----

  /** A popup menu of the parameter's display texts for enumerations (and booleans with texts), else
   * a text field. */
  void PromptParamEntry(IControl* control, IParam* param, IRECT* rect);
  /** A committed text field's text as the parameter's new value, through the control. */
  void ApplyEnteredText(IControl* control, IParam* param, const char* text);
  /**
   * The leading decimal number of text, times 1000 when it holds a 'k' (or else a 'K'), which
   * stands in for the decimal point ("1k5" is 1500). Independent of the process locale; text that
   * is not a number, and any result that is not finite, give 0.
   */
  static double ParseEnteredNumber(const char* text);

  // ---- Tick thread ----

  /**
   * Stops the tick thread and waits for it; returns within one 10 ms sleep. A plug-in calls it
   * at the start of its most-derived destructor, so that no tick hook runs on a plug-in whose
   * derived parts are already gone; the editor's destructor calls it again, which does nothing.
   * [the thread that destroys the plug-in]
   */
  void StopTickThread();
  /** 32 clamped to a scheduling policy's priority range. */
  static int TickThreadPriority(int lowest, int highest);

  static constexpr int kDefaultFrameRate = 25;
  /** Consecutive idle redraw ticks after which the next one runs `IdleTick`. */
  static constexpr int kIdleTicksBeforeIdleCall = 20;
  static constexpr int kTickIntervalMicroseconds = 10000;
  static constexpr int kTickThreadPriority = 32;

  // ---- Members, in declaration order ----

  struct DrawScale {
    double x = 1.0;
    double y = 1.0;
  };
  struct TickThread {
    pthread_t handle{};
    /** Written by the thread that destroys the editor, read by the tick thread. */
    std::atomic<bool> running{false};
  };

  /** Copied into every acquired bitmap; nothing changes it. */
  DrawScale mDrawScale;
  /** Redraw-timer ticks per second. */
  int mFrameRate;
  /** The controls, owned. Index 0 is the backdrop. */
  WDL_PtrList<IControl> mControlList;
  IPlugBase* mOwner;  // not owned
  /** The rectangle of the redraw in progress; bitmap blits clip to it. */
  IRECT mDrawArea;
  bool mPointerHidden = false;
  int mHiddenPointerX = -1;
  int mHiddenPointerY = -1;
  /** The drawing bitmap of the editor's size; owned; null until prepared. */
  LICE_SysBitmap* mCanvas = nullptr;
  int mEditorWidth;
  int mEditorHeight;
  /** Consecutive redraw ticks without a dirty control. */
  int mIdleTickCount = 0;
  /** Index of the control that took the mouse-down, -1 when none. */
  int mCapturedControl = -1;
  int mHoverControl = -1;
  /** Last position of a captured mouse; -1 whenever the capture is forgotten. */
  int mLastMouseX = 0;
  int mLastMouseY = 0;
  int mAutomationParam = -1;
  bool mTrackHover = false;
  bool mShowTooltips = false;
  bool mAcceptDrops = false;
  /** Gets keys no control under the mouse takes; owned. */
  IControl* mKeyFallback = nullptr;
  /** Gets every key first; not owned. */
  IControl* mKeyFocus = nullptr;
  /** True between a mouse-down (or drag) and the mouse-up. The plug-in's change handler reads it,
   * also on the host's thread. */
  RelaxedAtomic<bool> mMouseIsDown{false};
  /** Modifiers of the last mouse event; read like mMouseIsDown. */
  RelaxedAtomic<IMouseMod> mLastMods;
  TickThread mTickThread;

 private:
  /** Deletes every control, and forgets the capture, the hover and the key focus with them. */
  void DeleteControls();
  bool ToNormalized(int paramIdx, bool isNormalized, double& value) const;
  void StartTickThread();
  static void* TickThreadMain(void* graphics);
  /** Deletes the drawing bitmap. */
  void DestroyDrawBitmaps();
  /** Index of the topmost visible control hit at (x, y), or -1; forHover lets grayed controls that
   * allow it count. */
  int HitTestControls(int x, int y, bool forHover = false);
  /** The captured control's index, else the hit test's. */
  int TargetControl(int x, int y, bool forHover = false);
};
