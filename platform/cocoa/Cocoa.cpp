/*
 * Implements the Foundation and AppKit classes that the rest of the program calls, with reference
 * counts and autorelease pools kept by hand. Outside effects are replaced by records: opened URLs,
 * panel runs, delayed calls and cursor changes are written to one shared State, and answers come
 * from the Script inside it. The functions in namespace cocoa set up that state, read it back and
 * clear it with Reset(). Objects made by class methods usually go to the innermost pool, so a
 * caller needs an open pool or its own reference. The state has no locking and expects a single
 * thread.
 */
#include "Cocoa.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "AppKit.h"
#include "Carbon.h"

const char* const NSCalibratedWhiteColorSpace = "NSCalibratedWhiteColorSpace";

namespace {

struct BundleEntry {
  std::string path;
  std::string executable;
  std::string resources;
};

// The target and the argument, if there is one, are retained while the entry waits in the queue;
// RunDelayedPerforms() gives those references back.
struct DelayedPerform {
  NSWindow* target;
  void (NSWindow::*action)(NSObject*);
  NSObject* argument;
};

struct State {
  cocoa::Script script;
  std::map<std::string, BundleEntry> bundles;
  std::vector<NSAutoreleasePool*> pools;
  // Objects autoreleased while no pool was open. They stay alive until Reset() releases them.
  std::vector<NSObject*> leakedWithoutPool;
  int poolsDrained = 0;
  int applicationLoads = 0;
  std::vector<std::string> openedURLs;
  std::vector<cocoa::PanelRun> panelRuns;
  void* currentPort = nullptr;
  bool hasCurrentContext = false;
  // Not retained: the cursor's destructor clears this pointer if it is the current one.
  NSCursor* currentCursor = nullptr;
  int cursorSets = 0;
  std::vector<DelayedPerform> delayed;
  // A record of the requested delays that grows beside the queue but is not emptied when the calls
  // run, only by Reset().
  std::vector<double> delays;
};

State& TheState() {
  static State state;
  return state;
}

// The count lives in a function so that it is ready on first use. String constants in other files
// are built before main() and already count themselves here, in an order the language does not fix
// between files.
int& LiveCount() {
  static int live = 0;
  return live;
}

bool ValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes must follow, and 4 marks a byte that cannot start a
    // character. For the two bytes C3 A9, C3 shifted by 5 is 6, so one byte follows, and A9
    // shifted by 6 is 2, as a following byte must be.
    const size_t extra = lead < 0x80           ? 0
                         : (lead >> 5) == 0x6  ? 1
                         : (lead >> 4) == 0xE  ? 2
                         : (lead >> 3) == 0x1E ? 3
                                               : 4;
    // A sequence cut off by the end of the text fails here, before the loop below reads past it:
    // C3 alone gives 0 + 1 >= 1. The added 1 lets a single-byte character stand last.
    if (extra == 4 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += extra + 1;
  }
  return true;
}

NSString* Autoreleased(std::string text) {
  return static_cast<NSString*>((new NSString(std::move(text)))->autorelease());
}

// A path without its trailing "/" (the root stays "/").
std::string TrimTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// False for a folder and for a path that stat() cannot reach; a link is judged by what it points
// to.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

BOOL NSApplicationLoad() {
  ++TheState().applicationLoads;
  return YES;
}

// ---- NSObject and pools ----

NSObject::NSObject() { ++LiveCount(); }
NSObject::~NSObject() { --LiveCount(); }

NSObject* NSObject::retain() {
  ++mRetainCount;
  return this;
}

// May delete the object, so a caller must not touch it afterwards unless it holds another
// reference.
void NSObject::release() {
  if (--mRetainCount == 0) delete this;
}

// Leaves the count as it is and hands one reference to the innermost pool, which releases it
// later. An object autoreleased twice is released twice.
NSObject* NSObject::autorelease() {
  State& state = TheState();
  if (state.pools.empty()) {
    state.leakedWithoutPool.push_back(this);
  } else {
    state.pools.back()->mObjects.push_back(this);
  }
  return this;
}

NSAutoreleasePool::NSAutoreleasePool() { TheState().pools.push_back(this); }

NSAutoreleasePool::~NSAutoreleasePool() { drain(); }

