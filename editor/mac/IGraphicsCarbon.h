#pragma once

#include "Carbon.h"

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
struct IMouseMod;
struct IRECT;
struct IText;

/**
 * The editor shown as a Carbon user pane (an HIView) inside a Carbon window: what the RTAS host
 * uses. While it exists it turns the window's mouse, key and deactivation events into the
 * editor's dispatch calls, answers the pane's draw events by redrawing and presenting the editor,
 * runs the redraw timer at the editor's frame rate, and shows popup menus, a one-line text field
 * and control tooltips as help tags.
 *
 * Made by `IGraphicsMac::AttachCarbonPane` and destroyed by `IGraphicsMac::CloseView` (or the
 * editor's destructor). Everything runs on the main thread, called by the main event loop.
 */
class IGraphicsCarbon {
 public:
  /**
   * Makes the pane in window (inside parent, or the window's content view or root control when
   * parent is null), installs its handlers and timer. x and y do not move the pane: they are
   * subtracted from mouse positions and added to popup-menu positions.
   */
  IGraphicsCarbon(IGraphicsMac* graphics, WindowRef window, ControlRef parent, short x, short y);
  /**
   * Removes an open text field without applying it, hides a help tag, removes the timer, the
   * handlers and the pane from its window; after the pane was disposed of, only hides the tag.
   */
  ~IGraphicsCarbon();
  IGraphicsCarbon(const IGraphicsCarbon&) = delete;
  IGraphicsCarbon& operator=(const IGraphicsCarbon&) = delete;

  /** The handler of the pane's draw and dispose events and of the window's mouse, key and
   * window events. */
  static OSStatus HandleEvent(EventHandlerCallRef callRef, EventRef event, void* carbon);
  /** The redraw timer: the plug-in's timer hook, the dirty area, the tooltip countdown. */
  static void TimerTick(EventLoopTimerRef timer, void* carbon);
  /** Resizes the window's content and the pane; false without either, or when that fails. */
  bool ResizePane(int width, int height);
  /** A Carbon menu (with its submenus) for the model, in the menu list; null when it cannot be. */
  MenuRef BuildMenu(IPopupMenu* menu);
  /** Shows the menu 5 pixels below rect, then dispatches the mouse-up the menu took, without
   * flags, at rect's top left; the model holding the choice, or null. Nothing is shown or
   * dispatched for a menu that cannot be built. */
  IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect);
  /** Opens a one-line field over rect; refused while one is open or without compositing. */
  void OpenTextEntry(IControl* control, IText* style, IRECT* rect, const char* text, IParam* param);
  /** Closes the open field, applying its text when commit is set; nothing when none is open. */
  void EndTextEntry(bool commit);
  /** The field's key filter: Return and Enter commit; characters the parameter cannot take and
   * characters past the control's length limit are swallowed. */
  static OSStatus HandleTextFieldEvent(EventHandlerCallRef callRef, EventRef event, void* carbon);

  IGraphicsMac* mOwnerGraphics;
  /** The window has the compositing attribute. */
  bool mComposited = false;
  WindowRef mWindow;
  /** The user pane; null once it was disposed of (with mWindow, mTimer and the handlers). */
  ControlRef mView = nullptr;
  EventLoopTimerRef mTimer = nullptr;
  EventHandlerRef mPaneEventHandler = nullptr;
  EventHandlerRef mWindowEventHandler = nullptr;
  /** The open field's key filter, or null. */
  EventHandlerRef mFieldEventHandler = nullptr;
  /** The context of the draw event being handled; null outside it. Read by presenting. */
  CGContextRef mCGContext = nullptr;
  /** The open text field, or null. */
  ControlRef mEntryField = nullptr;
  IControl* mEdControl = nullptr;
  /** The edited control's parameter, or null for a control without one. */
  IParam* mEdParam = nullptr;
  /** Editor position of the last mouse-moved event: where keys are dispatched. */
  int mPrevX = 0;
  int mPrevY = 0;
  SInt16 mLeftOffset;
  SInt16 mTopOffset;
  bool mTooltipShown = false;
  /** Control whose tooltip is pending or shown, -1 for none. */
  int mTooltipControl = -1;
  /** Timer ticks until the tag is shown or hidden; 0 when idle. */
  int mTooltipCountdown = 0;
  /** The pending tooltip's text, borrowed from its control. */
  const char* mTooltip = nullptr;

 private:
  OSStatus HandleMouseEvent(EventHandlerCallRef callRef, EventRef event);
  OSStatus HandleMouseDown(EventHandlerCallRef callRef, EventRef event, int x, int y,
                           IMouseMod* mod);
  /** The pane's dispose event: forgets the pane and removes what was installed for it. */
  void PaneDisposed();
  /** Closes an open value field (taking it out of the pane when paneStays), hides a shown tag and
   *  removes the redraw timer and the window handler. */
  void DropFieldTooltipAndTimers(bool paneStays);
  void UpdateTooltip();
  void Tick();
  void ShowTooltip();
  void HideTooltip();
};
