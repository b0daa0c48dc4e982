// Input dispatch, the automation probe and the value prompts of IGraphics. Everything here runs
// on the main thread, called by the front-ends' event handlers and by controls' handlers.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "IControl.h"
#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"
#include "IPopupMenu.h"

int IGraphics::HitTestControls(int x, int y, bool forHover) {
  for (int i = mControlList.GetSize() - 1; i >= 0; --i) {
    IControl* control = mControlList.Get(i);
    if (control->mHidden) continue;
    if (control->mGrayedOut && !(forHover && control->mHoverWhenGrayedOut)) continue;
    if (control->HitTest(x, y)) return i;
  }
  return -1;
}

int IGraphics::TargetControl(int x, int y, bool forHover) {
  return mCapturedControl >= 0 ? mCapturedControl : HitTestControls(x, y, forHover);
}

void IGraphics::ForgetMouseCapture() {
  mCapturedControl = -1;
  mLastMouseX = -1;
  mLastMouseY = -1;
}

void IGraphics::DispatchMouseDown(int x, int y, IMouseMod* mod) {
  mMouseIsDown = true;
  mLastMods = *mod;
  ForgetMouseCapture();
  const int index = HitTestControls(x, y);
  IControl* control = mControlList.Get(index);
  if (!control) return;
  mCapturedControl = index;
  mLastMouseX = x;
  mLastMouseY = y;
  if (control->mParamIndex >= 0 && mOwner) mOwner->BeginParamChange(control->mParamIndex);
  control->MouseDown(x, y, mod);
}

void IGraphics::DispatchMouseUp(int x, int y, IMouseMod* mod) {
  mLastMods = *mod;
  mMouseIsDown = false;
  const int index = TargetControl(x, y);
  ForgetMouseCapture();
  IControl* control = mControlList.Get(index);
  if (!control) return;
  control->MouseUp(x, y, mod);
  // Begin and end are not paired here: after a popup menu or a double click taken as a
  // mouse-down an end may come without a begin.
  IControl* now = mControlList.Get(index);
  if (now && now->mParamIndex >= 0 && mOwner) mOwner->EndParamChange(now->mParamIndex);
}