void NSAutoreleasePool::drain() {
  // An explicit drain() is followed by the one in the destructor, which must not release or count
  // again.
  if (mDrained) return;
  mDrained = true;
  std::vector<NSAutoreleasePool*>& pools = TheState().pools;
  // The pool leaves the stack before it releases anything, so objects autoreleased by a destructor
  // go to the enclosing pool, or to the list of those without one. It is searched for by address,
  // so it need not be the innermost.
  pools.erase(std::remove(pools.begin(), pools.end(), this), pools.end());
  // Releasing may autorelease more objects into this pool's parent; take the list first.
  std::vector<NSObject*> objects;
  objects.swap(mObjects);
  for (NSObject* object : objects) object->release();
  ++TheState().poolsDrained;
}

// ---- Strings and arrays ----

NSString* NSString::stringWithCString(const char* text, NSStringEncoding encoding) {
  if (!text) return nullptr;
  std::string bytes(text);
  // Bytes are checked only when the caller says they are UTF-8; with other encodings they are kept
  // unchanged. Badly formed UTF-8 gives null, so callers must test the result.
  if (encoding == NSUTF8StringEncoding && !ValidUtf8(bytes)) return nullptr;
  return Autoreleased(std::move(bytes));
}

NSString* NSString::stringWithUTF8String(const char* text) {
  return stringWithCString(text, NSUTF8StringEncoding);
}

// Trailing slashes do not count: "/a/b.txt/" gives "b.txt". The root has no last part and gives
// "/" itself.
NSString* NSString::lastPathComponent() const {
  const std::string path = TrimTrailingSlash(mText);
  if (path == "/") return Autoreleased("/");
  const size_t slash = path.rfind('/');
  return Autoreleased(slash == std::string::npos ? path : path.substr(slash + 1));
}

NSString* NSString::stringByDeletingPathExtension() const {
  const std::string path = TrimTrailingSlash(mText);
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot counts only after the first character of the last component. "/a/b.tar.gz" becomes
  // "/a/b.tar", while "/a/.profile" and "/a.b/c" stay whole, since their last dot is at or before
  // the start of the name.
  if (dot == std::string::npos || dot <= start) return Autoreleased(path);
  return Autoreleased(path.substr(0, dot));
}

NSString* NSString::stringByDeletingLastPathComponent() const {
  const std::string path = TrimTrailingSlash(mText);
  const size_t slash = path.rfind('/');
  // A bare name has no folder and gives an empty string, while "/a" gives "/" rather than losing
  // the root. "/a/b/" gives "/a".
  if (slash == std::string::npos) return Autoreleased("");
  if (slash == 0) return Autoreleased("/");
  return Autoreleased(path.substr(0, slash));
}

NSString* NSString::stringByAppendingPathComponent(const char* component) const {
  std::string path = mText;
  // An empty path gets no slash, which would turn a relative name into one under the root.
  if (!path.empty() && path.back() != '/') path += '/';
  return Autoreleased(path + (component ? component : ""));
}

NSArray* NSString::componentsSeparatedByString(NSString* separator) const {
  std::vector<NSObject*> parts;
  const std::string by = separator ? separator->mText : "";
  // find() matches an empty separator at every position without moving on, so the loop below would
  // not end; the whole text is returned as the only part.
  if (by.empty()) {
    parts.push_back(Autoreleased(mText));
  } else {
    size_t start = 0;
    for (;;) {
      const size_t at = mText.find(by, start);
      // Empty parts are kept, so the array has one item more than there are separators. "a,,b,"
      // split at "," gives "a", "", "b" and "": the last search starts at 5, the length of the
      // text, where substr() still gives an empty string.
      parts.push_back(Autoreleased(
          mText.substr(start, at == std::string::npos ? std::string::npos : at - start)));
      if (at == std::string::npos) break;
      start = at + by.size();
    }
  }
  return NSArray::arrayWithObjects(parts);
}

// Position and length count bytes of the stored text, not characters. An empty or null text is
// reported as not found.
NSRange NSString::rangeOfString(NSString* text) const {
  if (!text || text->mText.empty()) return {NSNotFound, 0};
  const size_t at = mText.find(text->mText);
  if (at == std::string::npos) return {NSNotFound, 0};
  return {at, text->mText.size()};
}

