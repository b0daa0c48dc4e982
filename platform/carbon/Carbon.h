#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CoreFoundation.h"
#include "CoreGraphics.h"
#include "MacTypes.h"

// Stand-in for the Carbon (HIToolbox) calls of the Mac editor's Carbon front-end: windows with a
// title bar, the view tree with user panes and one-line text fields, events and handler chains
// with CallNextEventHandler, event-loop timers that tests fire by hand, menus with a scripted
// PopUpMenuSelect, help tags, the theme cursor, Gestalt and the colour picker.
//
// Everything it makes (windows, views, menus, handlers, timers) belongs to the stand-in and lives
// until DisposeWindow or carbon::Reset, so objects a caller has dropped stay readable to tests.
// The objects' structs are public: tests read them directly. Main thread only, like Carbon.

// ---- Geometry ----

/** QuickDraw rectangle, in the order Carbon keeps it. */
struct Rect {
  short top = 0;
  short left = 0;
  short bottom = 0;
  short right = 0;
};
struct Point {
  short v = 0;
  short h = 0;
};
using HIPoint = CGPoint;
using HISize = CGSize;
using HIRect = CGRect;
struct RGBColor {
  unsigned short red = 0;
  unsigned short green = 0;
  unsigned short blue = 0;
};

// ---- Object references ----

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using HIViewRef = ControlRef;
struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueEventHandlerRef;
using EventHandlerRef = OpaqueEventHandlerRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
struct OpaqueEventLoopRef;
using EventLoopRef = OpaqueEventLoopRef*;
struct OpaqueEventLoopTimerRef;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
struct OpaqueGrafPtr;
using CGrafPtr = OpaqueGrafPtr*;
struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;

// ---- Events ----

constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus errNoRootControl = -30590;
constexpr OSStatus errControlIsNotEmbedder = -30594;

using EventParamName = OSType;
using EventParamType = OSType;
using EventTime = double;
using EventTimerInterval = double;
using EventAttributes = UInt32;
using EventModifiers = UInt16;
using EventMouseButton = UInt16;
using EventMouseWheelAxis = UInt16;

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef, EventRef, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

constexpr EventTimerInterval kEventDurationSecond = 1.0;

constexpr UInt32 kEventClassMouse = FourCharCode("mous");
constexpr UInt32 kEventClassKeyboard = FourCharCode("keyb");
constexpr UInt32 kEventClassWindow = FourCharCode("wind");
constexpr UInt32 kEventClassControl = FourCharCode("cntl");

constexpr UInt32 kEventMouseDown = 1;
constexpr UInt32 kEventMouseUp = 2;
constexpr UInt32 kEventMouseMoved = 5;
constexpr UInt32 kEventMouseDragged = 6;
constexpr UInt32 kEventMouseWheelMoved = 10;
constexpr UInt32 kEventRawKeyDown = 1;
constexpr UInt32 kEventRawKeyRepeat = 2;
constexpr UInt32 kEventWindowDeactivated = 6;
constexpr UInt32 kEventControlDraw = 4;
/** Sent to a view (its direct object) as it is disposed of, with its window or on its own. */
constexpr UInt32 kEventControlDispose = 2;

constexpr EventParamName kEventParamDirectObject = FourCharCode("----");
constexpr EventParamName kEventParamCGContextRef = FourCharCode("cntx");
constexpr EventParamName kEventParamWindowMouseLocation = FourCharCode("wmou");
constexpr EventParamName kEventParamKeyModifiers = FourCharCode("kmod");
constexpr EventParamName kEventParamMouseButton = FourCharCode("mbtn");
constexpr EventParamName kEventParamClickCount = FourCharCode("ccnt");
constexpr EventParamName kEventParamMouseWheelAxis = FourCharCode("mwax");
constexpr EventParamName kEventParamMouseWheelDelta = FourCharCode("mwdl");
constexpr EventParamName kEventParamKeyCode = FourCharCode("kcod");
constexpr EventParamName kEventParamKeyMacCharCodes = FourCharCode("kchr");

constexpr EventParamType typeCGContextRef = FourCharCode("cntx");
constexpr EventParamType typeHIPoint = FourCharCode("hipt");
constexpr EventParamType typeUInt32 = FourCharCode("magn");
constexpr EventParamType typeSInt32 = FourCharCode("long");
constexpr EventParamType typeMouseButton = FourCharCode("mbtn");
constexpr EventParamType typeMouseWheelAxis = FourCharCode("mwax");
constexpr EventParamType typeChar = FourCharCode("TEXT");
constexpr EventParamType typeControlRef = FourCharCode("ctrl");

constexpr EventMouseWheelAxis kEventMouseWheelAxisX = 0;
constexpr EventMouseWheelAxis kEventMouseWheelAxisY = 1;

