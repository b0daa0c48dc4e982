#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReplacingFile;
struct WindowSystem;

/** An 8-bit RGB picture, rows top first, no padding. */
struct RgbImage {
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
};

/** What the host asks of an instance to show its editor in a window of its own. [main thread] */
class EditorWindowClient {
 public:
  virtual ~EditorWindowClient() = default;
  /** The editor's width and height in pixels; false with *error when it has none to show. */
  virtual bool EditorSize(int* width, int* height, std::string* error) = 0;
  /** Hands over the port of a host window; the instance opens its editor's view in it. */
  virtual bool OpenEditor(void* windowPort, std::string* error) = 0;
  /** Takes the port back: the editor's view closes. */
  virtual void CloseEditor() = 0;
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
  static bool Capture(const WindowSystem& system, EditorWindowClient& instance, RgbImage* image,
                      std::string* error);
  /** Capture, then the picture as a PNG file into file, which its owner then puts in place. */
  static bool Write(const WindowSystem& system, EditorWindowClient& instance, ReplacingFile& file,
                    std::string* error);
};
