// Windows, the view tree, user panes and one-line text fields.

#include <algorithm>
#include <cstring>

#include "CarbonState.h"

using carbon::detail::TheState;

// Models windows and their view trees in memory, with one-line text fields that edit themselves.
// New views are registered in the shared state and stand alone until embedded; adding one to a
// parent also gives its whole subtree the parent's window. Frames are relative to the parent, so
// hit testing subtracts origins on the way down, while conversion to the screen adds them on the
// way up. Disposing of a window frees its tree, then the views made for it but never embedded.
// Display, update and focus-advance calls are only counted or recorded. This id marks the content
// view of composited windows.
const HIViewID kHIViewWindowContentID{FourCharCode("wind"), 1};

namespace {

// The view has no parent yet, and window may be null. The state's list owns it until FreeViewTree
// takes it out and deletes it.
ControlRef NewView(OpaqueControlRef::Kind kind, WindowRef window, HIRect frame) {
  ControlRef view = new OpaqueControlRef;
  view->kind = kind;
  view->window = window;
  view->frame = frame;
  TheState().controls.push_back(view);
  return view;
}

// Turns edges into origin and size: top 10, left 20, bottom 30, right 120 become origin (20, 10)
// and size 100 by 20.
HIRect FrameOf(const Rect& bounds) {
  return CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left,
                    bounds.bottom - bounds.top);
}

// Clears both sides of the link, the parent's list and the view's parent pointer. The view's
// window stays as it was, so callers that need it changed use SetWindowOfTree.
void Detach(ControlRef view) {
  if (!view->parent) return;
  std::vector<ControlRef>& siblings = view->parent->subviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
  view->parent = nullptr;
}

// The whole subtree must agree on its window, since coordinate conversion reads it from the view
// itself and DisposeWindow finds loose views by it.
void SetWindowOfTree(ControlRef view, WindowRef window) {
  view->window = window;
  for (ControlRef child : view->subviews) SetWindowOfTree(child, window);
}

// The view's origin in its window's content coordinates.
CGPoint OriginInContent(ControlRef view) {
  CGPoint origin;
  // A field at (5, 5) in a pane at (10, 20) under a root at (0, 0) gives (15, 25).
  for (ControlRef at = view; at; at = at->parent) {
    origin.x += at->frame.origin.x;
    origin.y += at->frame.origin.y;
  }
  return origin;
}

bool Inside(const HIRect& frame, CGFloat x, CGFloat y) {
  // The left and top edges belong to the frame, the right and bottom ones do not, so a point on
  // the border of two adjoining views hits just one. A frame at x 10 with width 20 holds 10 up to,
  // but not including, 30.
  return x >= frame.origin.x && y >= frame.origin.y && x < frame.origin.x + frame.size.width &&
         y < frame.origin.y + frame.size.height;
}

// The deepest visible subview of view holding (x, y), given in view's parent's coordinates.
ControlRef HitView(ControlRef view, CGFloat x, CGFloat y) {
  const CGFloat localX = x - view->frame.origin.x;
  const CGFloat localY = y - view->frame.origin.y;
  // Goes backwards because later subviews lie in front of earlier ones. The first visible match
  // wins, and a hidden view shields its subviews from being found.
  for (auto child = view->subviews.rbegin(); child != view->subviews.rend(); ++child) {
    if ((*child)->visible && Inside((*child)->frame, localX, localY))
      return HitView(*child, localX, localY);
  }
  // The starting view is returned without testing its own frame or visibility, so a point outside
  // it still gives that view.
  return view;
}