constexpr UInt32 cmdKey = 0x100;
constexpr UInt32 shiftKey = 0x200;
constexpr UInt32 optionKey = 0x800;
constexpr UInt32 controlKey = 0x1000;

OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 eventClass, UInt32 eventKind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data);
/** Copies the parameter into data when it fits bufferSize; eventParameterNotFoundErr when absent.
 */
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, UInt32 bufferSize, UInt32* actualSize,
                           void* data);

/**
 * Adds a handler at the front of the target's chain: it runs before every handler installed
 * earlier, which it reaches with CallNextEventHandler.
 */
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* types, void* userData,
                             EventHandlerRef* outHandler);
/** May be called from inside the handler being removed. */
OSStatus RemoveEventHandler(EventHandlerRef handler);
/** The rest of the chain after the calling handler, then the target's standard handling. */
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

EventLoopRef GetMainEventLoop();
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP callback,
                               void* userData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);

// ---- Windows ----

using WindowAttributes = UInt32;
using WindowRegionCode = UInt16;
constexpr WindowAttributes kWindowCompositingAttribute = 1u << 19;
constexpr WindowRegionCode kWindowTitleBarRgn = 0;
constexpr WindowRegionCode kWindowStructureRgn = 32;
constexpr WindowRegionCode kWindowContentRgn = 33;
/** SetUserFocusWindow: let the system choose. */
inline WindowRef const kUserFocusAuto = reinterpret_cast<WindowRef>(-1);

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
/** Only the content region can be set; the title bar follows it. */
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
EventTargetRef GetWindowEventTarget(WindowRef window);
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
OSStatus SetUserFocusWindow(WindowRef window);
OSStatus UpdateControls(WindowRef window, RgnHandle region);
/** Frees the window with its views (each sent its dispose event first), their handlers and its
 * port. */
void DisposeWindow(WindowRef window);

// ---- Views and controls ----

struct HIViewID {
  OSType signature;
  SInt32 id;
};
extern const HIViewID kHIViewWindowContentID;

using ControlPartCode = SInt16;
using ControlFocusPart = SInt16;
constexpr ControlPartCode kControlEntireControl = 0;
constexpr ControlFocusPart kControlEditTextPart = 5;

constexpr UInt32 kControlSupportsEmbedding = 1u << 1;
constexpr UInt32 kControlSupportsFocus = 1u << 2;
constexpr UInt32 kControlWantsActivate = 1u << 4;
constexpr UInt32 kControlHandlesTracking = 1u << 5;
constexpr UInt32 kHIViewFeatureDoesNotUseSpecialParts = 1u << 25;
constexpr UInt32 kHIViewFeatureIsOpaque = 1u << 28;

constexpr ResType kControlEditTextCFStringTag = FourCharCode("cfst");
constexpr ResType kControlEditTextSelectionTag = FourCharCode("sele");
constexpr ResType kControlFontStyleTag = FourCharCode("font");
constexpr ResType kControlEditTextSingleLineTag = FourCharCode("sglc");

struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
};

constexpr SInt16 kControlUseFontMask = 0x0001;
constexpr SInt16 kControlUseSizeMask = 0x0004;
constexpr SInt16 kControlUseJustMask = 0x0040;
constexpr SInt16 teFlushDefault = 0;
constexpr SInt16 teCenter = 1;
constexpr SInt16 teFlushRight = -1;

struct ControlFontStyleRec {
  SInt16 flags = 0;
  SInt16 font = 0;
  SInt16 size = 0;
  SInt16 style = 0;
  SInt16 mode = 0;
  SInt16 just = 0;
  RGBColor foreColor;
  RGBColor backColor;
};

using HICoordinateSpace = UInt32;
constexpr HICoordinateSpace kHICoordSpace72DPIGlobal = 1;
constexpr HICoordinateSpace kHICoordSpaceScreenPixel = 2;
constexpr HICoordinateSpace kHICoordSpaceWindow = 3;
constexpr HICoordinateSpace kHICoordSpaceView = 4;

/** A user pane in the window (not yet embedded anywhere). */
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features,
                               ControlRef* outControl);
/** A one-line Unicode text field, made outside any window unless one is given. */
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                      Boolean isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl);
EventTargetRef GetControlEventTarget(ControlRef control);
HIViewRef HIViewGetRoot(WindowRef window);
OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView);
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
OSErr EmbedControl(ControlRef control, ControlRef container);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
OSStatus HIViewGetFrame(HIViewRef view, HIRect* frame);
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needsDisplay);
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
/** The deepest visible view at the event's window mouse location inside startView, or startView.
 */
