/*
 * Carries the editor between the drawing canvas and macOS: it owns one front-end, a Carbon pane or
 * a Cocoa view, and sends each request to whichever is attached. Attaching first closes the old
 * front-end through CloseView, so the two pointers are not both set, and most methods simply test
 * them to choose a path. Presenting wraps the canvas memory in a CGImage, doubled on high-density
 * screens, and draws it into the front-end's context. The remaining code covers dialogs, paths,
 * cursor, pointer and PNG lookup in the plug-in bundle. Methods that create autoreleased Cocoa
 * objects mostly open their own pool.
 */
#include "IGraphicsMac.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "CoreFoundation.h"
#include "CoreGraphics.h"
#include "IControl.h"
#include "IGraphicsCarbon.h"
#include "IGraphicsCocoa.h"
#include "IGraphicsCocoaView.h"
#include "IPopupMenu.h"
#include "VirtualKey.h"
#include "lice.h"

namespace {

// Returns a reference so that SetCocoaViewFactory can assign through it. Being a local static, the
// pointer is set on the first call, whatever order the program's globals are initialized in.
IGraphicsMac::CocoaViewFactory& CocoaFactory() {
  static IGraphicsMac::CocoaViewFactory factory = &IGraphicsCocoa_vMalvoren_rtas::Create;
  return factory;
}

// Made on first use and kept until the process ends.
NSCursor* gResizeCursor = nullptr;

// Key codes of the keys mapped before their characters.
constexpr unsigned kKeyCodeSpace = 49;
constexpr unsigned kKeyCodeUp = 126;
constexpr unsigned kKeyCodeDown = 125;
constexpr unsigned kKeyCodeLeft = 123;
constexpr unsigned kKeyCodeRight = 124;

// Lies below the display-profile threshold, so a failed version query ends in the device RGB
// colour space.
constexpr SInt32 kFallbackSystemVersion = 0x1040;
constexpr SInt32 kFirstVersionWithDisplayProfile = 0x1070;

// A null on either side leaves out as it was, which is how the path getters report that nothing
// was found.
void SetFromNSString(WDL_String* out, NSString* text) {
  if (out && text) out->Set(text->UTF8String());
}

// Takes the first folder the system lists, with the tilde expanded. The pool keeps the
// autoreleased array and strings alive until out has been set.
void UserFolder(NSSearchPathDirectory directory, WDL_String* out) {
  NSAutoreleasePool pool;
  NSArray* paths = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, YES);
  if (paths && paths->count() > 0)
    SetFromNSString(out, static_cast<NSString*>(paths->objectAtIndex(0)));
}

}  // namespace

const unsigned char IGraphicsMac::kResizeCursorImage[256] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xF8, 0xF8, 0xF8, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xF8, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xF8, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0x00, 0xF8, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xFF, 0xF8, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x0F, 0xF8, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0xF8, 0xF8, 0xF8, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

