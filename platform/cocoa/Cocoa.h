#pragma once

#include <string>
#include <vector>

#include "CoreGraphics.h"

// Stand-in for the Cocoa (Foundation and AppKit) calls of the Mac editor itself: application
// set-up, autorelease pools, strings and path texts, bundles and their resources, links, the
// user's folders, the pointer position, graphics contexts, views and windows, file panels and the
// cursor. Objective-C messages become C++ member functions named after the selector's first part
// and taking all its arguments; `alloc`/`init…` become `new` (or a static `init…` where the
// system may answer nil). Reference counts are kept as Cocoa keeps them, so tests can check that
// every object is released and that autoreleased objects meet a pool. Main thread only. What the
// Cocoa front-end adds (events, timers, menus, text fields, drags) is declared in AppKit.h.

using BOOL = signed char;
constexpr BOOL YES = 1;
constexpr BOOL NO = 0;
using NSInteger = long;
using NSUInteger = unsigned long;
using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRectMake(x, y, width, height);
}
inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return CGSizeMake(width, height); }
inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return CGPointMake(x, y); }
constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(-1);
struct NSRange {
  NSUInteger location;
  NSUInteger length;
};
/** A selector: the message's name as Objective-C spells it ("onTimer:"). */
using SEL = const char*;
/** One UTF-16 code unit. */
using unichar = unsigned short;
using NSDragOperation = NSUInteger;
using NSToolTipTag = NSInteger;

// The AppKit part of the stand-in (AppKit.h).
class NSDraggingInfo;
class NSScreen;
class NSToolTipOwner;

/** Loads Cocoa into a Carbon application; always YES here. */
BOOL NSApplicationLoad();

/** Base of every object: a retain count, starting at 1 for `new`. */
class NSObject {
 public:
  NSObject();
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  NSObject* retain();
  /** Deletes the object when the count reaches 0. */
  void release();
  /** Hands one reference to the innermost pool; with no pool in place the object leaks. */
  NSObject* autorelease();
  int retainCount() const { return mRetainCount; }

 protected:
  virtual ~NSObject();

 private:
  int mRetainCount = 1;
};

/** A pool for the scope of the object: its destruction drains it. */
class NSAutoreleasePool {
 public:
  NSAutoreleasePool();
  ~NSAutoreleasePool();
  NSAutoreleasePool(const NSAutoreleasePool&) = delete;
  NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
  void drain();

 private:
  std::vector<NSObject*> mObjects;
  bool mDrained = false;
  friend class NSObject;
};

class NSArray;

using NSStringEncoding = NSUInteger;
constexpr NSStringEncoding NSUTF8StringEncoding = 4;

class NSString : public NSObject {
 public:
  /** Autoreleased; nil for a null text or (UTF-8) bytes that are not UTF-8. */
  static NSString* stringWithCString(const char* text, NSStringEncoding encoding);
  /** Autoreleased; nil for a null text. */
  static NSString* stringWithUTF8String(const char* text);
  /** Autoreleased copy; nil for nil. */
  static NSString* stringWithString(NSString* text);
  explicit NSString(std::string text) : mText(std::move(text)) {}

  const char* UTF8String() const { return mText.c_str(); }
  const char* cString() const { return mText.c_str(); }
  /** In UTF-16 units, as Cocoa counts. */
  NSUInteger length() const;
  /** The UTF-16 unit at index; 0 outside the text (Cocoa would raise). */
  unichar characterAtIndex(NSUInteger index) const;
  /** The leading decimal integer after blanks (0 when there is none), clamped to int's range. */
  int intValue() const;
  BOOL isEqualToString(NSString* other) const;
  /** The text after the last "/" (a trailing "/" ignored). */
  NSString* lastPathComponent() const;
  /** Without the last component's ".extension". */
  NSString* stringByDeletingPathExtension() const;
  /** Without the last "/component" ("/" stays for a component of the root). */
  NSString* stringByDeletingLastPathComponent() const;
  NSString* stringByAppendingPathComponent(const char* component) const;
  NSArray* componentsSeparatedByString(NSString* separator) const;
  NSRange rangeOfString(NSString* text) const;

 protected:
  std::string mText;
};

