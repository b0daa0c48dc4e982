#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Cocoa.h"

// Stand-in for the AppKit calls of the Cocoa front-end: the application with its main and key
// windows and its event queue, the run loop's timers, menus, text fields with formatters, fonts,
// colours, character sets, the screen, tooltips and file drags. The conventions are Cocoa.h's:
// messages are member functions named after the selector's first part, reference counts are kept
// as Cocoa keeps them. Tests post events through windows, fire the timers, choose menu items and
// type into text fields with the functions of namespace cocoa at the end. Main thread only.

/** Receives the tooltip queries of the rectangles it owns (`NSView::addToolTipRect`). */
class NSToolTipOwner {
 public:
  /** view:stringForToolTip:point:userData: — the text to show; point in the view's coordinates. */
  virtual NSString* stringForToolTip(NSView* view, NSToolTipTag tag, NSPoint point,
                                     void* userData) = 0;

 protected:
  ~NSToolTipOwner() = default;
};

class NSScreen : public NSObject {
 public:
  /** The one screen, never released. */
  static NSScreen* mainScreen();
  /** YES for "backingScaleFactor" where the system has it (scripted); NO for anything else. */
  BOOL respondsToSelector(SEL selector) const;
  /** Scripted; 1 by default. */
  CGFloat backingScaleFactor() const;
};

class NSApplication : public NSObject {
 public:
  /** The one application object, never released. */
  static NSApplication* sharedApplication();
  /** The window a test declared the main one, or nil. */
  NSWindow* mainWindow() const;
  NSWindow* keyWindow() const;
  /** The event being sent by `NSWindow::sendEvent`, or nil outside one. */
  NSEvent* currentEvent() const;
  /** Queues the event (retained), at the front with atStart; nil is ignored. */
  void postEvent(NSEvent* event, BOOL atStart);
};

// ---- Timers ----

/** Toll-free bridged to NSString in the system; here it is one. */
extern NSString* const kCFRunLoopCommonModes;

class NSTimer : public NSObject {
 public:
  /**
   * Autoreleased; keeps target and userInfo until invalidated. When it fires, target is sent
   * selector with the timer as argument (`NSView::tryToPerform`). Not scheduled yet.
   */
  static NSTimer* timerWithTimeInterval(double seconds, NSView* target, SEL selector,
                                        NSObject* userInfo, BOOL repeats);
  /** Sends the message now; a timer that does not repeat is invalidated afterwards. */
  void fire();
  /** Takes the timer off the run loop and lets go of target and userInfo. */
  void invalidate();
  BOOL isValid() const { return mValid; }
  double timeInterval() const { return mInterval; }
  NSView* target() const { return mTarget; }
  const char* selector() const { return mSelector.c_str(); }
  BOOL repeats() const { return mRepeats; }
  NSObject* userInfo() const { return mUserInfo; }
  /** The run-loop modes the timer was added in. */
  const std::vector<std::string>& modes() const { return mModes; }

 protected:
  ~NSTimer() override;

 private:
  NSTimer() = default;
  double mInterval = 0;
  NSView* mTarget = nullptr;
  std::string mSelector;
  NSObject* mUserInfo = nullptr;
  BOOL mRepeats = NO;
  BOOL mValid = YES;
  bool mScheduled = false;
  std::vector<std::string> mModes;
  friend class NSRunLoop;
};

class NSRunLoop : public NSObject {
 public:
  /** The main thread's run loop, never released. */
  static NSRunLoop* currentRunLoop();
  /** Keeps the timer until it is invalidated; a timer added again only gains the mode. */
  void addTimer(NSTimer* timer, NSString* mode);
};

// ---- Menus ----

using NSCellStateValue = NSInteger;
constexpr NSCellStateValue NSOffState = 0;
constexpr NSCellStateValue NSOnState = 1;

class NSMenu;

