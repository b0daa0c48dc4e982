#include "IGraphicsCocoa.h"

#include <cstring>
#include <string>

#include "Carbon.h"
#include "IControl.h"
#include "IGraphicsMac.h"
#include "IMouseMod.h"
#include "IParam.h"
#include "IPopupMenu.h"
#include "IText.h"

namespace {

constexpr const char* kOnTimer = "onTimer:";
constexpr const char* kOnMenuSelection = "OnMenuSelection:";

// The popup menu's application-defined event: its modifier flags, and how far below the
// rectangle's lower edge the menu opens, in points.
constexpr NSUInteger kMenuEventFlags = 15;
constexpr CGFloat kMenuDrop = 4;

// The text field's font is a little smaller than the style's, as the field's insets need.
constexpr double kFieldFontScale = 0.9;

bool SameSelector(SEL a, SEL b) { return a && b && std::strcmp(a, b) == 0; }

// Primary-button events, mouse moves and the wheel: Command with the primary button counts as
// the secondary button for the controls, as in the Carbon front-end.
IMouseMod PrimaryMods(NSEvent* event) {
  const NSUInteger flags = event->modifierFlags();
  IMouseMod mod;
  mod.left = true;
  mod.right = (flags & NSCommandKeyMask) != 0;
  mod.shift = (flags & NSShiftKeyMask) != 0;
  mod.control = (flags & NSControlKeyMask) != 0;
  mod.alt = (flags & NSAlternateKeyMask) != 0;
  return mod;
}

IMouseMod SecondaryMods(NSEvent* event) {
  const NSUInteger flags = event->modifierFlags();
  IMouseMod mod;
  mod.right = true;
  mod.shift = (flags & NSShiftKeyMask) != 0;
  mod.control = (flags & NSControlKeyMask) != 0;
  mod.alt = (flags & NSAlternateKeyMask) != 0;
  return mod;
}

NSColor* ColorOf(const IColor& color) {
  return NSColor::colorWithCalibratedRed(
      static_cast<CGFloat>(color.red / 255.0), static_cast<CGFloat>(color.green / 255.0),
      static_cast<CGFloat>(color.blue / 255.0), static_cast<CGFloat>(color.alpha / 255.0));
}

// The characters a parameter's value can be typed with; null accepts any.
const char* AcceptedCharacters(int kind) {
  switch (kind) {
    case kParamKindDouble:
      return "0123456789.-+kK";
    case kParamKindBool:
    case kParamKindInt:
    case kParamKindEnum:
      return "0123456789-+";
    default:
      // A parameter without a kind takes any text, as the Carbon field does.
      return nullptr;
  }
}

}  // namespace

// ---- The editor view ----

IGraphicsCocoa_vMalvoren_rtas::IGraphicsCocoa_vMalvoren_rtas() = default;

IGraphicsCocoa_vMalvoren_rtas::IGraphicsCocoa_vMalvoren_rtas(IGraphicsMac* graphics) {
  mGraphics = graphics;
  // The frame's origin is (0, 0) already.
  NSView::setFrameSize(NSMakeSize(static_cast<CGFloat>(graphics->mEditorWidth),
                                  static_cast<CGFloat>(graphics->mEditorHeight)));
  // Attached from the host, outside any Cocoa event: the timer and the type list are
  // autoreleased into a pool of our own.
  NSAutoreleasePool pool;
  StartTimer(graphics->mFrameRate);
  if (graphics->mAcceptDrops)
    registerForDraggedTypes(NSArray::arrayWithObjects({NSFilenamesPboardType}));
}

IGraphicsCocoa_vMalvoren_rtas::~IGraphicsCocoa_vMalvoren_rtas() {
  // A field still open here was never closed through endUserInput.
  if (mTextFieldView) {
    mTextFieldView->setDelegate(nullptr);
    mTextFieldView->release();
  }
}

IGraphicsCocoaView* IGraphicsCocoa_vMalvoren_rtas::Create(IGraphicsMac* graphics) {
  return graphics ? new IGraphicsCocoa_vMalvoren_rtas(graphics) : nullptr;
}

BOOL IGraphicsCocoa_vMalvoren_rtas::isOpaque() { return mGraphics ? YES : NO; }

void IGraphicsCocoa_vMalvoren_rtas::viewDidMoveToWindow() {
  if (NSWindow* window = this->window()) {
    window->makeFirstResponder(this);
    window->setAcceptsMouseMovedEvents(YES);
  }
}