OSStatus HIViewGetViewForMouseEvent(HIViewRef startView, EventRef event, HIViewRef* outView);
OSStatus HIViewAdvanceFocus(HIViewRef rootForFocus, EventModifiers modifiers);
/** Converts between a view's coordinates and screen pixels (the only spaces the stand-in knows).
 */
OSStatus HIRectConvert(HIRect* rect, HICoordinateSpace sourceSpace, void* sourceObject,
                       HICoordinateSpace destinationSpace, void* destinationObject);
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
/** The text tag copies the string in and hands out a new one (the caller releases it). */
OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size,
                     const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize,
                     void* buffer, Size* actualSize);

// ---- Cursor, fonts, help tags, system version, colour picker ----

using ThemeCursor = UInt32;
constexpr ThemeCursor kThemeArrowCursor = 0;
OSStatus SetThemeCursor(ThemeCursor cursor);

using ATSFontFamilyRef = UInt32;
using ATSOptionFlags = UInt32;
constexpr ATSOptionFlags kATSOptionFlagsDefault = 0;
/** A stable number per face name (from 1000), 0 for a null or empty name. */
ATSFontFamilyRef ATSFontFamilyFindFromName(CFStringRef name, ATSOptionFlags options);

using HMContentType = OSType;
constexpr HMContentType kHMNoContent = FourCharCode("none");
constexpr HMContentType kHMCFStringContent = FourCharCode("cfst");
constexpr HMContentType kHMCFStringLocalizedContent = FourCharCode("cfsl");
using HMTagDisplaySide = SInt16;
constexpr HMTagDisplaySide kHMInsideTopLeftCorner = 19;
constexpr SInt32 kMacHelpVersion = 3;
struct HMHelpContent {
  HMContentType contentType = kHMNoContent;
  CFStringRef tagCFString = nullptr;
};
struct HMHelpContentRec {
  SInt32 version = 0;
  Rect absHotRect;
  HMTagDisplaySide tagSide = 0;
  HMHelpContent content[2];
};
OSStatus HMDisplayTag(const HMHelpContentRec* content);
OSStatus HMHideTag();

constexpr OSType gestaltSystemVersion = FourCharCode("sysv");
OSErr Gestalt(OSType selector, SInt32* response);

/** The modal colour picker: true when the user confirmed, with outColor set. */
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// ---- Menus ----

using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuCommand = UInt32;
constexpr MenuAttributes kMenuAttrCondenseSeparators = 0x20;
constexpr MenuItemAttributes kMenuItemAttrDisabled = 0x1;
constexpr MenuItemAttributes kMenuItemAttrSeparator = 0x40;
constexpr MenuItemAttributes kMenuItemAttrSectionHeader = 0x80;
constexpr MenuItemAttributes kMenuItemAttrIgnoreMeta = 0x100;
constexpr MenuID kInsertHierarchicalMenu = -1;
constexpr ResType kMenuResType = FourCharCode("MENU");

/** An id no menu in the menu list has. */
SInt16 UniqueID(ResType type);
OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu);
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                        MenuItemAttributes attributes, MenuCommand command,
                                        MenuItemIndex* outIndex);
/** Inserts after item afterItem (0: at the top). */
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command);
UInt16 CountMenuItems(MenuRef menu);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
/** The menu keeps a reference to submenu. */
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);
/** Item 0 is the menu itself. */
OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon);
/** Into the process's menu list, which keeps a reference; beforeID -1 as a hierarchical menu. */
void InsertMenu(MenuRef menu, MenuID beforeID);
/** Out of the menu list (dropping its reference). */
void DeleteMenu(MenuID id);
/** The menu with that id in the menu list, or null. */
MenuRef GetMenuHandle(MenuID id);
MenuID GetMenuID(MenuRef menu);
void RetainMenu(MenuRef menu);
void ReleaseMenu(MenuRef menu);
/**
 * Shows the menu at (left, top) in global coordinates with item popUpItem under the point; the
 * answer is (menu id << 16) | item of the chosen item (of the menu or a submenu), or 0.
 */
SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// ---- The stand-in's objects ----

struct OpaqueEventHandlerRef {
  EventTargetRef target;
  EventHandlerUPP proc;
  std::vector<EventTypeSpec> types;
  void* userData;
  bool removed = false;
};

struct OpaqueEventTargetRef {
  /** In install order; dispatch runs them last to first. */
  std::vector<EventHandlerRef> handlers;
  /** What the object does itself when no handler took the event (a text field inserts keys). */
  std::function<OSStatus(EventRef)> standardHandler;
};

struct OpaqueEventRef {
  UInt32 eventClass = 0;
  UInt32 eventKind = 0;
  struct Parameter {
    EventParamType type;
    std::vector<uint8_t> bytes;
  };
  std::map<EventParamName, Parameter> parameters;
};

