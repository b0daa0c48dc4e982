#pragma once

#include "IControl.h"
#include "WDL_String.h"

/** Draws one line of text. */
class ITextControl : public IControl {
 public:
  ITextControl(IPlugBase* plug, IRECT area, const IText* style, const char* text = "");
  ~ITextControl() override;

  bool Paint(IGraphics* graphics) override;

  /** Stores a text that differs from the one shown and asks for drawing; an equal text changes
   * nothing. */
  void ReplaceText(const char* text);

  WDL_String mLabelText;
};
