#pragma once

#include "IControl.h"
#include "IRECT.h"

class IGraphics;

/**
 * An area that draws nothing and, when clicked, hands a fixed message number to the plug-in's
 * parameter-change hook. The handler reads the editor's mouse-down flag and modifiers that the
 * dispatch set for the click (Shift+click on message 39 writes the preset dump). [main thread]
 */
class IInvisibleClickControl : public IControl {
 public:
  /** message: the number passed on a click; below 0 the control ignores clicks. */
  IInvisibleClickControl(IPlugBase* plug, IRECT area, int message);

  void MouseDown(int x, int y, IMouseMod* mod) override;
  /** Nothing: the first click of the pair already sent the message. */
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override;
  bool Paint(IGraphics* graphics) override;

  int mMessage;
};
