#pragma once

/**
 * What the process sees of the editor bridge: showing the editor in the host's window, closing
 * it, redraw requests and the editor's bounds. The process owns the bridge. [main thread]
 */
class EditorInterface {
 public:
  virtual ~EditorInterface() = default;

  /** Shows the editor in the host's Carbon window at x, y. */
  virtual bool OpenInWindow(void* window, short x, short y) = 0;
  /** Removes the editor from its window; true in every case. */
  virtual bool CloseEditorWindow() = 0;
  /** The host view asks for this area to be drawn. */
  virtual void PaintArea(int left, int top, int right, int bottom) = 0;
  /** The editor's rectangle at the origin; the outputs are left alone without an editor. */
  virtual void GetEditorBounds(short* left, short* top, short* right, short* bottom) = 0;
  /** Reserved; nothing. */
  virtual void ReservedOperation1() {}
  /** Reserved; nothing. */
  virtual void ReservedOperation2() {}
  /** Reserved; out = 0. */
  virtual void ReservedQuery(int first, int second, int* out) {
    (void)first;
    (void)second;
    if (out) *out = 0;
  }
};
