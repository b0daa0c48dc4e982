#pragma once

#include "Carbon.h"
#include "Cocoa.h"
#include "IGraphics.h"
#include "WDL_HeapBuf.h"
#include "WDL_String.h"

class IGraphicsCarbon;
class IGraphicsCocoaView;

/**
 * The editor on macOS. It shows itself through one front-end at a time, a Carbon user pane
 * (`IGraphicsCarbon`, what the RTAS host uses) or a Cocoa view, copies the drawing bitmap to the
 * screen, loads its bitmaps from the plug-in bundle's resources and supplies the platform services
 * the controls ask for: alerts, popup menus, text entry, file and colour choosers, links, folders,
 * the pointer and the cursor.
 *
 * The editor, its controls and its bitmaps live as long as the plug-in; front-ends come and go
 * with the host's window. Everything here runs on the main thread.
 */
class IGraphicsMac : public IGraphics {
 public:
  using CocoaViewFactory = IGraphicsCocoaView* (*)(IGraphicsMac* graphics);

  /** fps 0 or below gives the default rate. No front-end is attached. [main thread] */
  IGraphicsMac(IPlugBase* plug, int width, int height, int fps = 0);
  /** Closes the front-end as `CloseView` does; a child window is not detached. */
  ~IGraphicsMac() override;

  /** Copies the whole drawing bitmap into the front-end's context; false without one. */
  bool PresentToScreen(IRECT* rect) override;
  bool ComputeTextBounds(IText* style, const char* text, IRECT* rect) override;
  void CancelTextEntry() override;
  /** Resizes the editor and its front-end; always false (nothing reads the answer). */
  bool ResizeEditor(int width, int height, int keepControls) override;
  bool HasOpenView() override;
  const char* GetWindowingApiName() override;
  /**
   * Modal alert. buttons 4: Yes/No; 3: Yes/No/Cancel; 1: OK/Cancel; else OK. The answer follows
   * the button's position, not its title: default 1, alternate 7, other 2, anything else 0.
   */
  int ShowAlert(const char* text, const char* caption, int buttons) override;
  IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) override;
  void OpenTextEntry(IControl* control, IText* style, IRECT* rect, const char* text,
                     IParam* param) override;
  /** Leaves out unchanged when the bundle is not found. */
  void BundleExecutablePath(WDL_String* out) override;
  /** The folder holding the bundle, ending in "/"; leaves out unchanged when it is not found. */
  void BundleFolderPath(WDL_String* out) override;
  void GetDesktopPath(WDL_String* out) override;
  void GetAppSupportPath(WDL_String* out) override;
  /** mode 1 saves, anything else opens; file ends up empty on cancel. */
  void ChooseFile(WDL_String* file, int mode, WDL_String* folder, const char* extensions) override;
  bool ChooseColor(IColor* color) override;
  /** A text holding "http" is a web address, any other a file path; false for an empty text. */
  bool OpenLink(const char* url, const char* text1, const char* text2, const char* text3) override;
  /** parentView: an NSView or null. Replaces any front-end with a new Cocoa view. */
  void* AttachCocoaView(void* parentView) override;
  /** window: a WindowRef; parentControl: a ControlRef or null. Returns the pane's ControlRef. */
  void* AttachCarbonPane(void* window, void* parentControl, short x, short y) override;
  /** Lays a borderless Cocoa child window with the editor over a Carbon window. */
  void AttachChildWindow(void* window) override;
  void DetachChildWindow() override;
  void CloseView() override;
  void* GetNativeView() override;
  bool QueryPlatformOption() override { return false; }
  void SetFrameRate(int fps) override;
  /** 1 the diagonal resize cursor, 0 the arrow. */
  void SetCursorKind(int kind) override;
  void SetViewAlpha(int alpha) override;
  void HidePointer() override;
  void RestorePointer() override;
  void RegisterTooltips() override;
  /** The PNG file name (directory part ignored) from the bundle's resources; id is unused. */
  LICE_IBitmap* LoadBitmapFile(int id, const char* name) override;
  /** The path LoadBitmapFile reads for name; false where it would give null unread. */
  bool BitmapFilePath(const char* name, WDL_String* path) override;
  /** The PNG file at path, as LoadBitmapFile decodes it. [any thread] */
  LICE_IBitmap* DecodeBitmapFile(const char* path) const override;

  /**
   * Reads the PNG resource named by name's last path component from the bundle with that
   * identifier; null unless the name ends in ".png" (any case) and the file exists and decodes.
   * The caller owns the bitmap. [main thread]
   */
  static LICE_IBitmap* LoadBundlePng(const char* bundleId, const char* name);
  /** The file LoadBundlePng reads for name; false where it gives null unread. [main thread] */
  static bool BundlePngPath(const char* bundleId, const char* name, WDL_String* path);

  /**
   * Replaces how `AttachCocoaView` makes its view (a test's recording view); null puts back the
   * Cocoa front-end's own view, which is what the editor makes until then.
   */
  static void SetCocoaViewFactory(CocoaViewFactory factory);

  /** The resize cursor's picture: 16 by 16, one byte per pixel, white level then alpha nibble. */
  static const unsigned char kResizeCursorImage[256];

  /** The attached Carbon front-end, owned, or null. */
  IGraphicsCarbon* mCarbon = nullptr;
  /** The attached Cocoa view, or null. At most one of the two is set. */
  IGraphicsCocoaView* mCocoaView = nullptr;
  /** The plug-in bundle's identifier; empty until the plug-in sets it. */
  WDL_String mPluginBundleIdText;
  /** Made by the first present, released by the destructor. */
  CGColorSpaceRef mScreenColorSpace = nullptr;
  /** The pixel-doubled frame for high-density screens; grows, never shrinks. */
  WDL_HeapBuf mRetinaBuffer{4096};
  /** The host's Carbon window wrapped while a child window is attached. */
  NSWindow* mHostWindow = nullptr;

 private:
  bool HasCocoaViewOnly() const { return mCocoaView && !mCarbon; }
  CGColorSpaceRef ScreenColorSpace();
};

/** An autoreleased NSString of UTF-8 text; nil for null or bad UTF-8. */
NSString* MakeNSString(const char* text);
/** The user's Application Support folder, without a trailing "/". */
void GetUserAppSupportPath(WDL_String* out);
/** Creates the folder (rwxr-xr-x, the process's umask applied) when it does not exist. */
void EnsureFolderExists(WDL_String* path);
/**
 * An editor rectangle in the Cocoa view's coordinates, which grow upwards: one pixel larger than
 * the rectangle on each axis, as the view expects.
 */
NSRect FlippedViewRect(const IRECT& rect, int editorHeight);
/**
 * The VirtualKey of a Mac key, by key code first and then by its character (one ASCII code); -1
 * for a key the editor does not take. Both front-ends map keys alike.
 */
int MacVirtualKey(unsigned keyCode, int character);

/** The borderless child window that carries the editor's view; it can become key. */
class CustomCocoaWindow_vMalvoren_rtas : public NSWindow {
 public:
  using NSWindow::NSWindow;
  BOOL canBecomeKeyWindow() override { return YES; }
};
