// Events, their routing through windows, the application's windows and queue, and the screen.
#include <algorithm>
#include <cstring>

#include "AppKitState.h"
#include "Carbon.h"

namespace cocoa::detail {

// Holds the one AppKitState that windows, the application, menus and text share. It is built on
// first use, so code that runs early still finds it ready. The window and current-event pointers
// in it are plain borrowed pointers, while each event in the queue carries a reference that
// whoever removes it must release.
AppKitState& TheAppKit() {
  static AppKitState state;
  return state;
}

}  // namespace cocoa::detail

using cocoa::detail::TheAppKit;

namespace {

// The new string's first reference goes to the autorelease pool, so a caller that needs it after
// the pool drains must retain it.
NSString* Autoreleased(const std::string& text) {
  return static_cast<NSString*>((new NSString(text))->autorelease());
}

// The deepest view under a point in the window's base coordinates; the content view when no
// subview takes it.
NSView* ViewAt(NSWindow* window, NSPoint point) {
  NSView* content = window->contentView();
  if (!content) return nullptr;
  const std::vector<NSView*>& children = content->subviews();
  // Goes from last to first because later subviews are drawn over earlier ones, so where two
  // overlap the upper one takes the point.
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if (NSView* hit = (*child)->hitTest(point)) return hit;
  return content;
}

UInt32 CarbonMouseKind(NSEventType type) {
  switch (type) {
    case NSLeftMouseDown:
    case NSRightMouseDown:
      return kEventMouseDown;
    case NSLeftMouseUp:
    case NSRightMouseUp:
      return kEventMouseUp;
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
      return kEventMouseDragged;
    case NSScrollWheel:
      return kEventMouseWheelMoved;
    default:
      return kEventMouseMoved;
  }
}

void SendFields(NSWindow* window, NSEvent::Fields fields) {
  if (!window) return;
  // Declared before the event, so it drains after the event's release and after all that the
  // handlers autoreleased.
  NSAutoreleasePool pool;
  // Asking for the number also assigns one if the window has none yet.
  fields.windowNumber = window->windowNumber();
  NSEvent* event = new NSEvent(std::move(fields));
  window->sendEvent(event);
  event->release();
}

void SendMouseFields(NSWindow* window, NSEvent::Fields fields) {
  EventRef carbon = nullptr;
  CreateEvent(nullptr, kEventClassMouse, CarbonMouseKind(fields.type), 0, 0, &carbon);
  // The reference from CreateEvent is handed over without a further retain; the NSEvent built from
  // these fields releases it in its destructor.
  fields.eventRef = carbon;
  SendFields(window, std::move(fields));
}

}  // namespace

// ---- Events ----

NSEvent::NSEvent(Fields fields) : mFields(std::move(fields)) {
  // The two handles differ in ownership: the context is shared and so retained here, while
  // eventRef is taken over from the creator. Retaining eventRef too would leave one reference too
  // many after the destructor.
  if (mFields.context) mFields.context->retain();
}

NSEvent::~NSEvent() {
  if (mFields.context) mFields.context->release();
  if (mFields.eventRef) ReleaseEvent(static_cast<EventRef>(mFields.eventRef));
}

NSEvent* NSEvent::otherEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                     double timestamp, NSInteger windowNumber,
                                     NSGraphicsContext* context, short subtype, NSInteger data1,
                                     NSInteger data2) {
  Fields fields;
  fields.type = type;
  fields.location = location;
  fields.modifierFlags = modifierFlags;
  fields.timestamp = timestamp;
  fields.windowNumber = windowNumber;
  fields.context = context;
  fields.subtype = subtype;
  fields.data1 = data1;
  fields.data2 = data2;
  // The result is autoreleased. postEvent takes its own reference, so a caller may post the event
  // and forget it.
  return static_cast<NSEvent*>((new NSEvent(std::move(fields)))->autorelease());
}

NSString* NSEvent::characters() const { return Autoreleased(mFields.characters); }

NSString* NSEvent::charactersIgnoringModifiers() const {
  return Autoreleased(mFields.charactersIgnoringModifiers);
}

// ---- Windows ----

BOOL NSWindow::makeFirstResponder(NSView* responder) {
  // Returning early keeps a click in the field that already has focus from ending its edit and
  // starting a new one.
  if (responder == mFirstResponder) return YES;
  // A null responder passes this test and just clears the focus. A view of another window, or one
  // that declines focus, is refused before anything changes.
  if (responder && (responder->window() != this || !responder->acceptsFirstResponder())) return NO;
  NSView* previous = mFirstResponder;
  // Set first: the old responder's resignation may call back here (a field's delegate does).
  mFirstResponder = responder;
  if (previous) previous->resignFirstResponder();
  // The resignation above may have moved the focus elsewhere; in that case this view must not be
  // told that it has it.
  if (responder && mFirstResponder == responder) responder->becomeFirstResponder();
  return YES;
}

