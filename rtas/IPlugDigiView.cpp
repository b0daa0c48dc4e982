/*
 * Relays draw requests to the editor bridge and, on destruction, makes the owner process drop its
 * pointer here.
 */
#include "IPlugDigiView.h"

#include "EditorInterface.h"
#include "IPlugProcess.h"

IPlugDigiView::~IPlugDigiView() {
  if (mOwnerProcess) mOwnerProcess->ForgetHostView(this);
}

void IPlugDigiView::PaintContents(const HostRect* area) {
  if (!mEditor || !area) return;
  mEditor->PaintArea(area->left, area->top, area->right, area->bottom);
}
