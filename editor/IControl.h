#pragma once

#include <atomic>

#include "IChannelBlend.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "IResize.h"
#include "IText.h"
#include "RelaxedAtomic.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

class IGraphics;
class IPlugBase;
class ITextControl;

/**
 * Base of every element of the editor. A control owns a rectangle, an optional binding to one
 * plug-in parameter, a normalised value 0..1, a text style, a blend for its drawing and the flags
 * the redraw and the input dispatch consult. The editor owns its controls.
 *
 * Threads: events, timers and drawing reach a control on the main thread; host parameter pushes
 * arrive under the plug-in mutex, on the host's thread, while the user may drag; the audio thread
 * marks the level scope dirty while a redraw may run. The two paint flags and the value are
 * therefore atomics (relaxed: a mark or a value only has to be seen by a later reader, it orders
 * nothing else). Everything else is main-thread state.
 */
class IControl : public IResize {
 public:
  /** An extra parameter binding: its own normalised value and the parameter it follows. */
  struct AuxParam {
    double value;
    int paramIdx;
  };

  /**
   * A control bound to the plug-in's parameter paramIdx, or to none when paramIdx is negative.
   * A bound control takes its reset value from the parameter's default.
   */
  IControl(IPlugBase* plug, IRECT area, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual ~IControl();

  /** Default: a secondary click (`mod`->right) opens the value prompt. */
  virtual void MouseDown(int x, int y, IMouseMod* mod);
  virtual void MouseUp(int x, int y, IMouseMod* mod) { (void)x, (void)y, (void)mod; }
  virtual void MouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {
    (void)x, (void)y, (void)dX, (void)dY, (void)mod;
  }
  /** Default: restores the reset value, when one is set, and pushes it to the plug-in. */
  virtual void MouseDoubleClick(int x, int y, IMouseMod* mod);
  virtual void MouseWheel(int x, int y, IMouseMod* mod, int delta) {
    (void)x, (void)y, (void)mod, (void)delta;
  }
  /** key: a `VirtualKey`. True when the control handled it. */
  virtual bool KeyDown(int x, int y, int key) {
    (void)x, (void)y, (void)key;
    return false;
  }
  virtual void MouseOver(int x, int y, IMouseMod* mod) { (void)x, (void)y, (void)mod; }
  virtual void MouseOut() {}
  virtual void FileDropped(const char* path) { (void)path; }
  /** Draws the control into the editor's drawing bitmap. [main thread] */
  virtual bool Paint(IGraphics* graphics) = 0;

  /**
   * A value from the plug-in (host automation, state restore, the plug-in's own writes). The
   * first value an unbound control without a reset value takes also becomes its reset value.
   * [main thread or host thread, plug-in mutex held]
   */
  virtual void TakePlugValue(double value);
  virtual double GetNormValue() { return mNormValue; }
  /** A value from the user: a changed value is sent to the plug-in, an equal one is not. [main
   * thread] */
  virtual void TakeUserValue(double value);
  virtual void SetResetValue(double value);
  /** Sets both the drawing and the hit area. */
  virtual void SetArea(IRECT area);
  /** The text of a text field opened for a control without a parameter. [main thread] */
  virtual void TakeEnteredText(const char* text) { (void)text; }
  virtual void SetHidden(bool hidden);
  virtual void SetPaintSuppressed(bool suppressed);
  virtual void SetGrayed(bool grayed);
  /** Only the drawing opacity; the control is still hit. */
  virtual void SetDimmed(bool dimmed);
  virtual bool HitTest(int x, int y) { return mHitArea.Contains(x, y); }
  /**
   * Clamps the value into [mMinValue, mMaxValue] and asks for drawing; with push, a bound control
   * also hands its value to the plug-in (`IPlugBase::SetParameterFromGUI`) and refreshes its label
   * links. [any thread without push; main thread with push]
   */
  virtual void MarkDirty(bool push);
  /**
   * After drawing (the redraw cleared `mNeedsPaint` before `Paint`): dirty again when one more
   * drawing was asked for; a mark set while painting is kept either way. [main thread]
   */
  virtual void MarkPainted();
  virtual bool NeedsPaint() { return mNeedsPaint.load(std::memory_order_relaxed); }
  /** Called on every control every 21st consecutive redraw tick without a dirty control. [main
   * thread] */
  virtual void IdleTick() {}
  /** A value for auxiliary binding auxIdx, an index `FindAuxParam` gave. */
  virtual void TakeAuxPlugValue(int auxIdx, double value);

  /** Opens the value prompt for the bound parameter over the control. [main thread] */
  void PromptValueEntry();
  /** The same over a rectangle the caller chooses. */
  void PromptValueEntryAt(const IRECT* rect);
  /** Index of the first auxiliary binding for paramIdx, or -1. */
  int FindAuxParam(int paramIdx);

  /** Any negative reset value means that none is set. */
  static constexpr double kNoResetValue = -1.0;

  /** Most characters a text-entry field opened for this control accepts. */
  int mEntryMaxChars = 7;
  IText mTextStyle;
  IPlugBase* mOwner;  // not owned
  /** Where the control draws and what it reports as dirty. */
  IRECT mArea;
  /** Where it takes the mouse. */
  IRECT mHitArea;
  int mParamIndex;
  WDL_TypedBuf<AuxParam> mAuxBindings{4096};
  /** Written by a drag on the main thread and by host automation on the host's thread. */
  RelaxedAtomic<double> mNormValue{0.0};
  double mResetValue = kNoResetValue;
  double mMinValue = 0.0;
  double mMaxValue = 1.0;
  /** Drawn at the next redraw. */
  std::atomic<bool> mNeedsPaint{true};
  /** Not drawn, not hit, not counted as dirty. */
  bool mHidden = false;
  /** Not drawn and not counted as dirty, but still hit. */
  bool mPaintSuppressed = false;
  /** Not hit (hover excepted while mHoverWhenGrayedOut is set). */
  bool mGrayedOut = false;
  /** Marks the control dirty again at the next `MarkPainted`, so a new value is drawn at two
   * redraws. */
  std::atomic<bool> mRepaintPending{false};
  bool mPromptDisabled = true;
  /** A double click reaches the control as a second mouse-down. */
  bool mDoubleClickAsDown = false;
  bool mHoverWhenGrayedOut = false;
  IChannelBlend mChannelBlend;
  /** Refreshed with the bound parameter's value text on each pushed change; not owned. */
  ITextControl* mValueLabel = nullptr;
  /** Refreshed with the bound parameter's name on each pushed change; not owned. */
  ITextControl* mNameLabel = nullptr;
  WDL_String mTooltipText;

 protected:
  void SetRepaintPending() { mRepaintPending.store(true, std::memory_order_relaxed); }
  void RefreshLabels();
};