// A text field's own key handling: characters replace the selection, backspace and delete
// remove it or one character, the arrows move the caret.
OSStatus EditTextKey(ControlRef field, EventRef event) {
  if (event->eventClass != kEventClassKeyboard ||
      (event->eventKind != kEventRawKeyDown && event->eventKind != kEventRawKeyRepeat))
    return eventNotHandledErr;
  // A value that is not filled in stays 0, and a zero character with a zero key code changes no
  // text below.
  char character = 0;
  UInt32 keyCode = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr,
                    &keyCode);
  std::string& text = field->text;
  // SetControlData stores a selection unchecked, so it may be reversed or run past the text. With
  // three bytes of text, 0 to 32767 becomes 0 to 3, which keeps the erase and replace calls in
  // range.
  int start = std::clamp(std::min(field->selectionStart, field->selectionEnd), 0,
                         static_cast<int>(text.size()));
  int end = std::clamp(std::max(field->selectionStart, field->selectionEnd), 0,
                       static_cast<int>(text.size()));
  if (keyCode == 123 || keyCode == 126) {
    // A caret moves back by one and stops at 0. A selection collapses to its start instead: 1 to 4
    // becomes a caret at 1.
    start = end = std::max(0, start - (start == end ? 1 : 0));
  } else if (keyCode == 124 || keyCode == 125) {
    // The mirror case: a selection of 1 to 4 becomes a caret at 4, and a bare caret stops at the
    // end of the text.
    start = end = std::min(static_cast<int>(text.size()), end + (start == end ? 1 : 0));
  } else if (character == 8) {
    // Without a selection, the range is widened to take in the byte before the caret. In "abcd"
    // with the caret at 2, "b" goes and the caret lands at 1; at 0 the range stays empty and
    // nothing is erased.
    if (start == end && start > 0) --start;
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    end = start;
  } else if (character == 127) {
    // Here the range widens forwards, so the caret stays where it is. At the end of the text
    // nothing is erased.
    if (start == end && end < static_cast<int>(text.size())) ++end;
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    end = start;
  } else if (static_cast<unsigned char>(character) >= 32) {
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, character);
    start = end = start + 1;
  }
  // Written back in order and in range even when the key changed no text.
  field->selectionStart = start;
  field->selectionEnd = end;
  return noErr;
}

}  // namespace

// ---- Windows ----

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes) {
  if (!window || !attributes) return paramErr;
  *attributes = window->attributes;
  return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds) {
  if (!window || !bounds) return paramErr;
  const Rect& content = window->contentBounds;
  switch (region) {
    case kWindowContentRgn:
      *bounds = content;
      return noErr;
    case kWindowTitleBarRgn:
      *bounds = Rect{static_cast<short>(content.top - window->titleBarHeight), content.left,
                     content.top, content.right};
      return noErr;
    case kWindowStructureRgn:
      *bounds = Rect{static_cast<short>(content.top - window->titleBarHeight), content.left,
                     content.bottom, content.right};
      return noErr;
    default:
      return paramErr;
  }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds) {
  // Only the content rectangle can be set. The frames of the root and content views are not
  // changed with it.
  if (!window || !bounds || region != kWindowContentRgn) return paramErr;
  window->contentBounds = *bounds;
  ++window->setBoundsCalls;
  return noErr;
}

// Points into the window object, so it is valid only as long as the window lives. The same holds
// for the port.
EventTargetRef GetWindowEventTarget(WindowRef window) { return window ? &window->target : nullptr; }
CGrafPtr GetWindowPort(WindowRef window) { return window ? &window->port : nullptr; }
WindowRef GetWindowFromPort(CGrafPtr port) { return port ? port->window : nullptr; }

OSStatus SetUserFocusWindow(WindowRef window) {
  TheState().userFocus.push_back(window);
  return noErr;
}

OSStatus UpdateControls(WindowRef window, RgnHandle) {
  if (!window) return paramErr;
  ++window->updateControlsCalls;
  return noErr;
}

void DisposeWindow(WindowRef window) {
  std::vector<WindowRef>& windows = TheState().windows;
  // Looked up by address before it is read, so null or a window already disposed of is ignored.
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) return;
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  if (window->root) carbon::detail::FreeViewTree(window->root);
  // Views made in the window but never embedded go with it too.
  std::vector<ControlRef> strays;
  // Collected first and freed afterwards, because FreeViewTree erases from the list being walked.
  // Only views without a parent are taken; the others are freed by their parent, and taking them
  // too would free them twice.
  for (ControlRef view : TheState().controls) {
    if (view->window == window && !view->parent) strays.push_back(view);
  }
  for (ControlRef view : strays) carbon::detail::FreeViewTree(view);
  // The event target is part of the window, so its handlers are flagged before the delete.
  carbon::detail::DropHandlers(&window->target);
  delete window;
}

