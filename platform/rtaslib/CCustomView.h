#pragma once

#include "RtasTypes.h"

/** Base of the library's views; the host's view tree owns and deletes them. [main thread] */
class CPlugInView {
 public:
  virtual ~CPlugInView() = default;
};

/**
 * A view whose drawing the plug-in supplies. View classes are registered by name; the library
 * makes a view of a class when a view description names it. [main thread]
 */
class CCustomView : public CPlugInView {
 public:
  using ViewCreator = CCustomView* (*)();

  /** The view's draw hook: area in view coordinates, in the host's order (top, left, ...). */
  virtual void PaintContents(const HostRect* area) { (void)area; }

  /** Registers creator for className, replacing an earlier one of that name. */
  static void RegisterViewClass(const char* className, ViewCreator creator);
  /** A new view of the class registered as className, or null when there is none. */
  static CCustomView* CreateViewOfClass(const char* className);
  static bool IsViewClassRegistered(const char* className);
};