void NSWindow::makeKeyWindow() {
  // A window is refused only if all three tests fail: it may not become key, has no mWindowRef and
  // is borderless. The refusal is silent, and the previous key window stays.
  if (canBecomeKeyWindow() || mWindowRef || mStyleMask != NSBorderlessWindowMask)
    TheAppKit().keyWindow = this;
}

void NSWindow::makeKeyAndOrderFront(NSObject* sender) {
  makeKeyWindow();
  orderFront(sender);
}

BOOL NSWindow::isKeyWindow() const { return TheAppKit().keyWindow == this; }

NSInteger NSWindow::windowNumber() {
  static NSInteger lastNumber = 0;
  // Zero means not yet numbered. Numbers start at 1 and follow the order in which windows are
  // first asked, not the order of creation.
  if (mWindowNumber == 0) mWindowNumber = ++lastNumber;
  return mWindowNumber;
}

NSScreen* NSWindow::screen() const { return NSScreen::mainScreen(); }

void NSWindow::sendEvent(NSEvent* event) {
  if (!event) return;
  cocoa::detail::AppKitState& state = TheAppKit();
  // A handler may close this window or drop the event, so both are kept until the last line has
  // used them.
  retain();
  event->retain();
  // Handlers can send further events from inside this call. Saving the outer event lets
  // currentEvent be right again once the inner one is done.
  NSEvent* outer = state.currentEvent;
  state.currentEvent = event;
  const NSEventType type = event->type();
  switch (type) {
    case NSLeftMouseDown:
    case NSRightMouseDown: {
      NSView* hit = ViewAt(this, event->locationInWindow());
      if (!hit) break;
      // Must be read before makeKeyWindow, which would make the answer YES for the activating
      // click too.
      const bool wasKey = isKeyWindow();
      makeKeyWindow();
      // The click that activates a window reaches only a view that asks for it.
      if (!wasKey && !hit->acceptsFirstMouse(event)) break;
      // This reference passes to mMouseView below. It is taken before the focus change, whose
      // callbacks could otherwise free the view.
      hit->retain();
      if (type == NSLeftMouseDown && hit->acceptsFirstResponder()) makeFirstResponder(hit);
      if (mMouseView) mMouseView->release();
      // The pressed view captures the mouse: drags and the release go to it even when the pointer
      // has left its bounds.
      mMouseView = hit;
      if (type == NSLeftMouseDown) {
        hit->mouseDown(event);
      } else {
        hit->rightMouseDown(event);
      }
      break;
    }
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSLeftMouseUp:
    case NSRightMouseUp: {
      NSView* target = mMouseView ? mMouseView : ViewAt(this, event->locationInWindow());
      if (!target) break;
      // The capture's reference is dropped just below on a release, so the view needs one of its
      // own to last through its handler.
      target->retain();
      const bool up = type == NSLeftMouseUp || type == NSRightMouseUp;
      // The capture ends before mouseUp runs, so a press sent from inside that handler can start a
      // capture that is not wiped out afterwards.
      if (up && mMouseView) {
        mMouseView->release();
        mMouseView = nullptr;
      }
      if (type == NSLeftMouseDragged) target->mouseDragged(event);
      if (type == NSRightMouseDragged) target->rightMouseDragged(event);
      if (type == NSLeftMouseUp) target->mouseUp(event);
      if (type == NSRightMouseUp) target->rightMouseUp(event);
      target->release();
      break;
    }
    case NSMouseMoved:
      // Moves go to the focused view, not the one under the pointer, and only if the window has
      // asked for them.
      if (mAcceptsMouseMoved && mFirstResponder) mFirstResponder->mouseMoved(event);
      break;
    case NSKeyDown:
      if (mFirstResponder) mFirstResponder->keyDown(event);
      break;
    case NSScrollWheel:
      // The wheel follows the pointer rather than the focus, and does not make the window key.
      if (NSView* hit = ViewAt(this, event->locationInWindow())) {
        hit->retain();
        hit->scrollWheel(event);
        hit->release();
      }
      break;
    default:
      break;
  }
  state.currentEvent = outer;
  event->release();
  release();
}

// Removes the shared pointers to this window, so that isKeyWindow and queue delivery no longer
// reach it. mMouseView owns a reference and is released; mFirstResponder owns none and is only
// cleared.
void NSWindow::Forget() {
  cocoa::detail::AppKitState& state = TheAppKit();
  if (state.mainWindow == this) state.mainWindow = nullptr;
  if (state.keyWindow == this) state.keyWindow = nullptr;
  if (mMouseView) mMouseView->release();
  mMouseView = nullptr;
  mFirstResponder = nullptr;
}

// ---- The application and the screen ----

NSApplication* NSApplication::sharedApplication() {
  // Created on first call and kept for the life of the process.
  static NSApplication* application = new NSApplication;
  return application;
}

NSWindow* NSApplication::mainWindow() const { return TheAppKit().mainWindow; }
NSWindow* NSApplication::keyWindow() const { return TheAppKit().keyWindow; }
NSEvent* NSApplication::currentEvent() const { return TheAppKit().currentEvent; }

