#pragma once

#include <memory>
#include <vector>

#include "RtasTypes.h"

/**
 * Base of the library's views. A view has a place in its parent (x, y) and a size in pixels, a
 * state flag (set when the library activates the view, cleared when the process lets it go), the
 * window port the library passed on to it last, and the child views it owns. The host's view tree
 * owns and deletes the top view. [main thread]
 */
class CPlugInView {
 public:
  CPlugInView() = default;
  virtual ~CPlugInView();
  CPlugInView(const CPlugInView&) = delete;
  CPlugInView& operator=(const CPlugInView&) = delete;

  /**
   * The host draws area (in this view's coordinates, host order): nothing of this view's own,
   * then every child in its own coordinates.
   */
  virtual void Draw(const HostRect& area);

  /** Negative sizes become 0. */
  void ResizeTo(int width, int height);
  void MoveTo(int x, int y);
  int GetX() const { return mX; }
  int GetY() const { return mY; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }

  void SetStateFlag(bool on) { mStateFlag = on; }
  bool GetStateFlag() const { return mStateFlag; }

  /** The window port, or null: set on this view and every view below it. */
  void SetPortOfTree(void* port);
  void* GetPort() const { return mPort; }

  /** Takes ownership of child (null is ignored) and returns it. */
  CPlugInView* AdoptChild(CPlugInView* child);
  int GetChildCount() const { return static_cast<int>(mChildren.size()); }
  /** The child at index, or null outside 0 .. count - 1. */
  CPlugInView* GetChildAt(int index) const;

 private:
  int mX = 0;
  int mY = 0;
  int mWidth = 0;
  int mHeight = 0;
  bool mStateFlag = false;
  void* mPort = nullptr;
  std::vector<std::unique_ptr<CPlugInView>> mChildren;
};
