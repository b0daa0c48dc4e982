/*
 * Takes a snapshot of a small editor through the Carbon and CoreGraphics functions linked into the
 * test and compares it pixel by pixel with the bitmap the editor drew. TestWindowSystem hands
 * those functions to EditorSnapshot::Capture, which opens a PaneEditor in a window. The editor
 * draws only after its timer has fired, so a picture depends on the timers being run before the
 * view is drawn. The linked functions keep state for the whole process, which the fixture resets
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Carbon.h"
#include "CoreGraphics.h"
#include "EditorSnapshot.h"
#include "WindowSystem.h"

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;
// Rows padded to 8 pixels, as a drawing bitmap's span may be wider than the picture.
constexpr int kSpan = 8;

// The window system of this process: the stand-ins linked into the test.
WindowSystem TestWindowSystem() {
  // Capture gets its window functions through these pointers, so a test can replace a single one,
  // as the silent case does with the timers.
  WindowSystem system;
  system.mNewWindow = &carbon::NewWindow;
  system.mGetWindowPort = &GetWindowPort;
  system.mDisposeWindow = &DisposeWindow;
  system.mFireTimers = &carbon::FireTimers;
  system.mDrawView = &carbon::DrawView;
  system.mNewContext = &coregraphics::NewContext;
  system.mDeleteContext = &coregraphics::DeleteContext;
  system.mDrawnImages = &coregraphics::DrawnImages;
  return system;
}

/**
 * An editor as a plug-in shows it in a host window: a user pane whose draw handler presents a
 * bitmap (bytes alpha, red, green, blue) the way the Mac editor does, but only once its redraw
 * timer has ticked.
 */
class PaneEditor : public EditorWindowClient {
 public:
  // The two spare pixels of each row stay zero, so reading with the wrong row length would bring
  // black into the picture.
  PaneEditor() : mBitmap(size_t(kSpan) * kHeight * 4, 0) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // The offset uses the span, not the width: x 2, y 1 lies at (8 + 2) * 4 = 40.
        uint8_t* pixel = &mBitmap[(size_t(y) * kSpan + size_t(x)) * 4];
        pixel[0] = 0x55;  // alpha, not shown
        // Red follows the column, green the row and blue their sum, so swapped channels, swapped
        // axes or a shifted row change the values.
        pixel[1] = uint8_t(10 * x);
        pixel[2] = uint8_t(10 * y);
        pixel[3] = uint8_t(200 + x + y);
      }
    }
  }

  bool EditorSize(int* width, int* height, std::string*) override {
    *width = kWidth;
    *height = kHeight;
    return true;
  }

  bool OpenEditor(void* windowPort, std::string* error) override {
    // Refusal comes before anything is installed, so there is nothing for CloseEditor to undo.
    if (refuse) {
      *error = "no view";
      return false;
    }
    WindowRef window = GetWindowFromPort(static_cast<CGrafPtr>(windowPort));
    // A Rect lists top, left, bottom, right, so the height comes before the width.
    const Rect bounds{0, 0, kHeight, kWidth};
    CreateUserPaneControl(window, &bounds, 0, &mPane);
    static constexpr EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    InstallEventHandler(GetControlEventTarget(mPane), NewEventHandlerUPP(Draw), 1, kDraw, this,
                        &mHandler);
    // The first tick is due at once and the next ones every 0.04 seconds, but Tick runs only when
    // the timers are fired.
    InstallEventLoopTimer(GetMainEventLoop(), 0.0, 0.04, Tick, this, &mTimer);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    HIViewAddSubview(content, mPane);
    ++opened;
    return true;
  }

  void CloseEditor() override {
    // The timer and the handler both hold a pointer to this editor, so they must be gone before it
    // is destroyed.
    RemoveEventLoopTimer(mTimer);
    RemoveEventHandler(mHandler);
    HIViewRemoveFromSuperview(mPane);
    ++closed;
  }

  bool refuse = false;
  int opened = 0;
  int closed = 0;

 private:
  static void Tick(EventLoopTimerRef, void* self) {
    static_cast<PaneEditor*>(self)->mTicked = true;
  }

  static OSStatus Draw(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<PaneEditor*>(data);
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context,
                      nullptr, &context);
    // Before the first tick the handler reports success but leaves the window untouched.
    if (!self->mTicked || !context) return noErr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The provider reads mBitmap in place and has no release callback, so the bitmap must outlive
    // the image.
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, self->mBitmap.data(), self->mBitmap.size(), nullptr);
    // The row stride is 8 * 4 = 32 bytes although only 24 are shown, and the alpha setting skips
    // the first byte of each pixel.
    CGImageRef image =
        CGImageCreate(kWidth, kHeight, 8, 32, kSpan * 4, space, kCGImageAlphaNoneSkipFirst,
                      provider, nullptr, false, kCGRenderingIntentDefault);
    // The image holds its own reference to the provider, so this one can go before the drawing.
    CGDataProviderRelease(provider);
    CGContextDrawImage(context, CGRectMake(0, 0, kWidth, kHeight), image);
    CGImageRelease(image);
    CGColorSpaceRelease(space);
    return noErr;
  }

  std::vector<uint8_t> mBitmap;
  ControlRef mPane = nullptr;
  EventHandlerRef mHandler = nullptr;
  EventLoopTimerRef mTimer = nullptr;
  bool mTicked = false;
};

class EditorSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    carbon::Reset();
    coregraphics::Reset();
  }
};

TEST_F(EditorSnapshotTest, TakesWhatTheEditorsViewPutInTheWindowAfterItsTimerTicked) {
  PaneEditor editor;
  RgbImage image;
  std::string error;
  ASSERT_TRUE(EditorSnapshot::Capture(TestWindowSystem(), editor, &image, &error)) << error;
  EXPECT_EQ(image.mWidth, kWidth);
  EXPECT_EQ(image.mHeight, kHeight);
  ASSERT_EQ(image.mPixels.size(), size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The snapshot is packed, three bytes a pixel with no row padding, so x 2, y 1 lies at (6 +
      // 2) * 3 = 24.
      const uint8_t* rgb = &image.mPixels[(size_t(y) * kWidth + size_t(x)) * 3];
      EXPECT_EQ(rgb[0], 10 * x);
      EXPECT_EQ(rgb[1], 10 * y);
      EXPECT_EQ(rgb[2], 200 + x + y);
    }
  }
  // The port was taken back and the window went with it.
  EXPECT_EQ(editor.opened, 1);
  EXPECT_EQ(editor.closed, 1);
  EXPECT_TRUE(carbon::LiveTimers().empty());
  EXPECT_EQ(coregraphics::LiveImages(), 0);
}

TEST_F(EditorSnapshotTest, SaysWhyThereIsNoPicture) {
  std::string error;
  RgbImage image;
  PaneEditor refusing;
  refusing.refuse = true;
  EXPECT_FALSE(EditorSnapshot::Capture(TestWindowSystem(), refusing, &image, &error));
  EXPECT_EQ(error, "no view");
  // An editor that never opened must not be closed.
  EXPECT_EQ(refusing.closed, 0);

  PaneEditor editor;
  // A WindowSystem with nothing filled in has to be refused before the editor is asked to open.
  EXPECT_FALSE(EditorSnapshot::Capture(WindowSystem(), editor, &image, &error));
  EXPECT_NE(error.find("no window system"), std::string::npos) << error;
  EXPECT_EQ(editor.opened, 0);

  // A view that draws nothing.
  WindowSystem silent = TestWindowSystem();
  // With no timer fired, mTicked stays false and Draw puts nothing in the window.
  silent.mFireTimers = [] {};
  EXPECT_FALSE(EditorSnapshot::Capture(silent, editor, &image, &error));
  EXPECT_NE(error.find("drew nothing"), std::string::npos) << error;
  // The editor did open this time, so it must be closed even though the capture fails.
  EXPECT_EQ(editor.closed, 1);
}

}  // namespace