class NSArray : public NSObject {
 public:
  /** Autoreleased; retains each object. */
  static NSArray* arrayWithObjects(const std::vector<NSObject*>& objects);
  NSUInteger count() const { return mObjects.size(); }
  /** Null outside the array. */
  NSObject* objectAtIndex(NSUInteger index) const;
  /** nil for an empty array. */
  NSObject* firstObject() const;
  /** The object itself, or a string equal to it. */
  BOOL containsObject(NSObject* object) const;

 protected:
  ~NSArray() override;

 private:
  std::vector<NSObject*> mObjects;
};

class NSBundle : public NSObject {
 public:
  /** The registered bundle with that identifier (autoreleased), or nil. */
  static NSBundle* bundleWithIdentifier(NSString* identifier);
  /**
   * The resource file name.type in the bundle's resource folder, when it is a regular file there;
   * nil otherwise, and for a name or type that is empty, holds a "/" or is "." or "..", so the
   * lookup never leaves the resource folder.
   */
  NSString* pathForResource(NSString* name, NSString* type) const;
  NSString* bundlePath() const;
  NSString* executablePath() const;

 private:
  NSBundle(std::string path, std::string executable, std::string resources);
  std::string mPath;
  std::string mExecutable;
  std::string mResources;
};

class NSURL : public NSObject {
 public:
  /** Autoreleased; nil for an empty text or one holding a blank or a control character. */
  static NSURL* URLWithString(NSString* text);
  /** Autoreleased "file://" address of the path; nil for a nil or empty path. */
  static NSURL* fileURLWithPath(NSString* path);
  const char* absoluteString() const { return mText.c_str(); }
  bool isFileURL() const { return mFile; }

 private:
  NSURL(std::string text, bool file) : mText(std::move(text)), mFile(file) {}
  std::string mText;
  bool mFile;
};

class NSWorkspace : public NSObject {
 public:
  static NSWorkspace* sharedWorkspace();
  /** Records the address; answers the scripted result. */
  BOOL openURL(NSURL* url);
};

using NSSearchPathDirectory = NSUInteger;
using NSSearchPathDomainMask = NSUInteger;
constexpr NSSearchPathDirectory NSDesktopDirectory = 12;
constexpr NSSearchPathDirectory NSApplicationSupportDirectory = 14;
constexpr NSSearchPathDomainMask NSUserDomainMask = 1;
/** Autoreleased array of the folder's path (empty for other directories or domains). */
NSArray* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                             NSSearchPathDomainMask domains, BOOL expandTilde);

using NSEventType = NSUInteger;
constexpr NSEventType NSLeftMouseDown = 1;
constexpr NSEventType NSLeftMouseUp = 2;
constexpr NSEventType NSRightMouseDown = 3;
constexpr NSEventType NSRightMouseUp = 4;
constexpr NSEventType NSMouseMoved = 5;
constexpr NSEventType NSLeftMouseDragged = 6;
constexpr NSEventType NSRightMouseDragged = 7;
constexpr NSEventType NSKeyDown = 10;
constexpr NSEventType NSApplicationDefined = 15;
constexpr NSEventType NSScrollWheel = 22;
constexpr NSUInteger NSShiftKeyMask = 1u << 17;
constexpr NSUInteger NSControlKeyMask = 1u << 18;
constexpr NSUInteger NSAlternateKeyMask = 1u << 19;
constexpr NSUInteger NSCommandKeyMask = 1u << 20;

class NSGraphicsContext;

class NSEvent : public NSObject {
 public:
  /** What an event carries (AppKit.cpp's helpers fill it for tests). */
  struct Fields {
    NSEventType type = 0;
    /** In the window's base coordinates. */
    NSPoint location;
    NSUInteger modifierFlags = 0;
    double timestamp = 0;
    NSInteger windowNumber = 0;
    /** Kept by the event. */
    NSGraphicsContext* context = nullptr;
    NSInteger clickCount = 0;
    unsigned short keyCode = 0;
    /** UTF-8. */
    std::string characters;
    std::string charactersIgnoringModifiers;
    CGFloat deltaX = 0;
    CGFloat deltaY = 0;
    short subtype = 0;
    NSInteger data1 = 0;
    NSInteger data2 = 0;
    /** The Carbon event (EventRef) behind it, owned: released with the event. */
    void* eventRef = nullptr;
  };