NSArray* NSArray::arrayWithObjects(const std::vector<NSObject*>& objects) {
  NSArray* array = new NSArray;
  for (NSObject* object : objects) {
    // Null entries are dropped, so later objects move down and the count can be smaller than the
    // input. The array holds a reference to each object it keeps.
    if (object) array->mObjects.push_back(object->retain());
  }
  return static_cast<NSArray*>(array->autorelease());
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const {
  // An index past the end gives null instead of an exception.
  return index < mObjects.size() ? mObjects[index] : nullptr;
}

NSArray::~NSArray() {
  for (NSObject* object : mObjects) object->release();
}

// ---- Bundles, links, folders, the pointer ----

NSBundle::NSBundle(std::string path, std::string executable, std::string resources)
    : mPath(std::move(path)),
      mExecutable(std::move(executable)),
      mResources(std::move(resources)) {}

NSBundle* NSBundle::bundleWithIdentifier(NSString* identifier) {
  if (!identifier) return nullptr;
  const auto found = TheState().bundles.find(identifier->UTF8String());
  if (found == TheState().bundles.end()) return nullptr;
  const BundleEntry& entry = found->second;
  // A new object is made for each call, so two lookups of one identifier give different pointers
  // with the same paths.
  return static_cast<NSBundle*>(
      (new NSBundle(entry.path, entry.executable, entry.resources))->autorelease());
}

NSString* NSBundle::pathForResource(NSString* name, NSString* type) const {
  if (!name || !type) return nullptr;
  const std::string resource = name->UTF8String();
  const std::string extension = type->UTF8String();
  // The resource name must be a single path component, so the lookup stays directly inside the
  // resources folder. An empty extension is allowed and adds no dot; one with a slash is refused
  // below.
  auto unsafe = [](const std::string& part) {
    return part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos;
  };
  if (unsafe(resource) || extension.find('/') != std::string::npos) return nullptr;
  const std::string path =
      TrimTrailingSlash(mResources) + "/" + resource + (extension.empty() ? "" : "." + extension);
  // Only an existing regular file is reported. With resources in "/B/Resources/", "icon" and "png"
  // are looked up as "/B/Resources/icon.png".
  return IsRegularFile(path) ? Autoreleased(path) : nullptr;
}

NSString* NSBundle::bundlePath() const { return Autoreleased(mPath); }

NSString* NSBundle::executablePath() const {
  return mExecutable.empty() ? nullptr : Autoreleased(mExecutable);
}

NSURL* NSURL::URLWithString(NSString* text) {
  if (!text || text->length() == 0) return nullptr;
  const std::string address = text->UTF8String();
  // The characters are taken as unsigned, or bytes of 128 and above could be negative and be
  // refused along with spaces and control characters.
  for (unsigned char c : address) {
    if (c <= ' ' || c == 127) return nullptr;
  }
  return static_cast<NSURL*>((new NSURL(address, false))->autorelease());
}

NSURL* NSURL::fileURLWithPath(NSString* path) {
  if (!path || path->length() == 0) return nullptr;
  return static_cast<NSURL*>(
      (new NSURL(std::string("file://") + path->UTF8String(), true))->autorelease());
}

NSWorkspace* NSWorkspace::sharedWorkspace() {
  static NSWorkspace* shared = new NSWorkspace;
  return shared;
}

BOOL NSWorkspace::openURL(NSURL* url) {
  if (!url) return NO;
  // The address is recorded whatever the script answers, so a refused URL is in the list too.
  TheState().openedURLs.push_back(url->absoluteString());
  return TheState().script.openURLAnswer;
}

NSArray* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                             NSSearchPathDomainMask domains, BOOL expandTilde) {
  std::vector<NSObject*> paths;
  // Only the user domain gives paths; other domains or folders give an empty array, not null.
  // Without expandTilde the paths begin with "~".
  if (domains & NSUserDomainMask) {
    const std::string home = expandTilde ? TheState().script.homeFolder : "~";
    if (directory == NSDesktopDirectory) paths.push_back(Autoreleased(home + "/Desktop"));
    if (directory == NSApplicationSupportDirectory)
      paths.push_back(Autoreleased(home + "/Library/Application Support"));
  }
  return NSArray::arrayWithObjects(paths);
}

NSPoint NSEvent::mouseLocation() { return TheState().script.mouseLocation; }

NSGraphicsContext* NSGraphicsContext::currentContext() {
  // There is a context only while a non-null port is set, as DrawView() does around drawRect().
  // Each call wraps that port in a new object.
  if (!TheState().hasCurrentContext) return nullptr;
  return static_cast<NSGraphicsContext*>(
      (new NSGraphicsContext(TheState().currentPort, NO))->autorelease());
}

