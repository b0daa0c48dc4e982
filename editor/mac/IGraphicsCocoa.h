#pragma once

#include "AppKit.h"
#include "IGraphicsCocoaView.h"
#include "IRECT.h"

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
struct IMouseMod;
struct IText;

// The Cocoa front-end: the editor shown in an NSView. Each class is registered with the Cocoa
// runtime under its base name, "_v", the plug-in's name and "_rtas", so that two plug-ins built on
// this framework never share a class in one host process. Everything here runs on the main
// thread: Cocoa events, the run-loop timer and delegate calls.

/**
 * The editor view. It draws the editor, runs the redraw timer at the editor's frame rate, turns
 * mouse, wheel, key and drop events into the editor's dispatch, and offers popup menus, a text
 * field, tooltips and file drops. The view is not flipped: editor y grows downwards, the view's
 * upwards. Once detached (`mGraphics` null) every event is ignored.
 */
class IGraphicsCocoa_vMalvoren_rtas : public IGraphicsCocoaView,
                                      public NSToolTipOwner,
                                      public NSTextFieldDelegate {
 public:
  /** init: no graphics and no timer. */
  IGraphicsCocoa_vMalvoren_rtas();
  /**
   * initWithIGraphics: the editor's size as frame, the redraw timer started, file drops taken
   * when the editor accepts them.
   */
  explicit IGraphicsCocoa_vMalvoren_rtas(IGraphicsMac* graphics);
  /**
   * How the Mac editor makes its Cocoa views (`AttachCocoaView`), unless a test replaced it with
   * `IGraphicsMac::SetCocoaViewFactory`. The editor gets the new view's one reference.
   */
  static IGraphicsCocoaView* Create(IGraphicsMac* graphics);

  BOOL isOpaque() override;
  BOOL acceptsFirstResponder() override { return YES; }
  /** The first click into an inactive window reaches the editor. */
  BOOL acceptsFirstMouse(NSEvent*) override { return YES; }
  /** Takes the keyboard and the mouse moves of the window it joins. */
  void viewDidMoveToWindow() override;
  void drawRect(NSRect rect) override;
  /** One redraw tick: the plug-in's timer hook, then invalidation of what is dirty. */
  void onTimer(NSTimer* timer);
  /** The event's editor position, also kept as the last mouse position. */
  void getMouseXY(NSEvent* event, int* x, int* y);

  void mouseDown(NSEvent* event) override;
  void mouseUp(NSEvent* event) override;
  void mouseDragged(NSEvent* event) override;
  void rightMouseDown(NSEvent* event) override;
  void rightMouseUp(NSEvent* event) override;
  void rightMouseDragged(NSEvent* event) override;
  void mouseMoved(NSEvent* event) override;
  void keyDown(NSEvent* event) override;
  void scrollWheel(NSEvent* event) override;

  void killTimer() override;
  /**
   * Closes an open text field unapplied; when removed by someone other than the editor, detaches
   * itself and tells the editor (`IGraphics::CloseView`), which then leaves the view alone.
   */
  void removeFromSuperview() override;
  /** The field's editing ended (Return, Tab, focus lost): its text goes to the control. */
  void controlTextDidEndEditing(NSNotification* notification) override;
  /** Runs the menu modally under area (view coordinates); the menu model holding the choice. */
  IPopupMenu* createIPopupMenu(IPopupMenu* menu, NSRect area) override;
  /** Opens the text field over area (view coordinates); nothing without a control or while open. */
  void createTextEntry(IControl* control, IParam* param, IText* style, const char* text,
                       NSRect area) override;
  void endUserInput() override;
  /** A rate below 1 counts as the editor's default rate, as at construction. */
  void UpdateFPS(int fps) override;
  void SetWindowTransparency(int alpha) override;
  /** view:stringForToolTip:point:userData: — the tooltip of the control under the mouse. */
  NSString* stringForToolTip(NSView* view, NSToolTipTag tag, NSPoint point,
                             void* userData) override;
  void registerToolTip(IRECT area) override;
  void removeAllToolTips() override { NSView::removeAllToolTips(); }
  NSDragOperation draggingEntered(NSDraggingInfo* info) override;
  /** The first file offered goes to the editor at the drop position. Answers YES. */
  BOOL performDragOperation(NSDraggingInfo* info) override;
  /** The timer's action, onTimer:. */
  BOOL tryToPerform(SEL action, NSObject* argument) override;

  /** The repeating redraw timer, kept by the run loop; nil when stopped. */
  NSTimer* mTimer = nullptr;
  /** The open text field, owned; nil when none. */
  NSTextField* mTextFieldView = nullptr;
  IControl* mEdControl = nullptr;
  /** Null for a control without parameter. */
  IParam* mEdParam = nullptr;
  /** Editor position of the last mouse event; keys are dispatched there. */
  int mPrevX = 0;
  int mPrevY = 0;

 protected:
  ~IGraphicsCocoa_vMalvoren_rtas() override;

 private:
  void StartTimer(int fps);
  /** A window-coordinate point in editor pixels. */
  void EditorPoint(NSPoint location, int* x, int* y);
};

/** A Cocoa menu built from an `IPopupMenu`, its submenus likewise. */
class IGraphicsNSMenu_vMalvoren_rtas : public NSMenu {
 public:
  /**
   * initWithIPopupMenuAndReciever:: — every item's action, OnMenuSelection:, goes to receiver
   * through the responder chain the menu is shown for.
   */
  IGraphicsNSMenu_vMalvoren_rtas(IPopupMenu* menu, NSView* receiver);
  IPopupMenu* AssociatedIPopupMenu() const { return mIPopupMenu; }

  /** Not owned. */
  IPopupMenu* mIPopupMenu = nullptr;
};

/** Keeps the menu item the user chose. */
class IGraphicsMenuRcvr_vMalvoren_rtas : public NSView {
 public:
  explicit IGraphicsMenuRcvr_vMalvoren_rtas(NSRect frame) : NSView(frame) {}
  NSMenuItem* MenuItem() const { return nsMenuItem; }
  /** The action of every menu item. */
  void OnMenuSelection(NSObject* sender);
  BOOL tryToPerform(SEL action, NSObject* argument) override;

  /** nil until a choice; not kept (its menu lives as long as the menu runs). */
  NSMenuItem* nsMenuItem = nullptr;
};

/** Limits what can be typed into the text field: characters, length, integer value. */
class CocoaFormatter_vMalvoren_rtas : public NSFormatter {
 public:
  /** Never proposes a replacement or an error text. */
  BOOL isPartialStringValid(NSString* partial, NSString** replacement, NSString** error) override;
  /** Keeps the set; nil accepts every character. */
  void setAcceptableCharacterSet(NSCharacterSet* characters);
  /** 0 for no limit. */
  void setMaximumLength(int length) { maxLength = length; }
  /** 0 for no limit. */
  void setMaximumValue(int value) { maxValue = value; }
  /** The value itself when it is a string, else nil. */
  NSString* stringForObjectValue(NSObject* value) override;
  /** A copy of the text. Answers YES. */
  BOOL getObjectValue(NSObject** value, NSString* text, NSString** error) override;

  NSCharacterSet* filterCharacterSet = nullptr;
  int maxLength = 0;
  int maxValue = 0;

 protected:
  ~CocoaFormatter_vMalvoren_rtas() override;
};