class NSMenuItem : public NSObject {
 public:
  /** action may be null (an item that sends nothing, as one carrying a submenu). */
  NSMenuItem(NSString* title, SEL action, NSString* keyEquivalent);
  /** Autoreleased. */
  static NSMenuItem* separatorItem();
  void setIndentationLevel(NSInteger level) { mIndentation = level; }
  void setState(NSCellStateValue state) { mState = state; }
  void setEnabled(BOOL flag) { mEnabled = flag; }
  /** nil: the action goes up the responder chain of the view the menu is shown for. */
  void setTarget(NSView* target) { mTarget = target; }
  /** Keeps the submenu. */
  void setSubmenu(NSMenu* submenu);

  const std::string& title() const { return mTitle; }
  /** Null without an action. */
  const char* action() const { return mHasAction ? mAction.c_str() : nullptr; }
  const std::string& keyEquivalent() const { return mKeyEquivalent; }
  NSInteger indentationLevel() const { return mIndentation; }
  NSCellStateValue state() const { return mState; }
  BOOL isEnabled() const { return mEnabled; }
  BOOL isSeparatorItem() const { return mSeparator; }
  NSView* target() const { return mTarget; }
  NSMenu* submenu() const { return mSubmenu; }
  BOOL hasSubmenu() const { return mSubmenu != nullptr; }
  /** The menu holding the item, or nil. */
  NSMenu* menu() const { return mMenu; }

 protected:
  ~NSMenuItem() override;

 private:
  std::string mTitle;
  std::string mAction;
  bool mHasAction = false;
  std::string mKeyEquivalent;
  NSInteger mIndentation = 0;
  NSCellStateValue mState = NSOffState;
  BOOL mEnabled = YES;
  BOOL mSeparator = NO;
  NSView* mTarget = nullptr;
  NSMenu* mSubmenu = nullptr;
  NSMenu* mMenu = nullptr;
  friend class NSMenu;
};

class NSMenu : public NSObject {
 public:
  /** initWithTitle: */
  explicit NSMenu(NSString* title);
  void setAutoenablesItems(BOOL flag) { mAutoenables = flag; }
  BOOL autoenablesItems() const { return mAutoenables; }
  /** A new item at the end, kept by the menu; the menu's own reference is the only one. */
  NSMenuItem* addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent);
  /** Keeps the item; one that already belongs to a menu is refused. */
  void addItem(NSMenuItem* item);
  void setSubmenu(NSMenu* submenu, NSMenuItem* item);
  /** -1 when the item is not in this menu. */
  NSInteger indexOfItem(NSMenuItem* item) const;
  NSInteger numberOfItems() const { return static_cast<NSInteger>(mItems.size()); }
  /** nil outside the items. */
  NSMenuItem* itemAtIndex(NSInteger index) const;
  const std::string& title() const { return mTitle; }

  /**
   * Shows the menu modally at the event's location for view and returns when it has closed. The
   * choice comes from the script (`cocoa::AppKitScript::menuChoices`); a chosen item that is
   * enabled and has an action sends it, with the item as argument, to its target or else up the
   * responder chain from view.
   */
  static void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view);

 protected:
  ~NSMenu() override;

 private:
  std::string mTitle;
  BOOL mAutoenables = YES;
  std::vector<NSMenuItem*> mItems;
};

// ---- Text ----

class NSCharacterSet : public NSObject {
 public:
  BOOL characterIsMember(unichar character) const { return mMembers.count(character) != 0; }

 protected:
  NSCharacterSet() = default;
  std::set<unichar> mMembers;
};

class NSMutableCharacterSet : public NSCharacterSet {
 public:
  /** An empty set (alloc, init). */
  NSMutableCharacterSet() = default;
  void addCharactersInString(NSString* characters);
};

class NSMutableString : public NSString {
 public:
  /** Autoreleased; nil for a null text or bytes that are not UTF-8. */
  static NSMutableString* stringWithUTF8String(const char* text);
  explicit NSMutableString(std::string text) : NSString(std::move(text)) {}
  /** index counts UTF-16 units; outside the text nothing happens (Cocoa would raise). */
  void insertString(NSString* text, NSUInteger index);
};