struct OpaqueControlRef {
  enum Kind { kRoot, kContentView, kUserPane, kEditText };
  Kind kind = kUserPane;
  WindowRef window = nullptr;
  ControlRef parent = nullptr;
  std::vector<ControlRef> subviews;
  /** In the parent's coordinates. */
  HIRect frame;
  UInt32 features = 0;
  bool visible = true;
  HIViewID viewId{0, 0};
  OpaqueEventTargetRef target;
  std::vector<HIRect> needsDisplayRects;
  int needsDisplayCalls = 0;
  int sizeCalls = 0;
  // Text fields
  std::string text;
  int selectionStart = 0;
  int selectionEnd = 0;
  bool singleLine = false;
  bool password = false;
  ControlFontStyleRec fontStyle;
  bool hasFontStyle = false;
};

struct OpaqueGrafPtr {
  WindowRef window;
};

struct OpaqueWindowPtr {
  WindowAttributes attributes = 0;
  /** Global coordinates. */
  Rect contentBounds;
  short titleBarHeight = 22;
  ControlRef root = nullptr;
  ControlRef contentView = nullptr;
  OpaqueEventTargetRef target;
  OpaqueGrafPtr port{nullptr};
  ControlRef keyboardFocus = nullptr;
  ControlFocusPart keyboardFocusPart = 0;
  int updateControlsCalls = 0;
  int setBoundsCalls = 0;
};

struct OpaqueEventLoopTimerRef {
  EventTimerInterval fireDelay;
  EventTimerInterval interval;
  EventLoopTimerUPP callback;
  void* userData;
  bool removed = false;
  int fired = 0;
};

struct OpaqueMenuRef : CFObjectBase {
  struct Item {
    std::string text;
    MenuItemAttributes attributes = 0;
    bool checked = false;
    MenuRef submenu = nullptr;
    URefCon refCon = 0;
  };
  MenuID id = 0;
  MenuAttributes attributes = 0;
  URefCon refCon = 0;
  std::vector<Item> items;
  ~OpaqueMenuRef() override;
};

namespace carbon {

/** A window as the host makes it; global coordinates. */
struct WindowSpec {
  bool composited = true;
  Rect content{100, 200, 684, 1208};
  short titleBarHeight = 22;
  /** Windows without compositing get a root control only when asked (CreateRootControl). */
  bool hasRootControl = false;
};
WindowRef NewWindow(const WindowSpec& spec = WindowSpec());

/** What the system answers; change it in place. */
struct Script {
  bool createMenuFails = false;
  bool createTextFieldFails = false;
  bool embedFails = false;
  /** GetControlData of a field's text fails. */
  bool textReadFails = false;
  bool gestaltFails = false;
  SInt32 systemVersion = 0x1068;
  /** PopUpMenuSelect's answer for the menu shown; the default dismisses it. */
  std::function<SInt32(MenuRef)> popUpMenuChooser;
  /** GetColor: the user's answer; the default cancels. */
  std::function<bool(const RGBColor& in, RGBColor* out)> colorChooser;
};
Script& TheScript();

/** The answer PopUpMenuSelect gives when item (from 1) of menu is chosen. */
SInt32 MenuChoice(MenuRef menu, int item);

struct PopUpCall {
  short top;
  short left;
  short popUpItem;
  MenuID menuId;
  /** Menus in the menu list while the menu was shown. */
  int menuListSize;
};
const std::vector<PopUpCall>& PopUpCalls();
int MenuListSize();
int LiveMenus();

struct TagRecord {
  SInt32 version;
  Rect hotRect;
  HMTagDisplaySide side;
  HMContentType firstType;
  HMContentType secondType;
  std::string text;
};
const std::vector<TagRecord>& ShownTags();
int HideTagCalls();
/** A tag is on screen (shown and not hidden since). */
bool TagVisible();

struct ColorRequest {
  Point where;
  std::string prompt;
  RGBColor in;
};
const std::vector<ColorRequest>& ColorRequests();

const std::vector<ThemeCursor>& ThemeCursorCalls();
/** Every SetUserFocusWindow argument, in order. */
const std::vector<WindowRef>& UserFocusCalls();
int AdvanceFocusCalls();
const std::vector<std::string>& FontFamilyLookups();

/** Installed timers not yet removed. */
std::vector<EventLoopTimerRef> LiveTimers();
/** Calls every live timer once, in install order. */
void FireTimers();
/** Handlers installed and not removed, on every target. */
int LiveHandlers();

/** A control-draw event with the context, sent to the view. */
OSStatus DrawView(HIViewRef view, CGContextRef context);
/** A keyboard event goes to the window's keyboard focus first, then, unhandled, to the window. */
OSStatus SendKeyEvent(WindowRef window, EventRef event);

/** Frees every window, view, menu, handler and timer and restores the default script. */
void Reset();

}  // namespace carbon