  /** The pointer in screen coordinates, origin at the bottom left (scripted). */
  static NSPoint mouseLocation();
  /** Autoreleased. */
  static NSEvent* otherEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                     double timestamp, NSInteger windowNumber,
                                     NSGraphicsContext* context, short subtype, NSInteger data1,
                                     NSInteger data2);
  explicit NSEvent(Fields fields);

  NSEventType type() const { return mFields.type; }
  NSPoint locationInWindow() const { return mFields.location; }
  NSUInteger modifierFlags() const { return mFields.modifierFlags; }
  double timestamp() const { return mFields.timestamp; }
  NSInteger windowNumber() const { return mFields.windowNumber; }
  NSGraphicsContext* context() const { return mFields.context; }
  NSInteger clickCount() const { return mFields.clickCount; }
  unsigned short keyCode() const { return mFields.keyCode; }
  /** Autoreleased. */
  NSString* characters() const;
  NSString* charactersIgnoringModifiers() const;
  CGFloat deltaX() const { return mFields.deltaX; }
  CGFloat deltaY() const { return mFields.deltaY; }
  short subtype() const { return mFields.subtype; }
  NSInteger data1() const { return mFields.data1; }
  NSInteger data2() const { return mFields.data2; }
  /** The Carbon event, or null. */
  const void* eventRef() const { return mFields.eventRef; }

 protected:
  ~NSEvent() override;

 private:
  Fields mFields;
};

class NSGraphicsContext : public NSObject {
 public:
  /** The context being drawn into, or nil (set by tests and by drawing views). */
  static NSGraphicsContext* currentContext();
  /** Autoreleased. */
  static NSGraphicsContext* graphicsContextWithGraphicsPort(void* port, BOOL flipped);
  void* graphicsPort() const { return mPort; }
  BOOL isFlipped() const { return mFlipped; }

 private:
  NSGraphicsContext(void* port, BOOL flipped) : mPort(port), mFlipped(flipped) {}
  void* mPort;
  BOOL mFlipped;
  friend void SetCurrentGraphicsPort(void* port);
};

class NSWindow;

class NSView : public NSObject {
 public:
  explicit NSView(NSRect frame = NSRect()) : mFrame(frame) {}
  /** The parent keeps a reference to the view. */
  void addSubview(NSView* view);
  /** Drops the parent's reference. */
  virtual void removeFromSuperview();
  virtual void setFrameSize(NSSize size) { mFrame.size = size; }
  NSRect frame() const { return mFrame; }
  NSView* superview() const { return mSuperview; }
  const std::vector<NSView*>& subviews() const { return mSubviews; }
  NSWindow* window() const;

  // ---- Responder, drawing, tooltips and drags (AppKitViews.cpp) ----
  // The view stands in for its responder role too: events, actions and the first responder.

  virtual BOOL isOpaque() { return NO; }
  virtual BOOL acceptsFirstResponder() { return NO; }
  virtual BOOL acceptsFirstMouse(NSEvent* event) {
    (void)event;
    return NO;
  }
  virtual BOOL becomeFirstResponder() { return YES; }
  virtual BOOL resignFirstResponder() { return YES; }
  /** After the view (or an ancestor) joined or left a window. */
  virtual void viewDidMoveToWindow() {}
  /** rect in the view's coordinates. */
  virtual void drawRect(NSRect rect) { (void)rect; }
  // Events a view does not take go on to its superview, its next responder.
  virtual void mouseDown(NSEvent* event) {
    if (mSuperview) mSuperview->mouseDown(event);
  }
  virtual void mouseUp(NSEvent* event) {
    if (mSuperview) mSuperview->mouseUp(event);
  }
  virtual void mouseDragged(NSEvent* event) {
    if (mSuperview) mSuperview->mouseDragged(event);
  }
  virtual void rightMouseDown(NSEvent* event) {
    if (mSuperview) mSuperview->rightMouseDown(event);
  }
  virtual void rightMouseUp(NSEvent* event) {
    if (mSuperview) mSuperview->rightMouseUp(event);
  }
  virtual void rightMouseDragged(NSEvent* event) {
    if (mSuperview) mSuperview->rightMouseDragged(event);
  }
  virtual void mouseMoved(NSEvent* event) {
    if (mSuperview) mSuperview->mouseMoved(event);
  }
  virtual void keyDown(NSEvent* event) {
    if (mSuperview) mSuperview->keyDown(event);
  }
  virtual void scrollWheel(NSEvent* event) {
    if (mSuperview) mSuperview->scrollWheel(event);
  }
  /** Handles an action sent to the view (a menu item's, a timer's); YES when it did. */
  virtual BOOL tryToPerform(SEL action, NSObject* argument) {
    (void)action, (void)argument;
    return NO;
  }
  virtual NSDragOperation draggingEntered(NSDraggingInfo* info) {
    (void)info;
    return 0;
  }
  virtual BOOL performDragOperation(NSDraggingInfo* info) {
    (void)info;
    return NO;
  }