class NSFont : public NSObject {
 public:
  /** Autoreleased; nil for an empty name or one the script lists as missing. */
  static NSFont* fontWithName(NSString* name, CGFloat size);
  const std::string& fontName() const { return mName; }
  CGFloat pointSize() const { return mSize; }

 private:
  NSFont(std::string name, CGFloat size) : mName(std::move(name)), mSize(size) {}
  std::string mName;
  CGFloat mSize;
};

class NSColor : public NSObject {
 public:
  /** Autoreleased; components 0..1. */
  static NSColor* colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
  CGFloat redComponent() const { return mRed; }
  CGFloat greenComponent() const { return mGreen; }
  CGFloat blueComponent() const { return mBlue; }
  CGFloat alphaComponent() const { return mAlpha; }

 private:
  NSColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
      : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
  CGFloat mRed, mGreen, mBlue, mAlpha;
};

class NSNotification : public NSObject {
 public:
  /** Keeps the object. */
  explicit NSNotification(NSObject* object);
  NSObject* object() const { return mObject; }

 protected:
  ~NSNotification() override;

 private:
  NSObject* mObject;
};

/** Turns a text field's text into its object value and back, and judges text being typed. */
class NSFormatter : public NSObject {
 public:
  /** The text shown for an object value; nil when there is none. */
  virtual NSString* stringForObjectValue(NSObject* value) {
    (void)value;
    return nullptr;
  }
  /** The object value of committed text, into *value; NO refuses the text. */
  virtual BOOL getObjectValue(NSObject** value, NSString* text, NSString** error) {
    (void)value, (void)text, (void)error;
    return NO;
  }
  /**
   * Whether partial, the text the field would hold after an edit, may stand; a refused edit leaves
   * the previous text. A formatter may propose a replacement text or an error instead.
   */
  virtual BOOL isPartialStringValid(NSString* partial, NSString** replacement, NSString** error) {
    (void)partial, (void)replacement, (void)error;
    return YES;
  }
};

using NSLineBreakMode = NSUInteger;
constexpr NSLineBreakMode NSLineBreakByWordWrapping = 0;
constexpr NSLineBreakMode NSLineBreakByTruncatingTail = 4;

class NSCell : public NSObject {
 public:
  void setLineBreakMode(NSLineBreakMode mode) { mLineBreakMode = mode; }
  NSLineBreakMode lineBreakMode() const { return mLineBreakMode; }

 private:
  NSLineBreakMode mLineBreakMode = NSLineBreakByWordWrapping;
};

/** Told by a text field when its editing ends (Return, Tab, or the field losing the keyboard). */
class NSTextFieldDelegate {
 public:
  virtual void controlTextDidEndEditing(NSNotification* notification) = 0;

 protected:
  ~NSTextFieldDelegate() = default;
};

using NSTextAlignment = NSUInteger;
constexpr NSTextAlignment NSLeftTextAlignment = 0;
constexpr NSTextAlignment NSRightTextAlignment = 1;
constexpr NSTextAlignment NSCenterTextAlignment = 2;
constexpr NSTextAlignment NSNaturalTextAlignment = 4;
using NSFocusRingType = NSUInteger;
constexpr NSFocusRingType NSFocusRingTypeDefault = 0;
constexpr NSFocusRingType NSFocusRingTypeNone = 1;

/**
 * An editable one-line field. Made first responder it starts editing with its whole text selected,
 * so the first character typed replaces it; each edit is put to the formatter first. Return or
 * Tab, or losing the first responder, ends the editing: the formatter turns the text into the
 * object value and the delegate is told.
 */
class NSTextField : public NSView {
 public:
  /** initWithFrame: */
  explicit NSTextField(NSRect frame);

  BOOL acceptsFirstResponder() override { return YES; }
  BOOL becomeFirstResponder() override;
  BOOL resignFirstResponder() override;
  /** Typing: printable characters, backspace (0x7F or 0x08), Return, Enter or Tab. */
  void keyDown(NSEvent* event) override;
  // Clicks and drags inside the field edit its text; the view behind never sees them.
  void mouseDown(NSEvent*) override {}
  void mouseDragged(NSEvent*) override {}
  void mouseUp(NSEvent*) override {}