void IGraphics::DispatchMouseDrag(int x, int y, IMouseMod* mod) {
  mLastMods = *mod;
  mMouseIsDown = true;
  IControl* control = mControlList.Get(mCapturedControl);
  if (!control || (x == mLastMouseX && y == mLastMouseY)) return;
  const int dX = x - mLastMouseX;
  const int dY = y - mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  control->MouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::DispatchDoubleClick(int x, int y, IMouseMod* mod) {
  mLastMods = *mod;
  ForgetMouseCapture();
  const int index = HitTestControls(x, y);
  IControl* control = mControlList.Get(index);
  if (!control) return false;
  if (control->mDoubleClickAsDown) {
    // Taken as a second mouse-down, but without a begin notification and without raising
    // mMouseIsDown.
    mCapturedControl = index;
    mLastMouseX = x;
    mLastMouseY = y;
    control->MouseDown(x, y, mod);
    return true;
  }
  control->MouseDoubleClick(x, y, mod);
  return false;
}

void IGraphics::DispatchMouseWheel(int x, int y, IMouseMod* mod, int delta) {
  mod->wheel = true;
  mLastMods = *mod;
  if (IControl* control = mControlList.Get(TargetControl(x, y)))
    control->MouseWheel(x, y, mod, delta);
}

bool IGraphics::DispatchMouseOver(int x, int y, IMouseMod* mod) {
  mLastMods = *mod;
  if (!mTrackHover) return false;
  const int index = TargetControl(x, y, true);
  IControl* control = mControlList.Get(index);
  if (!control) return true;
  mLastMouseX = x;
  mLastMouseY = y;
  control->MouseOver(x, y, mod);
  if (mHoverControl >= 0 && mHoverControl != index) {
    if (IControl* previous = mControlList.Get(mHoverControl)) previous->MouseOut();
  }
  mHoverControl = index;
  return true;
}

bool IGraphics::DispatchKeyDown(int x, int y, int key) {
  if (mKeyFocus) return mKeyFocus->KeyDown(x, y, key);
  const int index = TargetControl(x, y);
  // The backdrop at index 0 never gets keys.
  if (index >= 1) {
    if (IControl* control = mControlList.Get(index)) return control->KeyDown(x, y, key);
  }
  return mKeyFallback ? mKeyFallback->KeyDown(x, y, key) : false;
}

void IGraphics::DispatchFileDrop(const char* path, int x, int y) {
  if (!mAcceptDrops) return;
  const int index = TargetControl(x, y);
  if (index < 1) return;
  if (IControl* control = mControlList.Get(index)) control->FileDropped(path);
}

int IGraphics::ProbeAutomationParam(int x, int y) {
  const int index = TargetControl(x, y);
  IControl* control = index >= 1 ? mControlList.Get(index) : nullptr;
  mAutomationParam = control ? control->mParamIndex : -1;
  return mAutomationParam;
}

int IGraphics::TakeAutomationParam() {
  const int param = mAutomationParam;
  mAutomationParam = -1;
  return param;
}

void IGraphics::PromptParamEntry(IControl* control, IParam* param, IRECT* rect) {
  if (!control || !param || !rect) return;
  const bool popup = param->mKind == kParamKindEnum ||
                     (param->mKind == kParamKindBool && param->DisplayTextCount() > 0);
  char current[IParam::kFormattedValueSize];
  if (!popup) {
    param->FormatValue(param->mCurrent, false, current, false);
    OpenTextEntry(control, &control->mTextStyle, rect, current, param);
    return;
  }
  param->FormatValue(param->mCurrent, false, current, true);
  IPopupMenu menu;
  for (int i = 0; i < param->DisplayTextCount(); ++i) {
    const char* text = param->DisplayTextFor(i);
    menu.InsertItemText(text, -1,
                        std::strcmp(text, current) == 0 ? IPopupMenuItem::kItemChecked : 0);
  }
  if (IPopupMenu* chosen = RunPopupMenu(&menu, rect)) {
    control->TakeUserValue(param->ValueToNormalized(chosen->mChosenIndex));
  }
}

void IGraphics::ApplyEnteredText(IControl* control, IParam* param, const char* text) {
  if (!control || !param) return;
  if (!text) text = "";
  double value = 0.0;
  if (param->mKind == kParamKindBool || param->mKind == kParamKindEnum) {
    int match = 0;
    if (param->ValueForDisplayText(text, &match)) value = match;
  } else {
    value = ParseEnteredNumber(text);
    if (param->mShowNegated) value = -value;
  }
  control->TakeUserValue(param->ValueToNormalized(value));
}

namespace {

// The leading decimal number of text, read the way the C library reads it in the "C" locale
// (leading white space, an optional sign, digits with '.' as the point, an optional exponent),
// whatever locale the host process has set. 0 when text does not start with a number.
double LeadingDecimalNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  // A second sign is not a number; from_chars would take a '-' here.
  if (*text == '+' || *text == '-') return 0.0;
  double value = 0.0;
  const char* end = text + std::strlen(text);
  const std::from_chars_result result =
      std::from_chars(text, end, value, std::chars_format::general);
  if (result.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

}  // namespace

double IGraphics::ParseEnteredNumber(const char* text) {
  if (!text) return 0.0;
  std::string copy(text);
  double scale = 1.0;
  std::string::size_type kilo = copy.find('k');
  if (kilo == std::string::npos) kilo = copy.find('K');
  if (kilo != std::string::npos) {
    copy[kilo] = '.';
    scale = 1000.0;
  }
  const double value = LeadingDecimalNumber(copy.c_str()) * scale;
  // "nan", "inf" and overflowing numbers would pass the parameter's clamp into the saved state.
  return std::isfinite(value) ? value : 0.0;
}