void IGraphicsCocoa_vMalvoren_rtas::drawRect(NSRect rect) {
  if (!mGraphics) return;
  // Each of x, y, width and height is truncated before the flip.
  const int x = static_cast<int>(rect.origin.x);
  const int y = static_cast<int>(rect.origin.y);
  const int width = static_cast<int>(rect.size.width);
  const int height = static_cast<int>(rect.size.height);
  const int editorHeight = mGraphics->mEditorHeight;
  IRECT area(x, editorHeight - (y + height), x + width, editorHeight - y);
  mGraphics->RedrawArea(&area);
}

// ---- Redraw timer ----

void IGraphicsCocoa_vMalvoren_rtas::StartTimer(int fps) {
  mTimer = NSTimer::timerWithTimeInterval(1.0 / fps, this, kOnTimer, nullptr, YES);
  // The common modes keep it firing while menus are tracked and modal loops run.
  NSRunLoop::currentRunLoop()->addTimer(mTimer, kCFRunLoopCommonModes);
}

void IGraphicsCocoa_vMalvoren_rtas::onTimer(NSTimer* timer) {
  if (timer != mTimer || !mGraphics) return;
  mGraphics->RunPlugTimerHook();
  // The hook may have replaced the timer or detached the view.
  if (timer != mTimer || !mGraphics) return;
  IRECT dirty;
  if (mGraphics->CollectDirtyArea(&dirty))
    setNeedsDisplayInRect(FlippedViewRect(dirty, mGraphics->mEditorHeight));
}

BOOL IGraphicsCocoa_vMalvoren_rtas::tryToPerform(SEL action, NSObject* argument) {
  if (!SameSelector(action, kOnTimer)) return NO;
  onTimer(dynamic_cast<NSTimer*>(argument));
  return YES;
}

void IGraphicsCocoa_vMalvoren_rtas::killTimer() {
  if (mTimer) mTimer->invalidate();
  mTimer = nullptr;
}

void IGraphicsCocoa_vMalvoren_rtas::UpdateFPS(int fps) {
  if (!mGraphics) return;
  if (fps < 1) fps = IGraphics::kDefaultFrameRate;
  if (fps == mGraphics->mFrameRate) return;
  killTimer();
  NSAutoreleasePool pool;
  StartTimer(fps);
  mGraphics->mFrameRate = fps;
}

// ---- Mouse, wheel and keys ----

void IGraphicsCocoa_vMalvoren_rtas::EditorPoint(NSPoint location, int* x, int* y) {
  const NSPoint point = convertPoint(location, nullptr);
  *x = static_cast<int>(point.x) - 2;
  *y = mGraphics->mEditorHeight - static_cast<int>(point.y) - 3;
}

void IGraphicsCocoa_vMalvoren_rtas::getMouseXY(NSEvent* event, int* x, int* y) {
  if (!mGraphics || !event) return;
  EditorPoint(event->locationInWindow(), x, y);
  mPrevX = *x;
  mPrevY = *y;
}

void IGraphicsCocoa_vMalvoren_rtas::mouseDown(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = PrimaryMods(event);
  if (mod.control && mod.right && mGraphics->ProbeAutomationParam(x, y) >= 0) {
    // The host's automation shortcut: the click goes to the Carbon window behind the child
    // window's parent, not to the control. Only a child window over a Carbon window has one.
    NSWindow* window = this->window();
    NSWindow* parent = window ? window->parentWindow() : nullptr;
    WindowRef carbonWindow = parent ? static_cast<WindowRef>(parent->windowRef()) : nullptr;
    EventRef carbonEvent = static_cast<EventRef>(const_cast<void*>(event->eventRef()));
    if (carbonWindow && carbonEvent)
      SendEventToEventTarget(carbonEvent, GetWindowEventTarget(carbonWindow));
    return;
  }
  if (event->clickCount() >= 2) {
    mGraphics->DispatchDoubleClick(x, y, &mod);
  } else {
    mGraphics->DispatchMouseDown(x, y, &mod);
  }
}