  /** The deepest view under point (in the superview's coordinates), or nil. */
  NSView* hitTest(NSPoint point);
  /** from nil: the window's base coordinates. Frames grow upwards, as Cocoa's do. */
  NSPoint convertPoint(NSPoint point, NSView* from);
  /** Into the window's base coordinates. */
  NSPoint convertPointToBase(NSPoint point);
  void setNeedsDisplayInRect(NSRect rect);
  void setNeedsDisplay(BOOL flag);
  void registerForDraggedTypes(NSArray* types);
  /** The owner is not kept. */
  NSToolTipTag addToolTipRect(NSRect rect, NSToolTipOwner* owner, void* userData);
  void removeAllToolTips();

  struct ToolTip {
    NSRect rect;
    NSToolTipOwner* owner;
    void* userData;
    NSToolTipTag tag;
  };
  const std::vector<NSRect>& needsDisplayRects() const { return mNeedsDisplayRects; }
  int needsDisplayCalls() const { return mNeedsDisplayCalls; }
  const std::vector<std::string>& registeredDraggedTypes() const { return mDraggedTypes; }
  const std::vector<ToolTip>& toolTips() const { return mToolTips; }

 protected:
  ~NSView() override;

 private:
  /** Tells the view and its subviews when their window changed; a first responder among them
   * leaves the old window's keyboard. */
  void MovedFromWindow(NSWindow* previous);
  NSRect mFrame;
  NSView* mSuperview = nullptr;
  std::vector<NSView*> mSubviews;
  NSWindow* mWindow = nullptr;
  std::vector<NSRect> mNeedsDisplayRects;
  int mNeedsDisplayCalls = 0;
  std::vector<std::string> mDraggedTypes;
  std::vector<ToolTip> mToolTips;
  friend class NSWindow;
};

using NSBackingStoreType = NSUInteger;
constexpr NSUInteger NSBorderlessWindowMask = 0;
constexpr NSBackingStoreType NSBackingStoreBuffered = 2;
using NSWindowOrderingMode = NSInteger;
constexpr NSWindowOrderingMode NSWindowAbove = 1;