IGraphicsMac::IGraphicsMac(IPlugBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {
  // Lets Cocoa be used inside a Carbon host application.
  NSApplicationLoad();
}

IGraphicsMac::~IGraphicsMac() {
  // Must come first, while the editor the front-end points back to is still whole. Inside a
  // destructor the virtual call resolves to this class's own CloseView.
  CloseView();
  if (mScreenColorSpace) CGColorSpaceRelease(mScreenColorSpace);
  mScreenColorSpace = nullptr;
}

// Takes effect at the next AttachCocoaView; a view that is already attached stays.
void IGraphicsMac::SetCocoaViewFactory(CocoaViewFactory factory) {
  CocoaFactory() = factory ? factory : &IGraphicsCocoa_vMalvoren_rtas::Create;
}

// ---- Presenting ----

CGColorSpaceRef IGraphicsMac::ScreenColorSpace() {
  // The first result is kept for the editor's lifetime, so a display profile changed later is not
  // picked up.
  if (mScreenColorSpace) return mScreenColorSpace;
  SInt32 version = 0;
  if (Gestalt(gestaltSystemVersion, &version) != noErr) version = kFallbackSystemVersion;
  if (version >= kFirstVersionWithDisplayProfile) {
    CMProfileRef profile = nullptr;
    if (CMGetSystemProfile(&profile) == noErr) {
      mScreenColorSpace = CGColorSpaceCreateWithPlatformColorSpace(profile);
      // The profile is closed whether or not a colour space came out of it. A null space falls
      // through to device RGB below.
      CMCloseProfile(profile);
    }
  }
  if (!mScreenColorSpace) mScreenColorSpace = CGColorSpaceCreateDeviceRGB();
  return mScreenColorSpace;
}

// The rectangle is ignored: each call draws the full canvas, scaled to the editor's size.
bool IGraphicsMac::PresentToScreen(IRECT*) {
  CGContextRef context = nullptr;
  if (mCocoaView) {
    // AppKit has a current context only while something is being drawn, so a call outside a draw
    // pass leaves context null and returns false.
    if (NSGraphicsContext* current = NSGraphicsContext::currentContext()) {
      NSGraphicsContext* flipped =
          NSGraphicsContext::graphicsContextWithGraphicsPort(current->graphicsPort(), YES);
      context = static_cast<CGContextRef>(flipped->graphicsPort());
    }
  } else if (mCarbon) {
    context = mCarbon->mCGContext;
  }
  if (!context) return false;

  CGColorSpaceRef space = ScreenColorSpace();
  LICE_pixel* pixels = mCanvas ? mCanvas->getBits() : nullptr;
  // With a context but no bitmap there is nothing to copy, and the call still counts as presented.
  if (!pixels) return true;
  const int span = mCanvas->getRowSpan();
  const int height = mCanvas->getHeight();
  const int width = mCanvas->getWidth();

  // Default: the bitmap's own memory, rows span pixels apart.
  const void* image = pixels;
  size_t imageWidth = static_cast<size_t>(width);
  size_t imageHeight = static_cast<size_t>(height);
  // The row span counts pixels and may exceed the width; each pixel takes 4 bytes.
  size_t rowBytes = static_cast<size_t>(span) * 4;

  // Measures how many device pixels one unit covers: about 2 on a high-density screen, 1
  // otherwise. Comparing with 1.9 instead of 2 tolerates rounding in the transform.
  const CGSize device = CGContextConvertSizeToDeviceSpace(context, CGSizeMake(1, 1));
  if (static_cast<double>(device.width) > 1.9) {
    // High-density screen: every pixel becomes 2 by 2, into rows of a multiple of 4 pixels that
    // start on a 32-byte boundary, so the copy can move 16 aligned bytes at a time.
    const int doubledSpan = (2 * width + 3) & ~3;
    // Twice the rows at 4 bytes a pixel gives the factor 8, and 32 spare bytes leave room for the
    // alignment shift. A canvas 301 wide and 200 high has a doubled span of 604 and needs 200 *
    // 604 * 8 + 32 = 966432 bytes. The 64-bit sum lets the int limit be tested before the value is
    // narrowed.
    const long long bytes = static_cast<long long>(height) * doubledSpan * 8 + 32;
    const bool haveBuffer =
        bytes <= std::numeric_limits<int>::max() &&
        (mRetinaBuffer.GetSize() >= bytes || mRetinaBuffer.Resize(static_cast<int>(bytes)));
    // Without the memory this frame goes out at single density.
    if (haveBuffer) {
      // Rounds the address up to the next multiple of 32, moving it by at most 31 bytes, which the
      // spare 32 cover.
      const uintptr_t start =
          (reinterpret_cast<uintptr_t>(mRetinaBuffer.Get()) + 31) & ~static_cast<uintptr_t>(31);
      LICE_pixel* doubled = reinterpret_cast<LICE_pixel*>(start);
      // Source row 3 fills rows 6 and 7, and source column 5 fills columns 10 and 11 in both.
      for (int row = 0; row < height; ++row) {
        const LICE_pixel* source = pixels + static_cast<ptrdiff_t>(row) * span;
        LICE_pixel* top = doubled + static_cast<ptrdiff_t>(2 * row) * doubledSpan;
        LICE_pixel* bottom = top + doubledSpan;
        for (int column = 0; column < width; ++column) {
          top[2 * column] = top[2 * column + 1] = source[column];
          bottom[2 * column] = bottom[2 * column + 1] = source[column];
        }
      }
      // From here the image describes the doubled copy. Its width leaves out the padding at the
      // end of each row, so at width 301 the 2 unwritten pixels of the 604 are skipped through
      // rowBytes and not drawn.
      image = doubled;
      imageWidth = 2 * static_cast<size_t>(width);
      imageHeight = 2 * static_cast<size_t>(height);
      rowBytes = static_cast<size_t>(doubledSpan) * 4;
    }
  }

  // The provider borrows the pixels and has no release callback, so the canvas or doubled buffer
  // must stay unchanged until the picture is drawn and released below.
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(nullptr, image, rowBytes * imageHeight, nullptr);
  // The alpha byte of each pixel is skipped, so the editor is drawn opaque whatever alpha the
  // canvas holds.
  CGImageRef picture =
      CGImageCreate(imageWidth, imageHeight, 8, 32, rowBytes, space, kCGImageAlphaNoneSkipFirst,
                    provider, nullptr, false, kCGRenderingIntentDefault);
  // The image holds its own reference to the provider, so ours can go before drawing.
  CGDataProviderRelease(provider);
  if (picture) {
    // The target is in editor units, not pixels. A doubled picture of an editor-sized canvas
    // therefore lands one to one on the device pixels of a high-density screen.
    CGContextDrawImage(
        context,
        CGRectMake(0, 0, static_cast<CGFloat>(mEditorWidth), static_cast<CGFloat>(mEditorHeight)),
        picture);
    CGImageRelease(picture);
  }
  return true;
}

bool IGraphicsMac::ComputeTextBounds(IText* style, const char* text, IRECT* rect) {
  NSAutoreleasePool pool;
  return RenderText(style, text, rect, true);
}

// ---- Front-ends ----

void IGraphicsMac::CancelTextEntry() {
  if (mCarbon) {
    mCarbon->EndTextEntry(false);
  } else if (mCocoaView) {
    mCocoaView->endUserInput();
  }
}

bool IGraphicsMac::ResizeEditor(int width, int height, int keepControls) {
  IGraphics::ResizeEditor(width, height, keepControls);
  if (mCarbon) {
    mCarbon->ResizePane(width, height);
  } else if (mCocoaView) {
    mCocoaView->setFrameSize(NSMakeSize(static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
  }
  return false;
}

bool IGraphicsMac::HasOpenView() { return mCarbon || mCocoaView; }

// With no front-end attached the answer is also the Cocoa name.
const char* IGraphicsMac::GetWindowingApiName() {
  if (mCarbon) return mCarbon->mComposited ? "Carbon Composited GUI" : "Carbon Non-Composited GUI";
  return "Cocoa GUI";
}

// The factory's reference becomes the editor's and is given back in CloseView. If the factory
// returns null, the old front-end is already closed and the editor is left without one.
void* IGraphicsMac::AttachCocoaView(void* parentView) {
  CloseView();
  IGraphicsCocoaView* view = CocoaFactory()(this);
  if (!view) return nullptr;
  mCocoaView = view;
  if (parentView) static_cast<NSView*>(parentView)->addSubview(view);
  // Has to follow the assignment of mCocoaView, because registering does nothing without a view.
  RegisterTooltips();
  return view;
}

// mCarbon is still null while the pane's constructor runs, so code called from there sees an
// editor with no open view.
void* IGraphicsMac::AttachCarbonPane(void* window, void* parentControl, short x, short y) {
  CloseView();
  mCarbon = new IGraphicsCarbon(this, static_cast<WindowRef>(window),
                                static_cast<ControlRef>(parentControl), x, y);
  return mCarbon->mView;
}

void IGraphicsMac::CloseView() {
  if (mCarbon) {
    IGraphicsCarbon* carbon = mCarbon;
    // Cleared before the delete, so a call back into the editor during the pane's destruction
    // finds no front-end and cannot delete it twice.
    mCarbon = nullptr;
    delete carbon;
    return;
  }
  if (!mCocoaView) return;
  IGraphicsCocoaView* view = mCocoaView;
  // Tooltips and timer are stopped while the view is still attached, before the editor lets go of
  // it.
  view->removeAllToolTips();
  view->killTimer();
  // Cleared before the view is removed, so a nested CloseView returns at once.
  mCocoaView = nullptr;
  // Our reference outlives the removal, so a view that called us from its own
  // removeFromSuperview is still alive when that returns.
  view->retain();
  // A set mGraphics means the editor started the closing and must remove the view itself. A null
  // one means the view is already leaving its superview and called us, so it is not removed a
  // second time.
  if (view->mGraphics) {
    view->mGraphics = nullptr;
    view->removeFromSuperview();
  }
  view->release();
  // The reference the factory handed us.
  view->release();
}

void IGraphicsMac::AttachChildWindow(void* window) {
  NSAutoreleasePool pool;
  NSWindow* host = NSWindow::initWithWindowRef(window);
  if (host) {
    // Closing a window marked as released-when-closed drops one reference. This extra one keeps
    // the wrapper valid until DetachChildWindow has finished with it; the child gets the same
    // below.
    host->retain();
    host->setCanHide(YES);
    host->setReleasedWhenClosed(YES);
  }
  const NSRect frame = host ? host->frame() : NSRect();
  // Centres the editor across a wider host, rounded down to whole units: a host 801 wide and an
  // editor 600 wide give floor(100.5) = 100. With a host of equal or smaller width the left edges
  // line up.
  const CGFloat offset = frame.size.width > static_cast<CGFloat>(mEditorWidth)
                             ? static_cast<CGFloat>(std::floor(
                                   (frame.size.width - static_cast<CGFloat>(mEditorWidth)) * 0.5))
                             : 0;
  NSWindow* child = new CustomCocoaWindow_vMalvoren_rtas(
      NSMakeRect(frame.origin.x + offset, frame.origin.y, static_cast<CGFloat>(mEditorWidth),
                 static_cast<CGFloat>(mEditorHeight)),
      NSBorderlessWindowMask, NSBackingStoreBuffered, NO);
  child->retain();
  child->setOpaque(YES);
  child->setCanHide(YES);
  child->setHasShadow(NO);
  child->setReleasedWhenClosed(YES);
  AttachCocoaView(child->contentView());
  if (host) {
    host->addChildWindow(child, NSWindowAbove);
    host->orderFront(nullptr);
    host->display();
  }
  // The child is ordered in from the run loop 0.05 seconds later, after this method has returned.
  child->performSelector(&NSWindow::orderFront, nullptr, 0.05);
  mHostWindow = host;
}

void IGraphicsMac::DetachChildWindow() {
  NSAutoreleasePool pool;
  if (!mHostWindow) return;
  NSWindow* host = mHostWindow;
  NSArray* children = host->childWindows();
  NSWindow* child = children ? static_cast<NSWindow*>(children->objectAtIndex(0)) : nullptr;
  // The view is taken down while its window still exists; the windows are hidden and closed after
  // that.
  CloseView();
  if (child) {
    child->orderOut(nullptr);
    host->orderOut(nullptr);
    child->close();
    // The child has already been closed here and is still valid only through the reference taken
    // when attaching.
    host->removeChildWindow(child);
  } else {
    host->orderOut(nullptr);
  }
  host->close();
  mHostWindow = nullptr;
  // The references taken when attaching; closing dropped the windows' own.
  if (child) child->release();
  host->release();
}

// Null while a Carbon pane is attached, even though an editor is then open.
void* IGraphicsMac::GetNativeView() { return mCocoaView; }

// The rate is passed on but not stored here, so a view attached later does not receive it from
// this call.
void IGraphicsMac::SetFrameRate(int fps) {
  if (HasCocoaViewOnly()) mCocoaView->UpdateFPS(fps);
}

void IGraphicsMac::SetViewAlpha(int alpha) {
  if (HasCocoaViewOnly()) mCocoaView->SetWindowTransparency(alpha);
}

void IGraphicsMac::RegisterTooltips() {
  if (!HasCocoaViewOnly() || !mShowTooltips) return;
  NSAutoreleasePool pool;
  // Starts from an empty set, so repeated calls do not pile up duplicates. Areas and hidden states
  // are read now, and a later change shows only after another call.
  mCocoaView->removeAllToolTips();
  for (int i = 0; i < mControlList.GetSize(); ++i) {
    IControl* control = mControlList.Get(i);
    if (!control->mHidden && !control->mHitArea.Empty())
      mCocoaView->registerToolTip(control->mHitArea);
  }
}

// ---- Platform services ----

int IGraphicsMac::ShowAlert(const char* text, const char* caption, int buttons) {
  // The alert only borrows the caller's texts.
  CFStringRef message =
      CFStringCreateWithCStringNoCopy(nullptr, text, kCFStringEncodingMacRoman, kCFAllocatorNull);
  CFStringRef header = CFStringCreateWithCStringNoCopy(nullptr, caption, kCFStringEncodingMacRoman,
                                                       kCFAllocatorNull);
  // A null title leaves that button out, except for the default button, which the system then
  // labels OK.
  const char* defaultTitle = nullptr;
  const char* alternateTitle = nullptr;
  const char* otherTitle = nullptr;
  if (buttons == 4 || buttons == 3) {
    defaultTitle = "Yes";
    alternateTitle = "No";
    if (buttons == 3) otherTitle = "Cancel";
  } else if (buttons == 1) {
    // Cancel sits in the alternate position here, so choosing it returns 7, whereas the Cancel of
    // a three-button alert returns 2.
    alternateTitle = "Cancel";
  }
  auto title = [](const char* label) {
    return label ? CFStringCreateWithCString(nullptr, label, kCFStringEncodingUTF8) : nullptr;
  };
  CFStringRef defaultButton = title(defaultTitle);
  CFStringRef alternateButton = title(alternateTitle);
  CFStringRef otherButton = title(otherTitle);

  // Starting from the cancel response makes an alert that could not be displayed return 0.
  CFOptionFlags response = kCFUserNotificationCancelResponse;
  if (CFUserNotificationDisplayAlert(0, kCFUserNotificationNoteAlertLevel, nullptr, nullptr,
                                     nullptr, header, message, defaultButton, alternateButton,
                                     otherButton, &response) != 0)
    response = kCFUserNotificationCancelResponse;
  for (CFStringRef owned : {message, header, defaultButton, alternateButton, otherButton}) {
    if (owned) CFRelease(owned);
  }
  // The low two bits of the response tell which button ended the alert; the other bits carry
  // unrelated flags.
  switch (response & 0x3) {
    case kCFUserNotificationDefaultResponse:
      return 1;
    case kCFUserNotificationAlternateResponse:
      return 7;
    case kCFUserNotificationOtherResponse:
      return 2;
    default:
      return 0;
  }
}

IPopupMenu* IGraphicsMac::RunPopupMenu(IPopupMenu* menu, IRECT* rect) {
  // Done before the null checks, so the capture is dropped even when no menu can be run.
  ForgetMouseCapture();
  if (!menu || !rect) return nullptr;
  if (mCocoaView) {
    IPopupMenu* chosen = mCocoaView->createIPopupMenu(menu, FlippedViewRect(*rect, mEditorHeight));
    // The menu's own tracking took the real mouse-up.
    IMouseMod none;
    // Sent at the rectangle's top left corner without modifiers, and also when nothing was chosen.
    // The rectangle must therefore stay valid while the menu is open.
    DispatchMouseUp(rect->left, rect->top, &none);
    return chosen;
  }
  if (mCarbon) return mCarbon->RunPopupMenu(menu, rect);
  return nullptr;
}

void IGraphicsMac::OpenTextEntry(IControl* control, IText* style, IRECT* rect, const char* text,
                                 IParam* param) {
  if (!rect) return;
  // The Cocoa view gets a flipped rectangle, while the Carbon pane takes it in editor coordinates.
  if (mCocoaView) {
    mCocoaView->createTextEntry(control, param, style, text, FlippedViewRect(*rect, mEditorHeight));
  } else if (mCarbon) {
    mCarbon->OpenTextEntry(control, style, rect, text, param);
  }
}

void IGraphicsMac::BundleExecutablePath(WDL_String* out) {
  NSAutoreleasePool pool;
  if (NSBundle* bundle = NSBundle::bundleWithIdentifier(MakeNSString(mPluginBundleIdText.Get())))
    SetFromNSString(out, bundle->executablePath());
}

void IGraphicsMac::BundleFolderPath(WDL_String* out) {
  NSAutoreleasePool pool;
  NSBundle* bundle = NSBundle::bundleWithIdentifier(MakeNSString(mPluginBundleIdText.Get()));
  NSString* path = bundle ? bundle->bundlePath() : nullptr;
  if (!out || !path) return;
  // A bundle at "/Plugins/Synth.bundle" gives "/Plugins/".
  out->Set(path->stringByDeletingLastPathComponent()->UTF8String());
  out->Append("/");
}

// The result has no trailing "/", unlike that of BundleFolderPath.
void IGraphicsMac::GetDesktopPath(WDL_String* out) { UserFolder(NSDesktopDirectory, out); }

void IGraphicsMac::GetAppSupportPath(WDL_String* out) {
  UserFolder(NSApplicationSupportDirectory, out);
}

void IGraphicsMac::ChooseFile(WDL_String* file, int mode, WDL_String* folder,
                              const char* extensions) {
  if (!file) return;
  if (!HasOpenView()) {
    file->Set("");
    return;
  }
  NSAutoreleasePool pool;
  // The suggested name is read before file is cleared below; after the clearing, each early return
  // reports a cancel.
  NSString* name = MakeNSString(file->Get());
  // An empty folder is filled in for the caller too and keeps this value after a cancel. A null
  // folder uses the same default without reporting it.
  if (folder && folder->GetLength() == 0) folder->Set("~/Desktop");
  NSString* directory = MakeNSString(folder ? folder->Get() : "~/Desktop");
  file->Set("");
  NSString* allTypes = MakeNSString(extensions ? extensions : "");
  // Extensions are separated by single spaces: "wav aif" becomes two types.
  NSArray* types = allTypes ? allTypes->componentsSeparatedByString(MakeNSString(" ")) : nullptr;

  NSSavePanel* panel = nullptr;
  NSInteger answer = 0;
  if (mode == 1) {
    panel = NSSavePanel::savePanel();
    // The save panel takes its types as a property, the open panel as an argument of the run call.
    panel->setAllowedFileTypes(types);
    panel->setAllowsOtherFileTypes(NO);
    answer = panel->runModalForDirectory(directory, name);
  } else {
    NSOpenPanel* open = NSOpenPanel::openPanel();
    open->setCanChooseFiles(YES);
    open->setCanChooseDirectories(NO);
    open->setResolvesAliases(YES);
    answer = open->runModalForDirectory(directory, name, types);
    panel = open;
  }
  if (answer != 1) return;
  NSString* chosen = panel->filename();
  if (!chosen) return;
  file->Set(chosen->UTF8String());
  // Choosing "/Music/a.wav" sets folder to "/Music/", so passing the same string next time starts
  // there.
  if (folder) {
    folder->Set(chosen->stringByDeletingLastPathComponent()->UTF8String());
    folder->Append("/");
  }
}

bool IGraphicsMac::ChooseColor(IColor* color) {
  if (!color) return false;
  // 16-bit channels, converted in single precision as the picker's callers always have.
  auto wide = [](int channel) {
    // Maps 0 to 0 and 255 to 65535. Channels must lie within 0..255, since a larger result would
    // not fit the 16-bit type.
    return static_cast<unsigned short>(static_cast<float>(channel) / 255.0f * 65535.0f);
  };
  auto narrow = [](unsigned short channel) {
    // The fraction is cut off, not rounded: 40000 gives about 155.6 and is stored as 155.
    return static_cast<int>(static_cast<float>(channel) / 65535.0f * 255.0f);
  };
  const RGBColor start{wide(color->red), wide(color->green), wide(color->blue)};
  RGBColor picked = start;
  // A Pascal string: the first byte is the length, 12, and must change with the text. A text
  // starting with a digit or a letter from A to F would be read as part of the hex escape.
  static const unsigned char prompt[] = "\x0cSelect Color";
  // A cancelled picker leaves the caller's colour untouched.
  if (!GetColor(Point{0, 0}, prompt, &start, &picked)) return false;
  color->red = narrow(picked.red);
  color->green = narrow(picked.green);
  color->blue = narrow(picked.blue);
  return true;
}

bool IGraphicsMac::OpenLink(const char* url, const char*, const char*, const char*) {
  // An empty text names no address; as a file path it would open the current folder.
  if (!url || !*url) return false;
  NSAutoreleasePool pool;
  NSString* text = MakeNSString(url);
  if (!text) return false;
  NSURL* address = text->rangeOfString(MakeNSString("http")).location != NSNotFound
                       ? NSURL::URLWithString(text)
                       : NSURL::fileURLWithPath(text);
  if (!address) return false;
  return NSWorkspace::sharedWorkspace()->openURL(address) != NO;
}

// Kinds other than 0 and 1 leave the current cursor in place.
void IGraphicsMac::SetCursorKind(int kind) {
  if (!HasCocoaViewOnly()) return;
  NSCursor* cursor = nullptr;
  if (kind == 1) {
    if (!gResizeCursor) {
      // Two 8-bit samples per pixel, white then alpha, interleaved in one plane: 16 pixels make
      // the 32 bytes per row, and the loop below writes 512 samples in all.
      NSBitmapImageRep* representation = NSBitmapImageRep::initWithBitmapDataPlanes(
          nullptr, 16, 16, 8, 2, YES, NO, NSCalibratedWhiteColorSpace, 32, 16);
      // The shared cursor stays null after a failure, so the next request tries again.
      if (!representation) return;
      unsigned char* samples = representation->bitmapData();
      for (int i = 0; i < 256; ++i) {
        // Each nibble n stands for the 8-bit level n * 17.
        samples[2 * i] = static_cast<unsigned char>((kResizeCursorImage[i] >> 4) * 17);
        // A byte 0xA3 becomes white 10 * 17 = 170 and alpha 3 * 17 = 51.
        samples[2 * i + 1] = static_cast<unsigned char>((kResizeCursorImage[i] & 0xF) * 17);
      }
      NSImage* image = new NSImage;
      image->addRepresentation(representation);
      // The hot spot is the middle of the 16 by 16 picture.
      gResizeCursor = new NSCursor(image, NSMakePoint(8, 8));
      // The cursor holds the image and the image holds the representation, so both of our
      // references can go.
      image->release();
      representation->release();
    }
    cursor = gResizeCursor;
  } else if (kind == 0) {
    cursor = NSCursor::arrowCursor();
  }
  if (cursor) cursor->set();
}

void IGraphicsMac::HidePointer() {
  // The system counts hides and shows, so a second hide would need a second show. The flag keeps
  // the two balanced.
  if (mPointerHidden) return;
  if (CGDisplayHideCursor(CGMainDisplayID()) == kCGErrorSuccess) mPointerHidden = true;
  // Global coordinates with the origin at the top left, as the pointer is moved back.
  const NSPoint location = NSEvent::mouseLocation();
  mHiddenPointerX = static_cast<int>(location.x);
  // Cocoa measures y from the bottom: on a display 1080 high, y = 300 is stored as 780.
  mHiddenPointerY =
      static_cast<int>(static_cast<CGFloat>(CGDisplayPixelsHigh(CGMainDisplayID())) - location.y);
}

void IGraphicsMac::RestorePointer() {
  if (!mPointerHidden) return;
  // Moves the pointer back before showing it, so it does not appear elsewhere first and jump.
  CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(static_cast<CGFloat>(mHiddenPointerX),
                                                            static_cast<CGFloat>(mHiddenPointerY)));
  // If showing fails the flag stays set, and a later call tries again.
  if (CGDisplayShowCursor(CGMainDisplayID()) == kCGErrorSuccess) mPointerHidden = false;
}

LICE_IBitmap* IGraphicsMac::LoadBitmapFile(int, const char* name) {
  return LoadBundlePng(mPluginBundleIdText.Get(), name);
}

bool IGraphicsMac::BitmapFilePath(const char* name, WDL_String* path) {
  return BundlePngPath(mPluginBundleIdText.Get(), name, path);
}

LICE_IBitmap* IGraphicsMac::DecodeBitmapFile(const char* path) const { return LICE_LoadPNG(path); }

LICE_IBitmap* IGraphicsMac::LoadBundlePng(const char* bundleId, const char* name) {
  WDL_String path;
  return BundlePngPath(bundleId, name, &path) ? LICE_LoadPNG(path.Get()) : nullptr;
}

// Rejects names by extension before looking for the bundle. The path must not be null and is
// written only on success.
bool IGraphicsMac::BundlePngPath(const char* bundleId, const char* name, WDL_String* path) {
  if (!name) return false;
  NSAutoreleasePool pool;
  const char* dot = std::strrchr(name, '.');
  const char* extension = dot ? dot + 1 : name;
  if (strcasecmp(extension, "png") != 0) return false;
  NSBundle* bundle = NSBundle::bundleWithIdentifier(MakeNSString(bundleId ? bundleId : ""));
  NSString* fullName = MakeNSString(name);
  // Only the file name counts: "resources/img/backplane.png" is the resource "backplane".
  NSString* resource =
      fullName ? fullName->lastPathComponent()->stringByDeletingPathExtension() : nullptr;
  if (!bundle || !resource) return false;
  // The lookup uses the lower-case type whatever the name's case: "Knob.PNG" is searched as "Knob"
  // of type "png".
  NSString* found = bundle->pathForResource(resource, MakeNSString("png"));
  if (!found || !*found->cString()) return false;
  path->Set(found->cString());
  return true;
}

// ---- Free functions ----

NSString* MakeNSString(const char* text) {
  return NSString::stringWithCString(text, NSUTF8StringEncoding);
}

void GetUserAppSupportPath(WDL_String* out) { UserFolder(NSApplicationSupportDirectory, out); }

// Creates the last folder of the path only, so its parent must already exist.
void EnsureFolderExists(WDL_String* path) {
  if (!path) return;
  struct stat info {};
  // Owner-writable only, and the process-wide umask left alone: other threads may create files
  // at the same time, and a folder writable by every user would let them plant files in it.
  if (stat(path->Get(), &info) != 0) mkdir(path->Get(), 0755);
}

// In an editor 200 high, left 5, top 10, right 54, bottom 29 becomes x 5, y 200 - 1 - 29 = 170,
// width 50, height 20. The upper edge, 190, is again 10 below the top.
NSRect FlippedViewRect(const IRECT& rect, int editorHeight) {
  return NSMakeRect(static_cast<CGFloat>(rect.left),
                    static_cast<CGFloat>(editorHeight - 1 - rect.bottom),
                    static_cast<CGFloat>(rect.right - rect.left + 1),
                    static_cast<CGFloat>(rect.bottom - rect.top + 1));
}

int MacVirtualKey(unsigned keyCode, int character) {
  // Space and the arrows are settled by key code alone, so the character passed with them does not
  // matter.
  switch (keyCode) {
    case kKeyCodeSpace:
      return kKeySpace;
    case kKeyCodeUp:
      return kKeyUp;
    case kKeyCodeDown:
      return kKeyDown;
    case kKeyCodeLeft:
      return kKeyLeft;
    case kKeyCodeRight:
      return kKeyRight;
    default:
      break;
  }
  // Relies on the digit and letter keys being numbered consecutively. Both letter cases give one
  // key: 'c' and 'C' are each kKeyA + 2.
  if (character >= '0' && character <= '9') return kKeyDigit0 + (character - '0');
  if (character >= 'A' && character <= 'Z') return kKeyA + (character - 'A');
  if (character >= 'a' && character <= 'z') return kKeyA + (character - 'a');
  return -1;
}
