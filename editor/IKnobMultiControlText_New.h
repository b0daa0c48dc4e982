#pragma once

#include "IBitmapInfo.h"
#include "IColor.h"
#include "IKnobControl.h"
#include "IRECT.h"
#include "IText.h"

class IGraphics;

/**
 * A scope-view knob: one frame of a multi-frame bitmap for its value and, only while the mouse
 * hovers over it, a box with the value and unit at its bottom. It moves like
 * `IKnobMultiControlText`; a double click in its text strip opens the value prompt, elsewhere it
 * resets. Its wheel edits count as made with the mouse: the editor's mouse-down flag is raised
 * around them, as the plug-in's handler tells editor clicks from other changes by it.
 * [main thread]
 */
class IKnobMultiControlText_New : public IKnobControlExt {
 public:
  /** The area is one bitmap frame at (x, y). */
  IKnobMultiControlText_New(IPlugBase* plug, int x, int y, int paramIdx, IBitmapInfo* bitmap,
                            IText* text);

  void MouseDown(int x, int y, IMouseMod* mod) override;
  void MouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override;
  void MouseWheel(int x, int y, IMouseMod* mod, int delta) override;
  void MouseOver(int x, int y, IMouseMod* mod) override;
  void MouseOut() override;
  /** The frame and, while hovered, the value box; always true. */
  bool Paint(IGraphics* graphics) override;

  /** The bottom (text size + 1) pixels of the area. */
  IRECT mTextRect;
  IRECT mBitmapRect;
  /** mTextRect with its bottom lowered by half the text size. */
  IRECT mPromptRect;
  /** Fill of the value box: a rounded box when opaque, else a plain one. */
  IColor mBoxColor = kColorTransparent;
  IBitmapInfo mBitmap;
  bool mHovered = false;
  bool mShowUnitLabel = true;
};