class NSWindow : public NSObject {
 public:
  /** A wrapper of a Carbon window (its frame in Cocoa's screen coordinates); nil for null. */
  static NSWindow* initWithWindowRef(void* windowRef);
  NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, BOOL defer);

  NSRect frame() const { return mFrame; }
  NSView* contentView() const { return mContentView; }
  void* windowRef() const { return mWindowRef; }
  NSUInteger styleMask() const { return mStyleMask; }
  NSBackingStoreType backingType() const { return mBacking; }
  void setCanHide(BOOL flag) { mCanHide = flag; }
  void setReleasedWhenClosed(BOOL flag) { mReleasedWhenClosed = flag; }
  void setOpaque(BOOL flag) { mOpaque = flag; }
  void setHasShadow(BOOL flag) { mHasShadow = flag; }
  BOOL canHide() const { return mCanHide; }
  BOOL isReleasedWhenClosed() const { return mReleasedWhenClosed; }
  BOOL isOpaque() const { return mOpaque; }
  BOOL hasShadow() const { return mHasShadow; }
  virtual BOOL canBecomeKeyWindow() { return NO; }

  /** Keeps a reference to the child until it is removed. */
  void addChildWindow(NSWindow* child, NSWindowOrderingMode ordering);
  void removeChildWindow(NSWindow* child);
  /** Autoreleased. */
  NSArray* childWindows() const;
  NSWindow* parentWindow() const { return mParent; }
  void orderFront(NSObject* sender);
  void orderOut(NSObject* sender);
  void display() { ++mDisplayCount; }
  /** Closes the window; one that is released when closed drops a reference. */
  void close();
  /** Runs action on this window after the delay (when a test runs the delayed performs). */
  void performSelector(void (NSWindow::*action)(NSObject*), NSObject* argument, double delay);

  // ---- Keyboard, events and looks (AppKitEvents.cpp) ----

  /**
   * nil makes the window its own first responder. NO, and no change, for a view of another
   * window or one that does not accept; the old first responder resigns first.
   */
  BOOL makeFirstResponder(NSView* responder);
  /** nil: the window itself. */
  NSView* firstResponder() const { return mFirstResponder; }
  void setAcceptsMouseMovedEvents(BOOL flag) { mAcceptsMouseMoved = flag; }
  BOOL acceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }
  /** Only a window that can become key: titled, a Carbon window's wrapper, or one that says so. */
  void makeKeyWindow();
  void makeKeyAndOrderFront(NSObject* sender);
  BOOL isKeyWindow() const;
  /** Unique per window, from 1. */
  NSInteger windowNumber();
  /** The main screen. */
  NSScreen* screen() const;
  void setAlphaValue(CGFloat alpha) { mAlpha = alpha; }
  CGFloat alphaValue() const { return mAlpha; }
  /**
   * Routes an event as AppKit does, with it as the application's current event: mouse-downs and
   * wheels to the view under the pointer (a first click into a window that is not key only when
   * the view accepts it), drags and mouse-ups to the view that took the mouse-down, mouse moves
   * (when accepted) and keys to the first responder.
   */
  void sendEvent(NSEvent* event);

  bool isVisible() const { return mVisible; }
  bool isClosed() const { return mClosed; }
  int displayCount() const { return mDisplayCount; }

 protected:
  ~NSWindow() override;

 private:
  NSWindow(void* windowRef, NSRect frame);
  void* mWindowRef = nullptr;
  NSRect mFrame;
  NSUInteger mStyleMask = 0;
  NSBackingStoreType mBacking = NSBackingStoreBuffered;
  NSView* mContentView;
  NSWindow* mParent = nullptr;
  std::vector<NSWindow*> mChildren;
  BOOL mCanHide = YES;
  BOOL mReleasedWhenClosed = YES;
  BOOL mOpaque = YES;
  BOOL mHasShadow = YES;
  bool mVisible = false;
  bool mClosed = false;
  int mDisplayCount = 0;
  /** Drops the application's and the event routing's hold on the window. */
  void Forget();
  NSView* mFirstResponder = nullptr;
  /** The view that took the mouse-down, kept until the mouse-up. */
  NSView* mMouseView = nullptr;
  BOOL mAcceptsMouseMoved = NO;
  CGFloat mAlpha = 1;
  NSInteger mWindowNumber = 0;
  friend class NSView;
};

class NSSavePanel : public NSObject {
 public:
  /** Autoreleased. */
  static NSSavePanel* savePanel();
  void setAllowedFileTypes(NSArray* types);
  void setAllowsOtherFileTypes(BOOL flag) { mAllowsOtherTypes = flag; }
  /** Modal; answers the scripted button, 1 for OK. */
  NSInteger runModalForDirectory(NSString* directory, NSString* file);
  /** The chosen path (the script's), or nil before a confirmed run. */
  NSString* filename() const;

  std::vector<std::string> mAllowedTypes;
  BOOL mAllowsOtherTypes = YES;

 protected:
  NSSavePanel() = default;
  NSInteger Run(const char* kind, NSString* directory, NSString* file, NSArray* types);

 private:
  std::string mChosen;
  bool mConfirmed = false;
};

class NSOpenPanel : public NSSavePanel {
 public:
  static NSOpenPanel* openPanel();
  void setCanChooseFiles(BOOL flag) { mCanChooseFiles = flag; }
  void setCanChooseDirectories(BOOL flag) { mCanChooseDirectories = flag; }
  void setResolvesAliases(BOOL flag) { mResolvesAliases = flag; }
  NSInteger runModalForDirectory(NSString* directory, NSString* file, NSArray* types);

