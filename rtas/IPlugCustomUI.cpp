/*
 * Carries the host's window, draw and size calls over to an editor that already exists. The editor
 * may be absent, so each call checks for it before using it. The remembered window doubles as the
 * open state: opening stores it, and closing acts only while it is set and then clears it, so a
 * repeated close does nothing.
 */
#include "IPlugCustomUI.h"

#include "IGraphics.h"
#include "IPlugBase.h"
#include "IPlugProcess.h"
#include "IPlugRTAS.h"

IPlugCustomUI::IPlugCustomUI(ProcessInterface* process, IPlugBase* plug, IGraphics* graphics)
    : mProcess(process), mPlug(plug), mGraphics(graphics) {}

IPlugCustomUI::~IPlugCustomUI() {
  mGraphics = nullptr;
  mPlug = nullptr;
  mWindow = nullptr;
}

bool IPlugCustomUI::OpenInWindow(void* window, short x, short y) {
  mWindow = window;
  if (!mGraphics || !window) return true;
  mGraphics->AttachCarbonPane(window, nullptr, x, y);
  // Everything is drawn at the first timer tick of the new pane.
  mGraphics->MarkAllDirty(false);
  if (mPlug) mPlug->OnEditorOpened();
  return true;
}

bool IPlugCustomUI::CloseEditorWindow() {
  if (mWindow && mGraphics) {
    mGraphics->CloseView();
    mWindow = nullptr;
  }
  return true;
}

void IPlugCustomUI::PaintArea(int left, int top, int right, int bottom) {
  (void)left;
  (void)top;
  (void)right;
  (void)bottom;
  if (mGraphics) mGraphics->MarkAllDirty(false);
}

void IPlugCustomUI::GetEditorBounds(short* left, short* top, short* right, short* bottom) {
  if (!mGraphics) return;
  *left = 0;
  *top = 0;
  *right = static_cast<short>(mGraphics->mEditorWidth);
  *bottom = static_cast<short>(mGraphics->mEditorHeight);
}

IPlugCustomUI* MakeCustomUI(IPlugProcess* process) {
  // Plug-in and editor are fetched once, here; the bridge does not follow a later change by
  // itself.
  return new IPlugCustomUI(process, process->FetchPlug(), process->FetchGraphics());
}
