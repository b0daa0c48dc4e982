#pragma once

#include "Cocoa.h"
#include "IRECT.h"

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
struct IText;

/**
 * What the Mac editor asks of its Cocoa view, the front-end that shows the editor in an NSView.
 * The Cocoa front-end implements it; the Mac editor makes its views through
 * `IGraphicsCocoa_vMalvoren_rtas::Create`, which tests may replace with a recording view
 * (`IGraphicsMac::SetCocoaViewFactory`).
 * Rectangles arrive already flipped to the view's upward-growing coordinates. [main thread]
 */
class IGraphicsCocoaView : public NSView {
 public:
  /**
   * The editor shown, set when the view is made. Cleared before the view leaves its superview;
   * a view removed by someone else while it is still set clears it and calls the editor's
   * `CloseView`.
   */
  IGraphicsMac* mGraphics = nullptr;

  virtual void createTextEntry(IControl* control, IParam* param, IText* style, const char* text,
                               NSRect area) = 0;
  /** Closes an open text field without applying it. */
  virtual void endUserInput() = 0;
  /** Runs the menu modally under area; the menu holding the choice, or null. */
  virtual IPopupMenu* createIPopupMenu(IPopupMenu* menu, NSRect area) = 0;
  virtual void UpdateFPS(int fps) = 0;
  /** alpha 0..255. */
  virtual void SetWindowTransparency(int alpha) = 0;
  virtual void killTimer() = 0;
  virtual void removeAllToolTips() = 0;
  /** area in editor coordinates; the text is fetched when the tooltip shows. */
  virtual void registerToolTip(IRECT area) = 0;

 protected:
  IGraphicsCocoaView() = default;
};
