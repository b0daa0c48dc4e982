#pragma once

#include "CCustomView.h"

class EditorInterface;

/**
 * The host view the library makes by the class name "IPlugDigiView": forwards the host's draw
 * requests to the editor bridge. The host's view tree owns the view; the view does not own the
 * bridge. [main thread]
 */
class IPlugDigiView : public CCustomView {
 public:
  IPlugDigiView() = default;
  ~IPlugDigiView() override = default;

  /** Passes the area (host order top, left, bottom, right) on as left, top, right, bottom. */
  void PaintContents(const HostRect* area) override;
  /** The bridge to draw through, or null; not owned. */
  virtual void SetEditor(EditorInterface* editor) { mEditor = editor; }

  EditorInterface* mEditor = nullptr;
};
