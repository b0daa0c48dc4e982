#pragma once

#include "CPlugInView.h"

/**
 * The library's container view for a plug-in view that has no view resource: its children are
 * made from text descriptions that name a registered view class. [main thread]
 */
class CNoResourceView : public CPlugInView {
 public:
  /**
   * Makes a child from description, "!" followed by the registered class name, optionally
   * followed by "[" and the view's arguments (not read here), e.g. "!IPlugDigiView[('NoID')]".
   * The child is placed at x, y with the given size, activated (state flag set), handed this
   * view's port and owned by this view. Null, with nothing added, for a malformed description or
   * a class that is not registered. flags is not used. Raises `RtasLibraryError` when the
   * library's script says the building fails.
   */
  CPlugInView* CreateChildFromDescription(const char* description, int x, int y, int width,
                                          int height, int flags);
};