void NSApplication::postEvent(NSEvent* event, BOOL atStart) {
  if (!event) return;
  cocoa::detail::AppKitState& state = TheAppKit();
  // Catches the autoreleased string that characters() makes for the record below.
  NSAutoreleasePool pool;
  // The queue's own reference, given up in DeliverPostedEvents or ResetAppKit.
  event->retain();
  if (atStart) {
    state.queue.push_front(event);
  } else {
    state.queue.push_back(event);
  }
  // This log is separate from the queue: delivery empties the queue but leaves the log, which
  // ResetAppKit clears. Text is recorded for key presses only.
  state.posted.push_back({event->type(), event->keyCode(),
                          event->type() == NSKeyDown ? event->characters()->UTF8String() : "",
                          atStart != NO});
}

NSScreen* NSScreen::mainScreen() {
  static NSScreen* screen = new NSScreen;
  return screen;
}

// Answers for one selector only, and by the script, so a caller that probes before reading the
// scale can be run both ways.
BOOL NSScreen::respondsToSelector(SEL selector) const {
  return selector && std::strcmp(selector, "backingScaleFactor") == 0 &&
         TheAppKit().script.screenHasBackingScaleFactor;
}

CGFloat NSScreen::backingScaleFactor() const { return TheAppKit().script.backingScaleFactor; }

// ---- Scripting ----

namespace cocoa {

AppKitScript& TheAppKitScript() { return TheAppKit().script; }

void SetMainWindow(NSWindow* window) { TheAppKit().mainWindow = window; }

void SendMouse(NSWindow* window, NSEventType type, NSPoint location, NSUInteger flags,
               NSInteger clickCount) {
  NSEvent::Fields fields;
  fields.type = type;
  fields.location = location;
  fields.modifierFlags = flags;
  fields.clickCount = clickCount;
  SendMouseFields(window, std::move(fields));
}

void SendWheel(NSWindow* window, NSPoint location, CGFloat deltaX, CGFloat deltaY,
               NSUInteger flags) {
  NSEvent::Fields fields;
  fields.type = NSScrollWheel;
  fields.location = location;
  fields.modifierFlags = flags;
  fields.deltaX = deltaX;
  fields.deltaY = deltaY;
  SendMouseFields(window, std::move(fields));
}

// Null characters become empty text. The same text serves as charactersIgnoringModifiers whatever
// the flags are.
void SendKey(NSWindow* window, unsigned short keyCode, const char* characters, NSUInteger flags) {
  NSEvent::Fields fields;
  fields.type = NSKeyDown;
  fields.keyCode = keyCode;
  fields.characters = characters ? characters : "";
  fields.charactersIgnoringModifiers = fields.characters;
  fields.modifierFlags = flags;
  SendFields(window, std::move(fields));
}

void TypeText(NSWindow* window, const char* text) {
  // One key press per code point, all with key code 0, so a character of several bytes arrives
  // whole.
  for (const std::string& point : detail::SplitCodePoints(text ? text : ""))
    SendKey(window, 0, point.c_str());
}

// NSTextField ends its edit on the "\r" text; it does not look at the key code.
void PressReturn(NSWindow* window) { SendKey(window, 36, "\r"); }

const std::vector<PostedEvent>& PostedEvents() { return TheAppKit().posted; }

int QueuedEvents() { return static_cast<int>(TheAppKit().queue.size()); }

// Sends queued events to the key window, front first, and returns how many left the queue. With
// three queued and a limit of 2 it returns 2 and leaves one. Events posted by a handler join the
// same run while the limit allows.
int DeliverPostedEvents(int limit) {
  detail::AppKitState& state = TheAppKit();
  int delivered = 0;
  while (delivered < limit && !state.queue.empty()) {
    NSEvent* event = state.queue.front();
    // Removed before sending, so a handler that posts or delivers events finds a queue without
    // this one.
    state.queue.pop_front();
    // Looked up for each event, since a handler can change the key window. With no key window the
    // event is dropped, yet still counted.
    if (state.keyWindow) {
      NSAutoreleasePool pool;
      state.keyWindow->sendEvent(event);
    }
    event->release();
    ++delivered;
  }
  return delivered;
}

const std::vector<PopUpRecord>& PopUps() { return TheAppKit().popUps; }

void ResetAppKit() {
  detail::AppKitState& state = TheAppKit();
  // Works on a copy, because invalidating a timer takes it out of the shared list and would upset
  // a loop over that list.
  const std::vector<NSTimer*> timers = state.timers;
  for (NSTimer* timer : timers) timer->invalidate();
  std::deque<NSEvent*> queue;
  // The shared queue is already empty when the releases begin, so nothing they run can meet a
  // released event.
  queue.swap(state.queue);
  for (NSEvent* event : queue) event->release();
  state.script = AppKitScript();
  state.mainWindow = nullptr;
  state.keyWindow = nullptr;
  // Only cleared, not released: sendEvent holds the reference for the event it is handling.
  state.currentEvent = nullptr;
  state.posted.clear();
  state.popUps.clear();
}

}  // namespace cocoa
