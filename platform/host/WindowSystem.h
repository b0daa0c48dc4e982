#pragma once

#include "Carbon.h"
#include "CoreGraphics.h"

/**
 * The window system as the host uses it to show a plug-in's view and read back what the view drew:
 * windows and their ports, the event loop's timers, the drawing of a window's views into a
 * graphics context, and the images a context received. On this machine the system is a stand-in
 * that the bundle carries with it, so the calls are the bundle's, found among its exports; all
 * null while the bundle offers none. [main thread]
 */
struct WindowSystem {
  decltype(&carbon::NewWindow) mNewWindow = nullptr;
  decltype(&GetWindowPort) mGetWindowPort = nullptr;
  decltype(&DisposeWindow) mDisposeWindow = nullptr;
  decltype(&carbon::FireTimers) mFireTimers = nullptr;
  decltype(&carbon::DrawView) mDrawView = nullptr;
  decltype(&coregraphics::NewContext) mNewContext = nullptr;
  decltype(&coregraphics::DeleteContext) mDeleteContext = nullptr;
  decltype(&coregraphics::DrawnImages) mDrawnImages = nullptr;
  /** The host is done with its windows: the system frees what they and their views left. */
  decltype(&carbon::Reset) mReset = nullptr;

  bool Complete() const {
    return mNewWindow && mGetWindowPort && mDisposeWindow && mFireTimers && mDrawView &&
           mNewContext && mDeleteContext && mDrawnImages;
  }
};
