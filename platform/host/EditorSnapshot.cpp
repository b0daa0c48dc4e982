#include "EditorSnapshot.h"

#include "PngFile.h"
#include "WindowSystem.h"

namespace {

// Where the host puts the editor's window, in global coordinates.
constexpr short kWindowLeft = 120;
constexpr short kWindowTop = 80;

// The pixels of an image a view drew: 32-bit pixels whose first byte in memory is skipped (no
// alpha), then red, green and blue.
bool ToRgb(const coregraphics::DrawnImage& drawn, RgbImage* image) {
  if (drawn.bitsPerPixel != 32 || drawn.bitsPerComponent != 8 ||
      drawn.bytesPerRow < drawn.width * 4 || drawn.pixels.size() < drawn.bytesPerRow * drawn.height)
    return false;
  image->mWidth = static_cast<int>(drawn.width);
  image->mHeight = static_cast<int>(drawn.height);
  image->mPixels.resize(drawn.width * drawn.height * 3);
  uint8_t* out = image->mPixels.data();
  for (size_t row = 0; row < drawn.height; ++row) {
    const uint8_t* in = drawn.pixels.data() + row * drawn.bytesPerRow;
    for (size_t column = 0; column < drawn.width; ++column, in += 4) {
      *out++ = in[1];
      *out++ = in[2];
      *out++ = in[3];
    }
  }
  return true;
}

// Every view of the window below view, parents before children, as the window system draws them.
void CollectViews(ControlRef view, std::vector<ControlRef>* views) {
  for (ControlRef child : view->subviews) {
    if (!child->visible) continue;
    views->push_back(child);
    CollectViews(child, views);
  }
}

}  // namespace

bool EditorSnapshot::Capture(const WindowSystem& system, EditorWindowClient& instance,
                             RgbImage* image, std::string* error) {
  if (!system.Complete()) {
    *error = "the bundle brings no window system to show its editor in";
    return false;
  }
  int width = 0, height = 0;
  if (!instance.EditorSize(&width, &height, error)) return false;

  carbon::WindowSpec spec;
  spec.composited = true;
  spec.content = Rect{kWindowTop, kWindowLeft, static_cast<short>(kWindowTop + height),
                      static_cast<short>(kWindowLeft + width)};
  WindowRef window = system.mNewWindow(spec);
  bool captured = false;
  if (instance.OpenEditor(system.mGetWindowPort(window), error)) {
    system.mFireTimers();
    CGContextRef context = system.mNewContext(1.0f);
    std::vector<ControlRef> views;
    if (window->root) CollectViews(window->root, &views);
    for (ControlRef view : views) system.mDrawView(view, context);
    // The editor presents its whole drawing bitmap at once; the last image of its size is it.
    const std::vector<coregraphics::DrawnImage>& drawn = system.mDrawnImages(context);
    for (auto it = drawn.rbegin(); it != drawn.rend() && !captured; ++it) {
      if (it->width == size_t(width) && it->height == size_t(height)) captured = ToRgb(*it, image);
    }
    system.mDeleteContext(context);
    instance.CloseEditor();
    if (!captured) *error = "the editor drew nothing into its window";
  }
  system.mDisposeWindow(window);
  return captured;
}

bool EditorSnapshot::Write(const WindowSystem& system, EditorWindowClient& instance,
                           ReplacingFile& file, std::string* error) {
  RgbImage image;
  return Capture(system, instance, &image, error) &&
         PngFile::WriteRgb(file, image.mWidth, image.mHeight, image.mPixels, error);
}
