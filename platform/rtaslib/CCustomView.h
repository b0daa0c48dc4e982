#pragma once

#include "CPlugInView.h"
#include "RtasTypes.h"

/**
 * A view whose drawing the plug-in supplies. View classes are registered by name; the library
 * makes a view of a class when a view description names it. [main thread]
 */
class CCustomView : public CPlugInView {
 public:
  using ViewCreator = CCustomView* (*)();

  /** The view's draw hook: area in view coordinates, in the host's order (top, left, ...). */
  virtual void PaintContents(const HostRect* area) { (void)area; }
  /** The host draws area: this view's `PaintContents`, then its children. */
  void Draw(const HostRect& area) override;

  /** Registers creator for className, replacing an earlier one of that name. */
  static void RegisterViewClass(const char* className, ViewCreator creator);
  /** A new view of the class registered as className, or null when there is none. */
  static CCustomView* CreateViewOfClass(const char* className);
  static bool IsViewClassRegistered(const char* className);
};