  /** Keeps the font; nil keeps the one the field has. */
  void setFont(NSFont* font);
  NSFont* font() const { return mFont; }
  void setAlignment(NSTextAlignment alignment) { mAlignment = alignment; }
  NSTextAlignment alignment() const { return mAlignment; }
  /** Keeps the formatter. */
  void setFormatter(NSFormatter* formatter);
  NSFormatter* formatter() const { return mFormatter; }
  NSCell* cell() const { return mCell; }
  void setAllowsEditingTextAttributes(BOOL flag) { mAllowsEditingTextAttributes = flag; }
  BOOL allowsEditingTextAttributes() const { return mAllowsEditingTextAttributes; }
  /** Keeps the colour. */
  void setTextColor(NSColor* color);
  NSColor* textColor() const { return mTextColor; }
  void setBackgroundColor(NSColor* color);
  NSColor* backgroundColor() const { return mBackgroundColor; }
  /** With a formatter, the text also becomes the object value. nil counts as an empty text. */
  void setStringValue(NSString* text);
  /** Autoreleased: the text being edited, else the formatter's text for the object value. */
  NSString* stringValue() const;
  void setBordered(BOOL flag) { mBordered = flag; }
  BOOL isBordered() const { return mBordered; }
  void setFocusRingType(NSFocusRingType type) { mFocusRingType = type; }
  NSFocusRingType focusRingType() const { return mFocusRingType; }
  /** Not kept. */
  void setDelegate(NSTextFieldDelegate* delegate) { mDelegate = delegate; }
  NSTextFieldDelegate* delegate() const { return mDelegate; }

  bool isEditing() const { return mEditing; }
  /** Edits the formatter refused. */
  int refusedEdits() const { return mRefusedEdits; }

 protected:
  ~NSTextField() override;

 private:
  /** Puts the text the field would hold to the formatter; true when it was taken. */
  bool ProposeEdit(const std::string& text);
  void EndEditing();

  NSFont* mFont = nullptr;
  NSTextAlignment mAlignment = NSNaturalTextAlignment;
  NSFormatter* mFormatter = nullptr;
  NSCell* mCell;
  BOOL mAllowsEditingTextAttributes = NO;
  NSColor* mTextColor = nullptr;
  NSColor* mBackgroundColor = nullptr;
  std::string mText;
  NSObject* mObjectValue = nullptr;
  BOOL mBordered = YES;
  NSFocusRingType mFocusRingType = NSFocusRingTypeDefault;
  NSTextFieldDelegate* mDelegate = nullptr;
  bool mEditing = false;
  bool mAllSelected = false;
  int mRefusedEdits = 0;
};

// ---- Drags ----

extern NSString* const NSFilenamesPboardType;
constexpr NSDragOperation NSDragOperationNone = 0;
constexpr NSDragOperation NSDragOperationGeneric = 4;

class NSPasteboard : public NSObject {
 public:
  /** Autoreleased array of the types on offer, in the order they were put. */
  NSArray* types() const;
  /** What was put for the type (file names: an NSArray of NSString), or nil. */
  NSObject* propertyListForType(NSString* type) const;
  /** Keeps the value. */
  void setPropertyList(NSObject* value, NSString* type);

 protected:
  ~NSPasteboard() override;

 private:
  std::vector<std::pair<std::string, NSObject*>> mEntries;
};

class NSDraggingInfo : public NSObject {
 public:
  /** Keeps the pasteboard; location in the window's base coordinates. */
  NSDraggingInfo(NSPasteboard* pasteboard, NSPoint location);
  NSPasteboard* draggingPasteboard() const { return mPasteboard; }
  NSPoint draggingLocation() const { return mLocation; }

 protected:
  ~NSDraggingInfo() override;