void IGraphicsCocoa_vMalvoren_rtas::mouseUp(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = PrimaryMods(event);
  mGraphics->DispatchMouseUp(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::mouseDragged(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = PrimaryMods(event);
  if (!mTextFieldView) mGraphics->DispatchMouseDrag(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::rightMouseDown(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = SecondaryMods(event);
  mGraphics->DispatchMouseDown(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::rightMouseUp(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = SecondaryMods(event);
  mGraphics->DispatchMouseUp(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::rightMouseDragged(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = SecondaryMods(event);
  if (!mTextFieldView) mGraphics->DispatchMouseDrag(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::mouseMoved(NSEvent* event) {
  if (!mGraphics) return;
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  IMouseMod mod = PrimaryMods(event);
  mGraphics->DispatchMouseOver(x, y, &mod);
}

void IGraphicsCocoa_vMalvoren_rtas::keyDown(NSEvent* event) {
  if (!mGraphics || !event) return;
  NSString* characters = event->charactersIgnoringModifiers();
  // A dead key (no character) or a composed sequence (several) is dropped.
  if (!characters || characters->length() != 1) return;
  const int key = MacVirtualKey(event->keyCode(), characters->characterAtIndex(0));
  if (key >= 0 && mGraphics->DispatchKeyDown(mPrevX, mPrevY, key)) return;
  // Unused keys go to the host's main window. When this view's own window is the main window,
  // the key would come straight back here, so it is left alone then.
  NSApplication* application = NSApplication::sharedApplication();
  NSWindow* mainWindow = application->mainWindow();
  if (!mainWindow || mainWindow == window()) return;
  mainWindow->makeKeyWindow();
  application->postEvent(application->currentEvent(), YES);
}

void IGraphicsCocoa_vMalvoren_rtas::scrollWheel(NSEvent* event) {
  if (!mGraphics) return;
  if (mTextFieldView) endUserInput();
  int x = 0;
  int y = 0;
  getMouseXY(event, &x, &y);
  int delta = static_cast<int>(event->deltaY());
  if (delta == 0) delta = static_cast<int>(event->deltaX());
  IMouseMod mod = PrimaryMods(event);
  if (delta != 0) mGraphics->DispatchMouseWheel(x, y, &mod, delta);
}

// ---- Detaching ----

void IGraphicsCocoa_vMalvoren_rtas::removeFromSuperview() {
  // The superview's reference may be the last; the editor's release below may come first.
  retain();
  if (mTextFieldView) endUserInput();
  if (IGraphicsMac* graphics = mGraphics) {
    // Cleared first, so that the editor's CloseView leaves the view to us.
    mGraphics = nullptr;
    graphics->CloseView();
  }
  NSView::removeFromSuperview();
  release();
}

// ---- Text field ----

void IGraphicsCocoa_vMalvoren_rtas::createTextEntry(IControl* control, IParam* param, IText* style,
                                                    const char* text, NSRect area) {
  if (!control || mTextFieldView) return;
  // Reachable from outside a Cocoa event; the field's autoreleased parts need a pool.
  NSAutoreleasePool pool;
  mTextFieldView = new NSTextField(area);

  if (style) {
    mTextFieldView->setFont(NSFont::fontWithName(
        MakeNSString(style->face),
        static_cast<CGFloat>(static_cast<int>(style->size * kFieldFontScale))));
    switch (style->align) {
      case IText::kJustifyLeading:
        mTextFieldView->setAlignment(NSLeftTextAlignment);
        break;
      case IText::kJustifyCenter:
        mTextFieldView->setAlignment(NSCenterTextAlignment);
        break;
      case IText::kJustifyTrailing:
        mTextFieldView->setAlignment(NSRightTextAlignment);
        break;
      default:
        break;
    }
  }

  if (param) {
    NSMutableCharacterSet* characters = nullptr;
    if (const char* accepted = AcceptedCharacters(param->mKind)) {
      characters = new NSMutableCharacterSet;
      characters->addCharactersInString(MakeNSString(accepted));
    }
    CocoaFormatter_vMalvoren_rtas* formatter = new CocoaFormatter_vMalvoren_rtas;
    formatter->autorelease();
    mTextFieldView->setFormatter(formatter);
    formatter->setAcceptableCharacterSet(characters);
    formatter->setMaximumLength(control->mEntryMaxChars);
    if (characters) characters->release();
  }

  mTextFieldView->cell()->setLineBreakMode(NSLineBreakByTruncatingTail);
  mTextFieldView->setAllowsEditingTextAttributes(NO);
  if (style) {
    mTextFieldView->setTextColor(ColorOf(style->entryTextColor));
    mTextFieldView->setBackgroundColor(ColorOf(style->entryBackColor));
  }
  mTextFieldView->setStringValue(MakeNSString(text ? text : ""));
  mTextFieldView->setBordered(NO);
  mTextFieldView->setFocusRingType(NSFocusRingTypeNone);
  mTextFieldView->setDelegate(this);
  addSubview(mTextFieldView);

  if (NSWindow* window = this->window()) {
    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(mTextFieldView);
  }
  mEdParam = param;
  mEdControl = control;
}

void IGraphicsCocoa_vMalvoren_rtas::endUserInput() {
  NSTextField* field = mTextFieldView;
  if (!field) return;
  // Removing a field that is being edited ends its editing; a pool for what that autoreleases.
  NSAutoreleasePool pool;
  // The delegate goes first, so that ending the editing does not apply the text.
  field->setDelegate(nullptr);
  mTextFieldView = nullptr;
  mEdControl = nullptr;
  mEdParam = nullptr;
  field->removeFromSuperview();
  if (NSWindow* window = this->window()) window->makeFirstResponder(this);
  field->release();
}

void IGraphicsCocoa_vMalvoren_rtas::controlTextDidEndEditing(NSNotification*) {
  if (!mTextFieldView) return;
  if (mGraphics && mEdControl) {
    NSString* value = mTextFieldView->stringValue();
    const std::string text = value ? value->UTF8String() : "";
    if (mEdParam) {
      mGraphics->ApplyEnteredText(mEdControl, mEdParam, text.c_str());
    } else {
      mEdControl->TakeEnteredText(text.c_str());
    }
  }
  endUserInput();
  setNeedsDisplay(YES);
}

// ---- Popup menus ----

IPopupMenu* IGraphicsCocoa_vMalvoren_rtas::createIPopupMenu(IPopupMenu* menu, NSRect area) {
  if (!menu) return nullptr;
  // The receiver, the menus and the event live only for this call.
  NSAutoreleasePool pool;
  IGraphicsMenuRcvr_vMalvoren_rtas* receiver = new IGraphicsMenuRcvr_vMalvoren_rtas(area);
  receiver->autorelease();
  IGraphicsNSMenu_vMalvoren_rtas* cocoaMenu = new IGraphicsNSMenu_vMalvoren_rtas(menu, receiver);
  cocoaMenu->autorelease();

  NSWindow* window = this->window();
  NSPoint location = convertPointToBase(NSMakePoint(area.origin.x, area.origin.y - kMenuDrop));
  NSScreen* screen = window ? window->screen() : nullptr;
  const CGFloat scale =
      screen && screen->respondsToSelector("backingScaleFactor") ? screen->backingScaleFactor() : 1;
  location.x /= scale;
  location.y /= scale;
  NSEvent* event = NSEvent::otherEventWithType(NSApplicationDefined, location, kMenuEventFlags, 0,
                                               window ? window->windowNumber() : 0,
                                               NSGraphicsContext::currentContext(), 0, 0, 0);
  NSMenu::popUpContextMenu(cocoaMenu, event, receiver);

  NSMenuItem* item = receiver->MenuItem();
  IGraphicsNSMenu_vMalvoren_rtas* chosenMenu =
      item ? dynamic_cast<IGraphicsNSMenu_vMalvoren_rtas*>(item->menu()) : nullptr;
  IPopupMenu* model = chosenMenu ? chosenMenu->AssociatedIPopupMenu() : nullptr;
  const NSInteger index = chosenMenu ? chosenMenu->indexOfItem(item) : -1;
  if (index < 0 || !model) return nullptr;
  model->mChosenIndex = static_cast<int>(index);
  return model;
}

IGraphicsNSMenu_vMalvoren_rtas::IGraphicsNSMenu_vMalvoren_rtas(IPopupMenu* menu, NSView* receiver)
    : NSMenu(MakeNSString("")) {
  setAutoenablesItems(NO);
  for (int i = 0; menu && i < menu->ItemCount(); ++i) {
    const IPopupMenuItem* entry = menu->ItemAt(i);
    NSMutableString* title = NSMutableString::stringWithUTF8String(entry->text.Get());
    if (!title) title = NSMutableString::stringWithUTF8String("");
    char prefix[16];
    menu->FormatItemPrefix(i, prefix, sizeof prefix);
    if (*prefix) title->insertString(MakeNSString(prefix), 0);

    if (entry->submenu) {
      NSMenuItem* item = addItemWithTitle(title, nullptr, MakeNSString(""));
      IGraphicsNSMenu_vMalvoren_rtas* submenu =
          new IGraphicsNSMenu_vMalvoren_rtas(entry->submenu, receiver);
      setSubmenu(submenu, item);
      submenu->release();
    } else if (entry->flags & IPopupMenuItem::kItemSeparator) {
      addItem(NSMenuItem::separatorItem());
    } else {
      // No target: the action goes up the responder chain of the receiver the menu is shown for.
      NSMenuItem* item = addItemWithTitle(title, kOnMenuSelection, MakeNSString(""));
      if (entry->flags & IPopupMenuItem::kItemTitle) item->setIndentationLevel(1);
      item->setState(entry->flags & IPopupMenuItem::kItemChecked ? NSOnState : NSOffState);
      item->setEnabled(entry->flags & IPopupMenuItem::kItemDisabled ? NO : YES);
    }
  }
  mIPopupMenu = menu;
}

void IGraphicsMenuRcvr_vMalvoren_rtas::OnMenuSelection(NSObject* sender) {
  nsMenuItem = dynamic_cast<NSMenuItem*>(sender);
}

BOOL IGraphicsMenuRcvr_vMalvoren_rtas::tryToPerform(SEL action, NSObject* argument) {
  if (!SameSelector(action, kOnMenuSelection)) return NO;
  OnMenuSelection(argument);
  return YES;
}

// ---- Tooltips ----

NSString* IGraphicsCocoa_vMalvoren_rtas::stringForToolTip(NSView*, NSToolTipTag, NSPoint, void*) {
  NSString* none = MakeNSString("");
  if (!mGraphics) return none;
  const int hover = mGraphics->mHoverControl;
  IControl* control = hover >= 0 ? mGraphics->mControlList.Get(hover) : nullptr;
  if (!control || control->mTooltipText.GetLength() == 0) return none;
  NSString* text = MakeNSString(control->mTooltipText.Get());
  return text ? text : none;
}

void IGraphicsCocoa_vMalvoren_rtas::registerToolTip(IRECT area) {
  if (!mGraphics) return;
  addToolTipRect(FlippedViewRect(area, mGraphics->mEditorHeight), this, nullptr);
}

// ---- Transparency ----

void IGraphicsCocoa_vMalvoren_rtas::SetWindowTransparency(int alpha) {
  NSWindow* window = this->window();
  if (!window) return;
  window->setAlphaValue(static_cast<CGFloat>(alpha / 255.0));
  window->setOpaque(NO);
}

// ---- File drops ----

NSDragOperation IGraphicsCocoa_vMalvoren_rtas::draggingEntered(NSDraggingInfo* info) {
  if (!mGraphics || !info || !info->draggingPasteboard()) return NSDragOperationNone;
  NSArray* types = info->draggingPasteboard()->types();
  return types && types->containsObject(NSFilenamesPboardType) ? NSDragOperationGeneric
                                                               : NSDragOperationNone;
}

BOOL IGraphicsCocoa_vMalvoren_rtas::performDragOperation(NSDraggingInfo* info) {
  NSPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
  if (!mGraphics || !pasteboard) return YES;
  NSArray* types = pasteboard->types();
  if (!types || !types->containsObject(NSFilenamesPboardType)) return YES;
  NSArray* files = dynamic_cast<NSArray*>(pasteboard->propertyListForType(NSFilenamesPboardType));
  NSString* first = files ? dynamic_cast<NSString*>(files->firstObject()) : nullptr;
  // An empty list names no file.
  if (!first) return YES;
  int x = 0;
  int y = 0;
  EditorPoint(info->draggingLocation(), &x, &y);
  mGraphics->DispatchFileDrop(first->UTF8String(), x, y);
  return YES;
}

// ---- The formatter ----

BOOL CocoaFormatter_vMalvoren_rtas::isPartialStringValid(NSString* partial, NSString**,
                                                         NSString**) {
  if (!partial) return YES;
  if (filterCharacterSet) {
    for (NSUInteger i = 0; i < partial->length(); ++i)
      if (!filterCharacterSet->characterIsMember(partial->characterAtIndex(i))) return NO;
  }
  if (maxLength && partial->length() > static_cast<NSUInteger>(maxLength)) return NO;
  if (maxValue && partial->intValue() > maxValue) return NO;
  return YES;
}

void CocoaFormatter_vMalvoren_rtas::setAcceptableCharacterSet(NSCharacterSet* characters) {
  if (characters) characters->retain();
  if (filterCharacterSet) filterCharacterSet->release();
  filterCharacterSet = characters;
}

NSString* CocoaFormatter_vMalvoren_rtas::stringForObjectValue(NSObject* value) {
  return dynamic_cast<NSString*>(value);
}

BOOL CocoaFormatter_vMalvoren_rtas::getObjectValue(NSObject** value, NSString* text, NSString**) {
  if (value && text) *value = NSString::stringWithString(text);
  return YES;
}

CocoaFormatter_vMalvoren_rtas::~CocoaFormatter_vMalvoren_rtas() {
  if (filterCharacterSet) filterCharacterSet->release();
}