  BOOL mCanChooseFiles = YES;
  BOOL mCanChooseDirectories = NO;
  BOOL mResolvesAliases = NO;
};

extern const char* const NSCalibratedWhiteColorSpace;

class NSBitmapImageRep : public NSObject {
 public:
  /** nil when the script says the representation cannot be made or the layout is not packed. */
  static NSBitmapImageRep* initWithBitmapDataPlanes(unsigned char** planes, NSInteger width,
                                                    NSInteger height, NSInteger bitsPerSample,
                                                    NSInteger samplesPerPixel, BOOL hasAlpha,
                                                    BOOL isPlanar, const char* colorSpaceName,
                                                    NSInteger bytesPerRow, NSInteger bitsPerPixel);
  unsigned char* bitmapData() { return mData.data(); }
  NSInteger pixelsWide() const { return mWidth; }
  NSInteger pixelsHigh() const { return mHeight; }
  NSInteger samplesPerPixel() const { return mSamples; }
  const std::string& colorSpaceName() const { return mColorSpace; }
  const std::vector<unsigned char>& bytes() const { return mData; }

 private:
  NSBitmapImageRep() = default;
  NSInteger mWidth = 0;
  NSInteger mHeight = 0;
  NSInteger mSamples = 0;
  std::string mColorSpace;
  std::vector<unsigned char> mData;
};

class NSImage : public NSObject {
 public:
  NSImage() = default;
  /** Keeps a reference to the representation. */
  void addRepresentation(NSBitmapImageRep* representation);
  const std::vector<NSBitmapImageRep*>& representations() const { return mRepresentations; }

 protected:
  ~NSImage() override;

 private:
  std::vector<NSBitmapImageRep*> mRepresentations;
};

class NSCursor : public NSObject {
 public:
  /** Keeps a reference to the image. */
  NSCursor(NSImage* image, NSPoint hotSpot);
  /** The system's arrow (not to be released). */
  static NSCursor* arrowCursor();
  /** Makes this the current cursor. */
  void set();
  NSImage* image() const { return mImage; }
  NSPoint hotSpot() const { return mHotSpot; }

 protected:
  ~NSCursor() override;

 private:
  NSImage* mImage;
  NSPoint mHotSpot;
};

namespace cocoa {

/**
 * Makes the bundle with that identifier known: bundlePath is the bundle's folder, executable the
 * path of its binary; resources the folder its resources are looked up in (empty: the bundle's
 * "Contents/Resources").
 */
void RegisterBundle(const std::string& identifier, const std::string& bundlePath,
                    const std::string& executable = "", const std::string& resources = "");
void UnregisterBundles();

/** What the system answers; change it in place. */
struct Script {
  BOOL openURLAnswer = YES;
  std::string homeFolder = "/Users/tester";
  NSPoint mouseLocation;
  /** The panels' answer (1 OK, 0 cancel) and the path the user picks. */
  NSInteger panelAnswer = 0;
  std::string panelChoice;
  bool bitmapRepFails = false;
};
Script& TheScript();

/** Makes NSGraphicsContext currentContext answer a context over port (null: none). */
void SetCurrentGraphicsPort(void* port);

struct PanelRun {
  std::string kind;  // "save" or "open"
  std::string directory;
  std::string file;
  std::vector<std::string> types;
  std::vector<std::string> allowedTypes;
  bool allowsOtherTypes;
  bool canChooseFiles;
  bool canChooseDirectories;
  bool resolvesAliases;
};
const std::vector<PanelRun>& PanelRuns();
const std::vector<std::string>& OpenedURLs();
int ApplicationLoads();
/** The cursor made current last, or null. */
NSCursor* CurrentCursor();
int CursorSets();

/** Runs the delayed performs that are due (all of them), in order. */
void RunDelayedPerforms();
int PendingDelayedPerforms();
const std::vector<double>& DelayedPerformDelays();

int LiveObjects();
/** Objects autoreleased while no pool was in place. */
int AutoreleasedWithoutPool();
int PoolDepth();
int PoolsDrained();

/** Clears the records and the script (AppKit's too); drops the objects leaked without a pool. */
void Reset();

}  // namespace cocoa
