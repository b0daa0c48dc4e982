#pragma once

#include "EditorInterface.h"

class IGraphics;
class IPlugBase;
class IPlugProcess;
class ProcessInterface;

/**
 * The editor bridge: shows the plug-in's existing editor in the host's Carbon window as a user
 * pane, takes it out again, and turns the host view's draw requests into a full redraw. The
 * process owns the bridge; the bridge owns nothing (the editor belongs to the plug-in, which
 * deletes it with itself). Takes no lock. [main thread: the host's view and window calls]
 */
class IPlugCustomUI : public EditorInterface {
 public:
  IPlugCustomUI(ProcessInterface* process, IPlugBase* plug, IGraphics* graphics);
  /** Forgets the editor; deletes nothing. */
  ~IPlugCustomUI() override;
  IPlugCustomUI(const IPlugCustomUI&) = delete;
  IPlugCustomUI& operator=(const IPlugCustomUI&) = delete;

  /**
   * Remembers the window; with an editor and a window, attaches the editor as a Carbon pane (no
   * parent control; any view it showed before is closed first), marks every control dirty and
   * runs the plug-in's `OnEditorOpened`. A null window (a port that is not a window's) opens
   * nothing. True.
   */
  bool OpenInWindow(void* window, short x, short y) override;
  /**
   * With a window remembered and an editor: closes the editor's view (its event handlers and
   * timer, and its pane leaves the host's window) and forgets the window. True in every case.
   */
  bool CloseEditorWindow() override;
  /** Marks every control dirty, whatever the area: the editor redraws on its own timer. */
  void PaintArea(int left, int top, int right, int bottom) override;
  /** 0, 0, the editor's width, its height; the outputs are left alone without an editor. */
  void GetEditorBounds(short* left, short* top, short* right, short* bottom) override;

  ProcessInterface* mProcess;  // not owned
  /** The Carbon window the editor is shown in; null while closed. */
  void* mWindow = nullptr;
  IPlugBase* mPlug;      // not owned
  IGraphics* mGraphics;  // not owned; null without an editor
};

/** A new bridge over the process's plug-in and editor (`FetchPlug`, `FetchGraphics`). */
IPlugCustomUI* MakeCustomUI(IPlugProcess* process);
