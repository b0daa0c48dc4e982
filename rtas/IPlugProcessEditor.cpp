// The process's side of the editor: the rectangle, the host view and the window port.
#include <vector>

#include "CNoResourceView.h"
#include "Carbon.h"
#include "IPlugCustomUI.h"
#include "IPlugDigiView.h"
#include "IPlugProcess.h"

namespace {

/** The child the container makes: the view class the process group registered, no resource ID.
 */
constexpr const char* kHostViewDescription = "!IPlugDigiView[('NoID')]";

}  // namespace

void IPlugProcess::GetEditorRect(HostRect* out) {
  if (!mPlugInstance) return;
  if (!mEditor) mEditor = MakeCustomUI(this);
  mEditor->GetEditorBounds(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right,
                           &mEditorRect.bottom);
  if (out) *out = mEditorRect;
}

CPlugInView* IPlugProcess::CreateHostView() {
  if (!mPlugInstance) return nullptr;
  // Only a bridge made here may be taken back on failure: an earlier one may already be bound to
  // a host view or showing the editor in a window.
  EditorInterface* madeBridge = nullptr;
  CNoResourceView* container = nullptr;
  try {
    if (!mEditor) {
      madeBridge = MakeCustomUI(this);
      mEditor = madeBridge;
      mEditor->GetEditorBounds(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right,
                               &mEditorRect.bottom);
    }
    container = new CNoResourceView;
    const int width = mEditorRect.right;
    const int height = mEditorRect.bottom;
    container->ResizeTo(width, height);
    CPlugInView* child =
        container->CreateChildFromDescription(kHostViewDescription, 0, 0, width, height, 0);
    auto* digiView = dynamic_cast<IPlugDigiView*>(child);
    if (digiView) {
      digiView->SetEditor(mEditor);
      digiView->SetOwnerProcess(this);
      mHandedOutViews.push_back(digiView);
    }
    // The view kept so far stays in the host's tree, bound to the bridge, until the host lets it
    // go.
    mHostView = digiView;
    return container;
  } catch (...) {
    // The library's failure stays here: the host gets no view.
    if (madeBridge) {
      delete madeBridge;
      mEditor = nullptr;
    }
    delete container;
    return nullptr;
  }
}

void IPlugProcess::AttachWindowPort(void* port) {
  mWindowPort = port;
  BaseAttachPort(port);
  if (port) {
    if (mEditor) mEditor->OpenInWindow(GetWindowFromPort(static_cast<CGrafPtr>(port)), 0, 0);
    return;
  }
  if (mEditor) mEditor->CloseEditorWindow();
  if (mHostView) mHostView->SetStateFlag(false);
}

void IPlugProcess::ForgetHostView(const CPlugInView* view) {
  if (mHostView == view) mHostView = nullptr;
  std::erase(mHandedOutViews, view);
}