// ---- Views ----

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features,
                               ControlRef* outControl) {
  // A pane needs a window here, while a text field may be made without one and gets it on being
  // embedded.
  if (!window || !bounds || !outControl) return paramErr;
  *outControl = NewView(OpaqueControlRef::kUserPane, window, FrameOf(*bounds));
  (*outControl)->features = features;
  return noErr;
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                      Boolean isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl) {
  if (!bounds || !outControl) return paramErr;
  // This scripted failure comes before anything is made, so no view is left behind and outControl
  // is untouched.
  if (TheState().script.createTextFieldFails) return memFullErr;
  ControlRef field = NewView(OpaqueControlRef::kEditText, window, FrameOf(*bounds));
  if (text) field->text = text->Bytes();
  field->password = isPassword;
  if (style) {
    field->fontStyle = *style;
    field->hasFontStyle = true;
  }
  // The captured pointer stays good because the handler is stored in the field's own target and
  // goes away with the field.
  field->target.standardHandler = [field](EventRef event) { return EditTextKey(field, event); };
  *outControl = field;
  return noErr;
}

EventTargetRef GetControlEventTarget(ControlRef control) {
  return control ? &control->target : nullptr;
}

HIViewRef HIViewGetRoot(WindowRef window) { return window ? window->root : nullptr; }

OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView) {
  if (!startView || !outView) return paramErr;
  // The start view is tested before its subviews, and each branch is searched to the bottom before
  // the next. If ids repeat, the first in that order is found.
  if (startView->viewId.signature == id.signature && startView->viewId.id == id.id) {
    *outView = startView;
    return noErr;
  }
  for (HIViewRef child : startView->subviews) {
    if (HIViewFindByID(child, id, outView) == noErr) return noErr;
  }
  return errControlIsNotEmbedder;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
  if (!parent || !child || parent == child) return paramErr;
  // Leaving the old parent first keeps a view in one list only. Adding it again to the same parent
  // moves it to the end, which puts it in front for HitView.
  Detach(child);
  child->parent = parent;
  parent->subviews.push_back(child);
  SetWindowOfTree(child, parent->window);
  return noErr;
}

OSStatus HIViewRemoveFromSuperview(HIViewRef view) {
  if (!view) return paramErr;
  Detach(view);
  // The view stays alive and registered but belongs to no window, so DisposeWindow no longer frees
  // it. It lasts until it is embedded and freed with a tree, or until Reset.
  SetWindowOfTree(view, nullptr);
  // The view's own window pointer has just been cleared, so the focus is looked for in every
  // window.
  for (WindowRef window : TheState().windows) {
    if (window->keyboardFocus == view) window->keyboardFocus = nullptr;
  }
  return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
  if (!window || !outControl) return paramErr;
  if (!window->root) return errNoRootControl;
  *outControl = window->root;
  return noErr;
}

OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
  if (!window || !outControl) return paramErr;
  // A window has at most one root: a second call returns the existing one, also with noErr.
  if (!window->root) {
    const Rect& content = window->contentBounds;
    window->root =
        NewView(OpaqueControlRef::kRoot, window,
                CGRectMake(0, 0, content.right - content.left, content.bottom - content.top));
  }
  *outControl = window->root;
  return noErr;
}

