// Views as responders: hit tests, coordinates, invalidation, tooltips, drags and window moves.
#include <algorithm>

#include "AppKitState.h"

namespace {

// The right and top edges are outside, so two rectangles that share an edge never both claim a
// point. With x 0 and width 10, 9.5 is inside and 10 is not.
bool PointInRect(NSPoint point, NSRect rect) {
  return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
         point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

// The view's origin in the window's base coordinates: the sum of the frame origins up to the root
// view, whose own coordinates are the base (a window's content view fills the window).
NSPoint OriginInBase(const NSView* view) {
  NSPoint origin = NSMakePoint(0, 0);
  // The loop stops before the root, whose own frame origin is left out. For a root at (100, 100),
  // a child at (10, 20) and a grandchild at (5, 5), the grandchild's origin is (15, 25).
  for (const NSView* step = view; step && step->superview(); step = step->superview()) {
    origin.x += step->frame().origin.x;
    origin.y += step->frame().origin.y;
  }
  return origin;
}

// A view counts as within itself, and a null view is within nothing but gives false.
bool IsWithin(const NSView* view, const NSView* root) {
  for (const NSView* step = view; step; step = step->superview())
    if (step == root) return true;
  return false;
}

void TellMoved(NSView* view) {
  view->viewDidMoveToWindow();
  // The list is copied because viewDidMoveToWindow() may add or remove subviews during the walk.
  // Parents are told before their children.
  const std::vector<NSView*> children = view->subviews();
  for (NSView* child : children) TellMoved(child);
}

}  // namespace

NSString* const NSFilenamesPboardType = new NSString("NSFilenamesPboardType");

// The point is in the superview's coordinates, as mFrame is, and is made local before it goes to
// the children. They are tried from the last added, which lies on top, and the view itself answers
// only when no child does. A child is not reached through a point outside its parent.
NSView* NSView::hitTest(NSPoint point) {
  if (!PointInRect(point, mFrame)) return nullptr;
  const NSPoint local = NSMakePoint(point.x - mFrame.origin.x, point.y - mFrame.origin.y);
  for (auto child = mSubviews.rbegin(); child != mSubviews.rend(); ++child)
    if (NSView* hit = (*child)->hitTest(local)) return hit;
  return this;
}

// Goes through base coordinates, and a null source view means the point is already in them. With
// the source at (10, 20) and this view at (30, 5), the point (1, 2) becomes (-19, 17).
NSPoint NSView::convertPoint(NSPoint point, NSView* from) {
  const NSPoint fromOrigin = from ? OriginInBase(from) : NSMakePoint(0, 0);
  const NSPoint origin = OriginInBase(this);
  return NSMakePoint(point.x + fromOrigin.x - origin.x, point.y + fromOrigin.y - origin.y);
}

NSPoint NSView::convertPointToBase(NSPoint point) {
  const NSPoint origin = OriginInBase(this);
  return NSMakePoint(point.x + origin.x, point.y + origin.y);
}

void NSView::setNeedsDisplayInRect(NSRect rect) { mNeedsDisplayRects.push_back(rect); }

// Only the requests are counted; a false flag does not take back an earlier one.
void NSView::setNeedsDisplay(BOOL flag) {
  if (flag) ++mNeedsDisplayCalls;
}

// Adds to the types already registered. Duplicates and array items that are not strings are
// skipped, and a null array changes nothing.
void NSView::registerForDraggedTypes(NSArray* types) {
  for (NSUInteger i = 0; types && i < types->count(); ++i) {
    NSString* type = dynamic_cast<NSString*>(types->objectAtIndex(i));
    if (!type) continue;
    if (std::find(mDraggedTypes.begin(), mDraggedTypes.end(), type->UTF8String()) ==
        mDraggedTypes.end())
      mDraggedTypes.push_back(type->UTF8String());
  }
}

NSToolTipTag NSView::addToolTipRect(NSRect rect, NSToolTipOwner* owner, void* userData) {
  // The counter is shared by all views and starts handing out tags at 1. It is not reset by
  // removeAllToolTips(), so an old tag does not come back for a new rectangle.
  static NSToolTipTag lastTag = 0;
  mToolTips.push_back({rect, owner, userData, ++lastTag});
  return lastTag;
}

void NSView::removeAllToolTips() { mToolTips.clear(); }

// The caller must note the old window before it changes the superview links, because window()
// already gives the new one here. A move within one window, or between two places without a
// window, tells nobody.
void NSView::MovedFromWindow(NSWindow* previous) {
  if (window() == previous) return;
  if (previous && previous->mFirstResponder && IsWithin(previous->mFirstResponder, this)) {
    // A first responder leaving its window gives up the keyboard (a field ends its editing).
    NSView* responder = previous->mFirstResponder;
    // Cleared before the call, so code run by resignFirstResponder() no longer finds this view as
    // the window's first responder.
    previous->mFirstResponder = nullptr;
    responder->resignFirstResponder();
  }
  TellMoved(this);
}

// ---- Pasteboards and drags ----

NSArray* NSPasteboard::types() const {
  std::vector<NSObject*> names;
  for (const auto& entry : mEntries) names.push_back(new NSString(entry.first));
  NSArray* array = NSArray::arrayWithObjects(names);
  // The array has retained the names, so the references from new are given up here.
  for (NSObject* name : names) name->release();
  return array;
}

NSObject* NSPasteboard::propertyListForType(NSString* type) const {
  if (!type) return nullptr;
  for (const auto& entry : mEntries)
    if (entry.first == type->UTF8String()) return entry.second;
  return nullptr;
}

void NSPasteboard::setPropertyList(NSObject* value, NSString* type) {
  if (!value || !type) return;
  value->retain();
  mEntries.emplace_back(type->UTF8String(), value);
}

NSPasteboard::~NSPasteboard() {
  for (const auto& entry : mEntries) entry.second->release();
}

NSDraggingInfo::NSDraggingInfo(NSPasteboard* pasteboard, NSPoint location)
    : mPasteboard(pasteboard), mLocation(location) {
  if (mPasteboard) mPasteboard->retain();
}

NSDraggingInfo::~NSDraggingInfo() {
  if (mPasteboard) mPasteboard->release();
}

namespace cocoa {

namespace {

// The view is asked in two steps, and a refusal in draggingEntered() ends the drop. The result
// keeps "performed" apart from "answer": the first says that performDragOperation() was called,
// the second what it returned.
DropResult Drop(NSView* view, NSPasteboard* pasteboard, NSPoint location) {
  DropResult result{NSDragOperationNone, false, NO};
  NSArray* offered = pasteboard->types();
  // AppKit shows a drag only to views registered for one of the types on offer.
  bool taken = false;
  for (NSUInteger i = 0; i < offered->count(); ++i) {
    const std::string type = static_cast<NSString*>(offered->objectAtIndex(i))->UTF8String();
    const std::vector<std::string>& registered = view->registeredDraggedTypes();
    taken = taken || std::find(registered.begin(), registered.end(), type) != registered.end();
  }
  if (!taken) return result;
  NSDraggingInfo* info = new NSDraggingInfo(pasteboard, location);
  result.entered = view->draggingEntered(info);
  if (result.entered != NSDragOperationNone) {
    result.performed = true;
    result.answer = view->performDragOperation(info);
  }
  info->release();
  return result;
}

}  // namespace

void DrawView(NSView* view, NSRect rect, void* context) {
  if (!view) return;
  NSAutoreleasePool pool;
  // The port is current only during drawRect(). It is cleared before the pool, declared first,
  // drains at the end of the scope.
  SetCurrentGraphicsPort(context);
  view->drawRect(rect);
  SetCurrentGraphicsPort(nullptr);
}

std::string ToolTipAt(NSView* view, NSPoint point) {
  if (!view) return "";
  // The owner is called while the tips are in use, so a copy guards the walk against an owner that
  // changes the view's list.
  const std::vector<NSView::ToolTip> tips = view->toolTips();
  // The newest rectangle wins where several overlap, and those without an owner are passed over.
  // The first owner found decides: if it gives no text the result is empty, and older rectangles
  // are not asked.
  for (auto tip = tips.rbegin(); tip != tips.rend(); ++tip) {
    if (!PointInRect(point, tip->rect) || !tip->owner) continue;
    NSAutoreleasePool pool;
    NSString* text = tip->owner->stringForToolTip(view, tip->tag, point, tip->userData);
    // The text is copied into the returned string before the pool drains and can free the
    // NSString.
    return text ? text->UTF8String() : "";
  }
  return "";
}

DropResult DropFiles(NSView* view, const std::vector<std::string>& paths, NSPoint location) {
  if (!view) return {NSDragOperationNone, false, NO};
  NSAutoreleasePool pool;
  std::vector<NSObject*> names;
  for (const std::string& path : paths) names.push_back(new NSString(path));
  NSArray* files = NSArray::arrayWithObjects(names);
  // From here the array alone holds the names; the pasteboard retains the array in turn.
  for (NSObject* name : names) name->release();
  NSPasteboard* pasteboard = new NSPasteboard;
  pasteboard->setPropertyList(files, NSFilenamesPboardType);
  const DropResult result = Drop(view, pasteboard, location);
  pasteboard->release();
  return result;
}

DropResult DropText(NSView* view, const char* text, NSPoint location) {
  if (!view) return {NSDragOperationNone, false, NO};
  NSAutoreleasePool pool;
  NSString* type = new NSString("NSStringPboardType");
  // A null text is dropped as an empty string, so the view is still asked.
  NSString* value = new NSString(text ? text : "");
  NSPasteboard* pasteboard = new NSPasteboard;
  pasteboard->setPropertyList(value, type);
  const DropResult result = Drop(view, pasteboard, location);
  pasteboard->release();
  value->release();
  type->release();
  return result;
}

}  // namespace cocoa
