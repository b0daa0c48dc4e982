#pragma once

#include "CCustomView.h"

class EditorInterface;
class IPlugProcess;

/**
 * The host view the library makes by the class name "IPlugDigiView": forwards the host's draw
 * requests to the editor bridge. The host's view tree owns the view; the view does not own the
 * bridge. [main thread]
 */
class IPlugDigiView : public CCustomView {
 public:
  IPlugDigiView() = default;
  /** Tells the process that keeps this view as its host view to forget it. */
  ~IPlugDigiView() override;

  /** Passes the area (host order top, left, bottom, right) on as left, top, right, bottom. */
  void PaintContents(const HostRect* area) override;
  /** The bridge to draw through, or null; not owned. */
  virtual void SetEditor(EditorInterface* editor) { mEditor = editor; }
  /**
   * The process that keeps this view as its host view, or null; not owned. The host's view tree
   * may delete the view while the process lives on, and the process may go first: each tells the
   * other.
   */
  void SetOwnerProcess(IPlugProcess* process) { mOwnerProcess = process; }

  EditorInterface* mEditor = nullptr;

 private:
  IPlugProcess* mOwnerProcess = nullptr;
};
