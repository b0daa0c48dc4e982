#pragma once

#include "IControl.h"
#include "IPopupMenu.h"
#include "IRECT.h"
#include "WDL_String.h"

class IGraphics;

/**
 * An invisible area that opens the information menu under itself when clicked: an About box with
 * the plug-in's facts, the manual's address, the version page's address and, when a tooltip
 * parameter is given, a switch for tooltips. [main thread]
 */
class IMyHelpMenuExt : public IControl {
 public:
  /** Menu entries by index, as the menu is built. */
  enum Item {
    kItemInfo = 0,
    kItemAbout = 2,
    kItemManual = 3,
    kItemVersion = 4,
    kItemTooltips = 6,
  };

  /**
   * Both addresses are copied (null gives an empty text); tooltipParamIdx is the parameter that
   * "Enable Tooltips" toggles, -1 for no such entry.
   */
  IMyHelpMenuExt(IPlugBase* plug, IRECT area, const char* manualAddress,
                 const char* versionPageAddress, int tooltipParamIdx);
  ~IMyHelpMenuExt() override;

  /** Any button and modifiers: clears the editor's mouse-down flag, then `ShowInfoMenu`. */
  void MouseDown(int x, int y, IMouseMod* mod) override;
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override;
  bool Paint(IGraphics* graphics) override;

  /** Rebuilds the menu, runs it under the control and acts on the choice. */
  void ShowInfoMenu();
  /** The About box's nine lines, each ending with a line feed, from the plug-in's state now. */
  WDL_String AboutText();

  IPopupMenu mMenu;
  WDL_String mManualAddress;
  WDL_String mVersionPageAddress;
  int mTooltipParamIdx;
};