 private:
  NSPasteboard* mPasteboard;
  NSPoint mLocation;
};

namespace cocoa {

/** What AppKit answers; change it in place. */
struct AppKitScript {
  /**
   * The user's pick for each menu shown, in order: a path of item indices into the menu and its
   * submenus ({3} the fourth item; {1, 0} the first item of the second item's submenu). An empty
   * path, or none left, dismisses the menu.
   */
  std::deque<std::vector<int>> menuChoices;
  CGFloat backingScaleFactor = 1;
  /** Systems before 10.7 have no backingScaleFactor. */
  bool screenHasBackingScaleFactor = true;
  /** Font names `NSFont::fontWithName` answers nil for. */
  std::vector<std::string> missingFonts;
};
AppKitScript& TheAppKitScript();

/** Declares the application's main window (nil for none). */
void SetMainWindow(NSWindow* window);

// Events are made and sent inside a pool of their own, as AppKit's event loop does. Locations
// are in the window's base coordinates. Mouse events carry a Carbon event (`eventRef`).
void SendMouse(NSWindow* window, NSEventType type, NSPoint location, NSUInteger flags = 0,
               NSInteger clickCount = 1);
void SendWheel(NSWindow* window, NSPoint location, CGFloat deltaX, CGFloat deltaY,
               NSUInteger flags = 0);
/** characters: the key's text (UTF-8), also taken as the characters ignoring modifiers. */
void SendKey(NSWindow* window, unsigned short keyCode, const char* characters,
             NSUInteger flags = 0);
/** One key event per character of text (key code 0). */
void TypeText(NSWindow* window, const char* text);
/** The Return key (key code 36). */
void PressReturn(NSWindow* window);

struct PostedEvent {
  NSEventType type;
  unsigned short keyCode;
  std::string characters;
  bool atStart;
};
/** Every `NSApplication::postEvent`, in order. */
const std::vector<PostedEvent>& PostedEvents();
/** Events posted and not yet delivered. */
int QueuedEvents();
/** Sends queued events to the key window, front first, at most limit; how many were sent. */
int DeliverPostedEvents(int limit);

/** The timers on the run loop, in the order they were added. */
const std::vector<NSTimer*>& ScheduledTimers();
/** Fires every timer on the run loop once (those added meanwhile wait), inside a pool. */
void FireTimers();

struct MenuItemSnapshot {
  std::string title;
  bool separator;
  std::string action;
  bool hasTarget;
  NSInteger indentation;
  NSCellStateValue state;
  bool enabled;
  bool hasSubmenu;
  std::vector<MenuItemSnapshot> submenu;
};
struct PopUpRecord {
  std::vector<MenuItemSnapshot> items;
  bool autoenablesItems;
  NSEventType eventType;
  NSPoint location;
  NSUInteger modifierFlags;
  double timestamp;
  NSInteger windowNumber;
  bool hasContext;
  short subtype;
  NSInteger data1;
  NSInteger data2;
  NSView* view;
};
/** Every menu shown, as it was when shown. */
const std::vector<PopUpRecord>& PopUps();

/** Draws the view's rect with context as the current graphics port, as a display pass does. */
void DrawView(NSView* view, NSRect rect, void* context);
/**
 * The tooltip the view would show with the pointer at point (view coordinates): the owner of the
 * last rectangle registered that holds the point is asked. Empty when no rectangle holds it.
 */
std::string ToolTipAt(NSView* view, NSPoint point);

struct DropResult {
  /** What draggingEntered answered; none also when the view takes no type offered. */
  NSDragOperation entered;
  bool performed;
  BOOL answer;
};
/** Drags file paths (possibly none) over the view and drops them at location (window coords). */
DropResult DropFiles(NSView* view, const std::vector<std::string>& paths, NSPoint location);
/** Drags a pasteboard with only text on it. */
DropResult DropText(NSView* view, const char* text, NSPoint location);

/** Forgets the windows, the queue and the records, and restores the script. */
void ResetAppKit();

}  // namespace cocoa