NSGraphicsContext* NSGraphicsContext::graphicsContextWithGraphicsPort(void* port, BOOL flipped) {
  return static_cast<NSGraphicsContext*>((new NSGraphicsContext(port, flipped))->autorelease());
}

// ---- Views and windows ----

void NSView::addSubview(NSView* view) {
  if (!view || view == this) return;
  // Retained before it leaves its old parent, whose release could otherwise delete it. This
  // reference is the new parent's and lasts until removeFromSuperview().
  view->retain();
  if (view->mSuperview) view->removeFromSuperview();
  // Read after the view has left any old parent, which has already reported that move, and before
  // the new link changes what window() finds.
  NSWindow* previous = view->window();
  view->mSuperview = this;
  mSubviews.push_back(view);
  view->MovedFromWindow(previous);
}

void NSView::removeFromSuperview() {
  NSView* parent = mSuperview;
  if (!parent) return;
  // Must be read while the view is still linked, as window() climbs through the superviews.
  NSWindow* previous = window();
  std::vector<NSView*>& siblings = parent->mSubviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  mSuperview = nullptr;
  MovedFromWindow(previous);
  // Gives up the parent's reference last, since this may delete the view.
  release();
}

// Only a window's content view has mWindow set; the views below find it by climbing, so nothing in
// them needs updating when a whole tree moves.
NSWindow* NSView::window() const {
  for (const NSView* view = this; view; view = view->mSuperview) {
    if (view->mWindow) return view->mWindow;
  }
  return nullptr;
}

NSView::~NSView() {
  // Each removal erases from mSubviews, so the loop needs a copy. A child that someone else still
  // holds lives on without a superview.
  const std::vector<NSView*> children = mSubviews;
  for (NSView* child : children) child->removeFromSuperview();
}

NSWindow* NSWindow::initWithWindowRef(void* windowRef) {
  if (!windowRef) return nullptr;
  Rect structure;
  if (GetWindowBounds(static_cast<WindowRef>(windowRef), kWindowStructureRgn, &structure) != noErr)
    return nullptr;
  // Cocoa's screen coordinates grow upwards from the bottom of the main display.
  const CGFloat screenHeight = static_cast<CGFloat>(CGDisplayPixelsHigh(CGMainDisplayID()));
  // Carbon measures down from the top, so the lower edge becomes the origin. On a screen 900 high,
  // a window with left 50, top 100, right 450 and bottom 300 gets the origin (50, 600) and the
  // size 400 by 200.
  const NSRect frame =
      NSMakeRect(structure.left, screenHeight - structure.bottom, structure.right - structure.left,
                 structure.bottom - structure.top);
  // The caller owns this reference, as it is not autoreleased. A null window reference or failed
  // bounds give null.
  return new NSWindow(windowRef, frame);
}

NSWindow::NSWindow(void* windowRef, NSRect frame)
    : mWindowRef(windowRef), mFrame(frame), mContentView(new NSView(frame)) {
  mContentView->mWindow = this;
}

NSWindow::NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, BOOL)
    : mFrame(contentRect),
      mStyleMask(styleMask),
      mBacking(backing),
      mContentView(new NSView(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height))) {
  mContentView->mWindow = this;
}

NSWindow::~NSWindow() {
  Forget();
  for (NSWindow* child : mChildren) {
    // The child may outlive its parent if others hold it, so the link back is cut before the
    // release.
    child->mParent = nullptr;
    child->release();
  }
  // Someone may still hold the content view, and window() must then not return a window that is
  // gone.
  mContentView->mWindow = nullptr;
  mContentView->release();
}

void NSWindow::addChildWindow(NSWindow* child, NSWindowOrderingMode) {
  if (!child || child == this) return;
  child->retain();
  mChildren.push_back(child);
  child->mParent = this;
}

void NSWindow::removeChildWindow(NSWindow* child) {
  const auto found = std::find(mChildren.begin(), mChildren.end(), child);
  if (found == mChildren.end()) return;
  mChildren.erase(found);
  // Cut before the release, which may delete the child.
  child->mParent = nullptr;
  child->release();
}

NSArray* NSWindow::childWindows() const {
  return NSArray::arrayWithObjects(std::vector<NSObject*>(mChildren.begin(), mChildren.end()));
}

void NSWindow::orderFront(NSObject*) { mVisible = true; }
void NSWindow::orderOut(NSObject*) { mVisible = false; }

