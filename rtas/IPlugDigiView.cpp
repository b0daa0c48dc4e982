#include "IPlugDigiView.h"

#include "EditorInterface.h"

void IPlugDigiView::PaintContents(const HostRect* area) {
  if (!mEditor || !area) return;
  mEditor->PaintArea(area->left, area->top, area->right, area->bottom);
}
