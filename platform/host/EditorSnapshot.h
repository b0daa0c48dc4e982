#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HostedInstance;
struct WindowSystem;

/** An 8-bit RGB picture, rows top first, no padding. */
struct RgbImage {
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
};

/**
 * A picture of a plug-in's editor as the host's window shows it: the host makes a window of the
 * editor's size, hands its port to the instance (which opens its view in it), lets the event
 * loop's timers fire once (the editor's redraw timer), has the window system draw the window's
 * views and takes the last full image the editor's view put on screen. The window is taken back
 * and disposed of afterwards. [main thread]
 */
class EditorSnapshot {
 public:
  /** False with *error when the window system is incomplete or the editor shows nothing. */
  static bool Capture(const WindowSystem& system, HostedInstance& instance, RgbImage* image,
                      std::string* error);
  /** Capture, then the picture as a PNG file at path. */
  static bool Write(const WindowSystem& system, HostedInstance& instance, const std::string& path,
                    std::string* error);
};