void NSWindow::close() {
  // A second close() does nothing, which keeps the release below from happening twice.
  if (mClosed) return;
  mClosed = true;
  mVisible = false;
  // Last, because it may delete the window.
  if (mReleasedWhenClosed) release();
}

void NSWindow::performSelector(void (NSWindow::*action)(NSObject*), NSObject* argument,
                               double delay) {
  // Window and argument must live until the call runs, even if the caller lets go of them. The
  // delay is only recorded: nothing here waits, and the order of the queue is the order of the
  // calls.
  retain();
  if (argument) argument->retain();
  TheState().delayed.push_back({this, action, argument});
  TheState().delays.push_back(delay);
}

// ---- Panels ----

NSSavePanel* NSSavePanel::savePanel() {
  return static_cast<NSSavePanel*>((new NSSavePanel)->autorelease());
}

void NSSavePanel::setAllowedFileTypes(NSArray* types) {
  // Replaces the earlier list, and a null array leaves it empty. The items must be strings, as the
  // cast below does not check them.
  mAllowedTypes.clear();
  for (NSUInteger i = 0; types && i < types->count(); ++i)
    mAllowedTypes.push_back(static_cast<NSString*>(types->objectAtIndex(i))->UTF8String());
}

NSInteger NSSavePanel::Run(const char* kind, NSString* directory, NSString* file, NSArray* types) {
  cocoa::PanelRun run{kind,
                      directory ? directory->UTF8String() : "",
                      file ? file->UTF8String() : "",
                      {},
                      mAllowedTypes,
                      mAllowsOtherTypes != NO,
                      false,
                      false,
                      false};
  for (NSUInteger i = 0; types && i < types->count(); ++i)
    run.types.push_back(static_cast<NSString*>(types->objectAtIndex(i))->UTF8String());
  // These three choices exist only on open panels, so a save panel is recorded with all of them
  // false.
  if (const NSOpenPanel* open = dynamic_cast<const NSOpenPanel*>(this)) {
    run.canChooseFiles = open->mCanChooseFiles;
    run.canChooseDirectories = open->mCanChooseDirectories;
    run.resolvesAliases = open->mResolvesAliases;
  }
  TheState().panelRuns.push_back(run);
  const NSInteger answer = TheState().script.panelAnswer;
  // Only the answer 1 confirms. Any other answer also clears the choice of an earlier run, so
  // filename() gives null after a cancelled second run.
  mConfirmed = answer == 1;
  mChosen = mConfirmed ? TheState().script.panelChoice : "";
  return answer;
}

NSInteger NSSavePanel::runModalForDirectory(NSString* directory, NSString* file) {
  return Run("save", directory, file, nullptr);
}

NSString* NSSavePanel::filename() const { return mConfirmed ? Autoreleased(mChosen) : nullptr; }

NSOpenPanel* NSOpenPanel::openPanel() {
  return static_cast<NSOpenPanel*>((new NSOpenPanel)->autorelease());
}

NSInteger NSOpenPanel::runModalForDirectory(NSString* directory, NSString* file, NSArray* types) {
  return Run("open", directory, file, types);
}

// ---- Cursor ----

NSBitmapImageRep* NSBitmapImageRep::initWithBitmapDataPlanes(
    unsigned char** planes, NSInteger width, NSInteger height, NSInteger bitsPerSample,
    NSInteger samplesPerPixel, BOOL, BOOL isPlanar, const char* colorSpaceName,
    NSInteger bytesPerRow, NSInteger bitsPerPixel) {
  // Only what the stand-in can hold: its own, packed, meshed memory.
  if (TheState().script.bitmapRepFails || planes || isPlanar || width <= 0 || height <= 0 ||
      bitsPerSample != 8 || bitsPerPixel != bitsPerSample * samplesPerPixel ||
      bytesPerRow != width * samplesPerPixel)
    return nullptr;
  // From here the layout is known to be 8 bits a sample with no padding. A 16 by 16 image with 4
  // samples must come with 32 bits a pixel and 64 bytes a row, and gets 1024 bytes, all zero. The
  // caller owns the result.
  NSBitmapImageRep* representation = new NSBitmapImageRep;
  representation->mWidth = width;
  representation->mHeight = height;
  representation->mSamples = samplesPerPixel;
  representation->mColorSpace = colorSpaceName ? colorSpaceName : "";
  representation->mData.assign(static_cast<size_t>(bytesPerRow * height), 0);
  return representation;
}