OSErr EmbedControl(ControlRef control, ControlRef container) {
  if (!control || !container) return paramErr;
  if (TheState().script.embedFails) return errControlIsNotEmbedder;
  // The two calls take their arguments in opposite order: here the child comes first, there the
  // parent.
  return static_cast<OSErr>(HIViewAddSubview(container, control));
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
  if (!control) return;
  control->frame.size = CGSizeMake(width, height);
  ++control->sizeCalls;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
  if (!view || !frame) return paramErr;
  view->frame = *frame;
  return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* frame) {
  if (!view || !frame) return paramErr;
  *frame = view->frame;
  return noErr;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean) {
  if (!view) return paramErr;
  ++view->needsDisplayCalls;
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean) {
  if (!view || !rect) return paramErr;
  view->needsDisplayRects.push_back(*rect);
  return noErr;
}

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible) {
  if (!view) return paramErr;
  // Subviews keep their own flags, so showing the view again restores them as they were.
  view->visible = visible;
  return noErr;
}

OSStatus HIViewGetViewForMouseEvent(HIViewRef startView, EventRef event, HIViewRef* outView) {
  if (!startView || !event || !outView) return paramErr;
  HIPoint location;
  // The window is needed for its title bar height, so a view outside any window gives the same
  // error as an event without a location.
  if (GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr,
                        sizeof location, nullptr, &location) != noErr ||
      !startView->window)
    return eventParameterNotFoundErr;
  // The location counts from the window's structure, title bar included.
  const CGPoint parentOrigin =
      startView->parent ? OriginInContent(startView->parent) : CGPoint{0, 0};
  const CGFloat x = location.x - parentOrigin.x;
  // HitView expects coordinates of the start view's parent. With a title bar of 22 and a parent at
  // (10, 20), location (30, 72) becomes (20, 30).
  const CGFloat y = location.y - startView->window->titleBarHeight - parentOrigin.y;
  *outView = HitView(startView, x, y);
  return noErr;
}

OSStatus HIViewAdvanceFocus(HIViewRef rootForFocus, EventModifiers) {
  if (!rootForFocus) return paramErr;
  // Only the call is counted; the window's keyboard focus does not move.
  ++TheState().advanceFocusCalls;
  return noErr;
}

OSStatus HIRectConvert(HIRect* rect, HICoordinateSpace sourceSpace, void* sourceObject,
                       HICoordinateSpace destinationSpace, void* destinationObject) {
  if (!rect) return paramErr;
  // Gives the view's top left corner on the screen: its origin in the content plus the content's
  // own position. It fails for a null or windowless view, and the conversion then ends in paramErr
  // with rect unchanged.
  auto screenOrigin = [](void* object, CGPoint* origin) {
    ControlRef view = static_cast<ControlRef>(object);
    if (!view || !view->window) return false;
    const CGPoint inContent = OriginInContent(view);
    origin->x = inContent.x + view->window->contentBounds.left;
    origin->y = inContent.y + view->window->contentBounds.top;
    return true;
  };
  CGPoint origin;
  if (sourceSpace == kHICoordSpaceView && destinationSpace == kHICoordSpaceScreenPixel &&
      screenOrigin(sourceObject, &origin)) {
    // With content at left 100, top 50 and the view at (15, 25), a rectangle at (1, 2) moves to
    // (116, 77). The way back subtracts the same amounts, and the size never changes.
    rect->origin.x += origin.x;
    rect->origin.y += origin.y;
    return noErr;
  }
  if (sourceSpace == kHICoordSpaceScreenPixel && destinationSpace == kHICoordSpaceView &&
      screenOrigin(destinationObject, &origin)) {
    rect->origin.x -= origin.x;
    rect->origin.y -= origin.y;
    return noErr;
  }
  return paramErr;
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  if (!window) return paramErr;
  // A null control clears the focus.
  window->keyboardFocus = control;
  window->keyboardFocusPart = part;
  return noErr;
}

