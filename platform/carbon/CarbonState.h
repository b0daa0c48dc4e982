#pragma once

#include <vector>

#include "Carbon.h"

// The stand-in's own bookkeeping, shared by its source files.
namespace carbon::detail {

struct State {
  Script script;
  std::vector<WindowRef> windows;
  /** Every view made, owned here; a window's views go with the window. */
  std::vector<ControlRef> controls;
  /** Every handler installed, owned here until Reset (a removed one is only flagged). */
  std::vector<EventHandlerRef> handlers;
  std::vector<EventLoopTimerRef> timers;
  std::vector<MenuRef> menuList;
  int nextMenuId = 128;
  std::vector<PopUpCall> popUps;
  std::vector<TagRecord> tags;
  int hideTagCalls = 0;
  bool tagVisible = false;
  std::vector<ColorRequest> colorRequests;
  std::vector<ThemeCursor> themeCursors;
  std::vector<WindowRef> userFocus;
  int advanceFocusCalls = 0;
  std::vector<std::string> fontLookups;
  std::vector<std::string> fontFamilies;
};

State& TheState();

/** Sends each view its dispose event, the view before its subviews, and frees them; their
 * handlers are dropped from their chains. */
void FreeViewTree(ControlRef view);
/** Flags every handler on target as removed. */
void DropHandlers(EventTargetRef target);

}  // namespace carbon::detail