void NSImage::addRepresentation(NSBitmapImageRep* representation) {
  if (!representation) return;
  representation->retain();
  mRepresentations.push_back(representation);
}

NSImage::~NSImage() {
  for (NSBitmapImageRep* representation : mRepresentations) representation->release();
}

NSCursor::NSCursor(NSImage* image, NSPoint hotSpot) : mImage(image), mHotSpot(hotSpot) {
  if (mImage) mImage->retain();
}

NSCursor::~NSCursor() {
  if (mImage) mImage->release();
  // The state does not retain the current cursor, so the pointer must be cleared before the memory
  // goes.
  if (TheState().currentCursor == this) TheState().currentCursor = nullptr;
}

NSCursor* NSCursor::arrowCursor() {
  // One shared cursor, created on first use and kept for good, so it stays in the live count from
  // then on.
  static NSCursor* arrow = new NSCursor(nullptr, NSMakePoint(0, 0));
  return arrow;
}

void NSCursor::set() {
  TheState().currentCursor = this;
  ++TheState().cursorSets;
}

namespace cocoa {

// Registering an identifier again replaces its entry. Empty resources mean the usual folder in the
// bundle: "/Apps/X.app/" gives "/Apps/X.app/Contents/Resources".
void RegisterBundle(const std::string& identifier, const std::string& bundlePath,
                    const std::string& executable, const std::string& resources) {
  TheState().bundles[identifier] = BundleEntry{
      bundlePath, executable,
      resources.empty() ? TrimTrailingSlash(bundlePath) + "/Contents/Resources" : resources};
}

void UnregisterBundles() { TheState().bundles.clear(); }

Script& TheScript() { return TheState().script; }

void SetCurrentGraphicsPort(void* port) {
  TheState().currentPort = port;
  // A null port means no context at all, so currentContext() then returns null.
  TheState().hasCurrentContext = port != nullptr;
}

const std::vector<PanelRun>& PanelRuns() { return TheState().panelRuns; }
const std::vector<std::string>& OpenedURLs() { return TheState().openedURLs; }
int ApplicationLoads() { return TheState().applicationLoads; }
NSCursor* CurrentCursor() { return TheState().currentCursor; }
int CursorSets() { return TheState().cursorSets; }

void RunDelayedPerforms() {
  std::vector<DelayedPerform> due;
  // The queue is taken whole, so a call that an action queues waits for the next run and cannot
  // upset this loop.
  due.swap(TheState().delayed);
  for (const DelayedPerform& perform : due) {
    (perform.target->*perform.action)(perform.argument);
    if (perform.argument) perform.argument->release();
    // The target goes last: its action may have closed it, and this may be the final reference.
    perform.target->release();
  }
}

int PendingDelayedPerforms() { return static_cast<int>(TheState().delayed.size()); }
const std::vector<double>& DelayedPerformDelays() { return TheState().delays; }

// Includes objects that are kept for good, such as the string constants, so compare it with an
// earlier reading rather than with zero.
int LiveObjects() { return LiveCount(); }
int AutoreleasedWithoutPool() { return static_cast<int>(TheState().leakedWithoutPool.size()); }
int PoolDepth() { return static_cast<int>(TheState().pools.size()); }
int PoolsDrained() { return TheState().poolsDrained; }

// Open pools and the live count are left alone, since the objects and scopes they describe still
// exist.
void Reset() {
  ResetAppKit();
  State& state = TheState();
  // Waiting calls are run, not dropped, which also gives back their references. This comes before
  // the script and the records are cleared, so the actions still see the old answers and what they
  // record is wiped below.
  RunDelayedPerforms();
  std::vector<NSObject*> leaked;
  // Swapped out first, because a destructor may autorelease more objects and lengthen the list
  // during the loop.
  leaked.swap(state.leakedWithoutPool);
  for (NSObject* object : leaked) object->release();
  std::map<std::string, BundleEntry> bundles;
  bundles.swap(state.bundles);
  state.script = Script();
  state.poolsDrained = 0;
  state.applicationLoads = 0;
  state.openedURLs.clear();
  state.panelRuns.clear();
  state.currentPort = nullptr;
  state.hasCurrentContext = false;
  state.currentCursor = nullptr;
  state.cursorSets = 0;
  state.delays.clear();
  (void)bundles;
}

}  // namespace cocoa