OSErr SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size,
                     const void* data) {
  if (!control || !data) return paramErr;
  // Each tag also needs its exact data size; any mismatch falls through to paramErr and changes
  // nothing.
  if (tag == kControlEditTextCFStringTag && size == sizeof(CFStringRef)) {
    CFStringRef text = *static_cast<const CFStringRef*>(data);
    // The selection is not adjusted to the new text; EditTextKey brings it into range at the next
    // key.
    control->text = text ? text->Bytes() : "";
    return noErr;
  }
  if (tag == kControlEditTextSelectionTag && size == sizeof(ControlEditTextSelectionRec)) {
    const auto* selection = static_cast<const ControlEditTextSelectionRec*>(data);
    control->selectionStart = selection->selStart;
    control->selectionEnd = selection->selEnd;
    return noErr;
  }
  if (tag == kControlFontStyleTag && size == sizeof(ControlFontStyleRec)) {
    control->fontStyle = *static_cast<const ControlFontStyleRec*>(data);
    control->hasFontStyle = true;
    return noErr;
  }
  if (tag == kControlEditTextSingleLineTag && size == sizeof(Boolean)) {
    control->singleLine = *static_cast<const Boolean*>(data) != 0;
    return noErr;
  }
  return paramErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize,
                     void* buffer, Size* actualSize) {
  if (!control || !buffer) return paramErr;
  // Each successful read creates a new string, which the caller owns and must release.
  if (tag == kControlEditTextCFStringTag && bufferSize == sizeof(CFStringRef)) {
    if (TheState().script.textReadFails) return paramErr;
    *static_cast<CFStringRef*>(buffer) =
        CFStringCreateWithCString(nullptr, control->text.c_str(), kCFStringEncodingUTF8);
    if (actualSize) *actualSize = sizeof(CFStringRef);
    return noErr;
  }
  if (tag == kControlEditTextSelectionTag && bufferSize == sizeof(ControlEditTextSelectionRec)) {
    *static_cast<ControlEditTextSelectionRec*>(buffer) = ControlEditTextSelectionRec{
        static_cast<SInt16>(control->selectionStart), static_cast<SInt16>(control->selectionEnd)};
    if (actualSize) *actualSize = bufferSize;
    return noErr;
  }
  return paramErr;
}

namespace carbon {

WindowRef NewWindow(const WindowSpec& spec) {
  WindowRef window = new OpaqueWindowPtr;
  window->attributes = spec.composited ? kWindowCompositingAttribute : 0;
  window->contentBounds = spec.content;
  window->titleBarHeight = spec.titleBarHeight;
  // Links the port back to its window, which is how GetWindowFromPort finds it.
  window->port.window = window;
  const HIRect contentFrame = CGRectMake(0, 0, spec.content.right - spec.content.left,
                                         spec.content.bottom - spec.content.top);
  // A composited window gets a root with a content view inside, both at (0, 0), so content
  // coordinates are the same in either. A plain window gets just a root, or none until
  // CreateRootControl is called.
  if (spec.composited) {
    window->root = NewView(OpaqueControlRef::kRoot, window, contentFrame);
    window->contentView = NewView(OpaqueControlRef::kContentView, window, contentFrame);
    window->contentView->viewId = kHIViewWindowContentID;
    HIViewAddSubview(window->root, window->contentView);
  } else if (spec.hasRootControl) {
    ControlRef root = nullptr;
    CreateRootControl(window, &root);
  }
  // DisposeWindow acts only on windows in this list, and Reset finds them here.
  detail::TheState().windows.push_back(window);
  return window;
}

}  // namespace carbon

namespace carbon::detail {

void FreeViewTree(ControlRef view) {
  // Its handlers may still reach the view and everything below it, as in Carbon.
  EventRef dispose = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDispose, 0, 0, &dispose);
  SetEventParameter(dispose, kEventParamDirectObject, typeControlRef, sizeof view, &view);
  SendEventToEventTarget(dispose, &view->target);
  ReleaseEvent(dispose);
  const std::vector<ControlRef> children = view->subviews;
  for (ControlRef child : children) FreeViewTree(child);
  Detach(view);
  DropHandlers(&view->target);
  std::vector<ControlRef>& controls = TheState().controls;
  controls.erase(std::remove(controls.begin(), controls.end(), view), controls.end());
  for (WindowRef window : TheState().windows) {
    if (window->keyboardFocus == view) window->keyboardFocus = nullptr;
  }
  delete view;
}

}  // namespace carbon::detail
