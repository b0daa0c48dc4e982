/*
 * Implements a tree of views in which each parent owns its children, and drawing and port changes
 * travel from parent to child.
 */
#include "CPlugInView.h"

#include <algorithm>

CPlugInView::~CPlugInView() = default;

void CPlugInView::Draw(const HostRect& area) {
  for (const auto& child : mChildren) {
    // Shifts the area by the child's position without clipping it to the child's size. For a child
    // at y 10, top 15 and bottom 40 become 5 and 30.
    HostRect inChild = area;
    inChild.top = static_cast<short>(area.top - child->mY);
    inChild.bottom = static_cast<short>(area.bottom - child->mY);
    inChild.left = static_cast<short>(area.left - child->mX);
    inChild.right = static_cast<short>(area.right - child->mX);
    child->Draw(inChild);
  }
}

void CPlugInView::ResizeTo(int width, int height) {
  mWidth = std::max(width, 0);
  mHeight = std::max(height, 0);
}

void CPlugInView::MoveTo(int x, int y) {
  mX = x;
  mY = y;
}

void CPlugInView::SetPortOfTree(void* port) {
  mPort = port;
  for (const auto& child : mChildren) child->SetPortOfTree(port);
}

CPlugInView* CPlugInView::AdoptChild(CPlugInView* child) {
  // The child must not have another owner, as it is deleted with this view.
  if (child) mChildren.emplace_back(child);
  return child;
}

CPlugInView* CPlugInView::GetChildAt(int index) const {
  return index >= 0 && index < GetChildCount() ? mChildren[static_cast<size_t>(index)].get()
                                               : nullptr;
}
