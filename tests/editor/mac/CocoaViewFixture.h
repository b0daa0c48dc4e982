#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppKit.h"
#include "IGraphicsCocoa.h"
#include "MacEditorFixture.h"

/** A probe that also records the files dropped on it. */
class DropProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  void FileDropped(const char* path) override { drops.push_back(path); }
  std::vector<std::string> drops;
};

/**
 * The Mac editor of the fixture plug-in, which makes its own Cocoa views, a titled window of the
 * editor's size to attach it to, and a check at the end that every Cocoa object was released and
 * none was autoreleased without a pool.
 */
class CocoaViewTest : public MacStandInTest {
 protected:
  void SetUp() override {
    MacStandInTest::SetUp();
    cocoa::ResetAppKit();
    // The process-wide singletons, made before the count starts.
    NSApplication::sharedApplication();
    NSScreen::mainScreen();
    NSRunLoop::currentRunLoop();
    liveBefore = cocoa::LiveObjects();
    window = new NSWindow(NSMakeRect(0, 0, 1008, 584), kTitled, NSBackingStoreBuffered, NO);
  }

  void TearDown() override {
    Editor().CloseView();
    Editor().DetachChildWindow();
    if (window) window->close();
    window = nullptr;
    cocoa::RunDelayedPerforms();
    cocoa::ResetAppKit();
    EXPECT_EQ(cocoa::LiveObjects(), liveBefore) << "Cocoa objects left over";
    EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
    MacStandInTest::TearDown();
  }

  /** Attaches the editor's Cocoa view, the one the shipped editor makes, to the window's content
   * view; null when the editor made another kind. */
  IGraphicsCocoa_vMalvoren_rtas* Attach() {
    view = dynamic_cast<IGraphicsCocoa_vMalvoren_rtas*>(
        static_cast<NSView*>(Editor().AttachCocoaView(window->contentView())));
    return view;
  }

  /** A window location for an editor point: the inverse of the view's mapping. */
  static NSPoint At(int x, int y) {
    return NSMakePoint(static_cast<CGFloat>(x + 2), static_cast<CGFloat>(584 - 3 - y));
  }

  void Click(int x, int y, NSUInteger flags = 0, NSInteger clicks = 1) {
    cocoa::SendMouse(window, NSLeftMouseDown, At(x, y), flags, clicks);
    cocoa::SendMouse(window, NSLeftMouseUp, At(x, y), flags, clicks);
  }

  static constexpr NSUInteger kTitled = 1;

  NSWindow* window = nullptr;
  IGraphicsCocoa_vMalvoren_rtas* view = nullptr;
  int liveBefore = 0;
};
