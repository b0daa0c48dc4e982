#include "IGraphicsCarbon.h"

#include <cstring>

#include "CoreFoundation.h"
#include "IControl.h"
#include "IGraphicsMac.h"
#include "IMouseMod.h"
#include "IParam.h"
#include "IPopupMenu.h"
#include "IRECT.h"
#include "IText.h"

namespace {

// Embedding is among the features because the text entry field is added as a child of this pane.
constexpr UInt32 kPaneFeatures =
    kControlSupportsEmbedding | kControlSupportsFocus | kControlHandlesTracking;  // 0x26
// Opaque tells the system that nothing behind the pane shows through, so a draw has to cover it;
// HandleEvent asks for the whole editor each time.
constexpr UInt32 kCompositedPaneFeatures =
    kPaneFeatures | kHIViewFeatureIsOpaque | kHIViewFeatureDoesNotUseSpecialParts;  // 0x12000026

constexpr EventTypeSpec kPaneEvents[] = {{kEventClassControl, kEventControlDraw},
                                         {kEventClassControl, kEventControlDispose}};
// An event kind added here also needs a case in HandleEvent or HandleMouseEvent, which otherwise
// decline it.
constexpr EventTypeSpec kWindowEvents[] = {
    {kEventClassMouse, kEventMouseDown},         {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},        {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},   {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassWindow, kEventWindowDeactivated}};
// Repeats are watched as well, so a held key meets the same character and length checks as its
// first press.
constexpr EventTypeSpec kFieldEvents[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                          {kEventClassKeyboard, kEventRawKeyRepeat}};

constexpr UInt16 kPrimaryButton = 1;
constexpr UInt16 kSecondaryButton = 2;
/** The Return and Enter characters, and the keys the field always handles itself. */
constexpr char kReturn = 13;
constexpr char kEnter = 3;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
// Arrows are recognised by key code, not by character; 123 to 126 covers all four.
constexpr UInt32 kFirstArrowKeyCode = 123;
constexpr UInt32 kLastArrowKeyCode = 126;
/** The field's text is read into this many bytes, NUL included. */
constexpr int kEnteredTextBufferSize = 512;
/** The help tag's hot spot lies this far below the mouse. */
constexpr int kTooltipDropPixels = 23;

// Reads one event parameter, or gives fallback when the event lacks it or cannot convert it. T
// must be the C type that belongs to type, since its size is the room offered for the value.
template <typename T>
T EventValue(EventRef event, EventParamName name, EventParamType type, T fallback) {
  T value = fallback;
  if (GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value) != noErr)
    return fallback;
  return value;
}

char EventCharacter(EventRef event) {
  return EventValue<char>(event, kEventParamKeyMacCharCodes, typeChar, 0);
}

UInt32 EventKeyCode(EventRef event) {
  return EventValue<UInt32>(event, kEventParamKeyCode, typeUInt32, 0);
}

/** Whether a field for a parameter of that kind (-1 for none) takes the character. */
bool AcceptsCharacter(int kind, char character) {
  const bool digitOrSign =
      (character >= '0' && character <= '9') || character == '+' || character == '-';
  // Each character is judged alone, not by its place in the text, so both "-5" and "5-" can be
  // typed. Only a double also takes the decimal point.
  switch (kind) {
    case kParamKindDouble:
      return digitOrSign || character == '.';
    case kParamKindBool:
    case kParamKindInt:
    case kParamKindEnum:
      return digitOrSign;
    // Reached with -1 too, so a field without a parameter takes free text.
    default:
      return true;
  }
}

// The caller owns the returned string and must release it. Null text gives an empty string.
CFStringRef Utf8String(const char* text) {
  return CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
}

void SetFieldText(ControlRef field, const char* text) {
  CFStringRef string = Utf8String(text);
  // The data passed is the string reference itself, so its size is that of a pointer, not the
  // length of the text.
  SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof string, &string);
  CFRelease(string);
}

/** The field's text as UTF-8 into buffer; false when it cannot be read or does not fit. */
bool GetFieldText(ControlRef field, char* buffer, int size) {
  CFStringRef string = nullptr;
  if (GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof string,
                     &string, nullptr) != noErr ||
      !string)
    return false;
  // This fails when the text and its NUL exceed size: 511 bytes fit a buffer of 512, 512 bytes do
  // not. The string read from the control belongs to this function, so it is released either way.
  const bool read = CFStringGetCString(string, buffer, size, kCFStringEncodingUTF8);
  CFRelease(string);
  return read;
}

/** Takes the menu and its submenus out of the menu list again. */
void RemoveFromMenuList(MenuRef menu) {
  // Menu items count from 1. Submenus go first, while their parent can still name them; this
  // undoes the InsertMenu that BuildMenu does at each level.
  for (UInt16 item = 1; item <= CountMenuItems(menu); ++item) {
    MenuRef submenu = nullptr;
    if (GetMenuItemHierarchicalMenu(menu, item, &submenu) == noErr && submenu)
      RemoveFromMenuList(submenu);
  }
  // This only takes the menu off the list by its id; the reference to it is released separately,
  // by RunPopupMenu for the top menu.
  DeleteMenu(GetMenuID(menu));
}

}  // namespace

IGraphicsCarbon::IGraphicsCarbon(IGraphicsMac* graphics, WindowRef window, ControlRef parent,
                                 short x, short y)
    : mOwnerGraphics(graphics), mWindow(window), mLeftOffset(x), mTopOffset(y) {
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  mComposited = (attributes & kWindowCompositingAttribute) != 0;

  const Rect bounds{0, 0, static_cast<short>(graphics->mEditorHeight),
                    static_cast<short>(graphics->mEditorWidth)};
  CreateUserPaneControl(window, &bounds, mComposited ? kCompositedPaneFeatures : kPaneFeatures,
                        &mView);
  InstallEventHandler(GetControlEventTarget(mView), NewEventHandlerUPP(HandleEvent),
                      sizeof kPaneEvents / sizeof kPaneEvents[0], kPaneEvents, this,
                      &mPaneEventHandler);
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(HandleEvent),
                      sizeof kWindowEvents / sizeof kWindowEvents[0], kWindowEvents, this,
                      &mWindowEventHandler);
  // Seconds, in floating point: the frame rate is a whole number of ticks per second.
  InstallEventLoopTimer(GetMainEventLoop(), 0.0,
                        kEventDurationSecond / static_cast<double>(graphics->mFrameRate),
                        NewEventLoopTimerUPP(TimerTick), this, &mTimer);

  OSStatus embedded = paramErr;
  if (mComposited) {
    HIViewRef container = parent;
    if (!container) HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &container);
    embedded = HIViewAddSubview(container, mView);
  } else {
    ControlRef container = parent;
    if (!container && GetRootControl(window, &container) != noErr)
      CreateRootControl(window, &container);
    embedded = EmbedControl(mView, container);
  }
  if (embedded == noErr)
    SizeControl(mView, static_cast<SInt16>(graphics->mEditorWidth),
                static_cast<SInt16>(graphics->mEditorHeight));
}

IGraphicsCarbon::~IGraphicsCarbon() {
  // After the pane's dispose event there is nothing left to remove: see PaneDisposed.
  DropFieldTooltipAndTimers(true);
  if (mPaneEventHandler) RemoveEventHandler(mPaneEventHandler);
  // The pane goes with the front-end: a window handed over again would otherwise collect one
  // dead pane per opening.
  if (mView) HIViewRemoveFromSuperview(mView);
  mView = nullptr;
}

void IGraphicsCarbon::DropFieldTooltipAndTimers(bool paneStays) {
  // An open field closes without applying its text; inside a pane that stays it is taken out.
  if (mEntryField) {
    RemoveEventHandler(mFieldEventHandler);
    if (paneStays) HIViewRemoveFromSuperview(mEntryField);
    mFieldEventHandler = nullptr;
    mEntryField = nullptr;
    mEdControl = nullptr;
    mEdParam = nullptr;
  }
  mTooltipCountdown = 0;
  if (mTooltipShown) HideTooltip();
  if (mTimer) RemoveEventLoopTimer(mTimer);
  if (mWindowEventHandler) RemoveEventHandler(mWindowEventHandler);
  mTimer = nullptr;
  mWindowEventHandler = nullptr;
}

void IGraphicsCarbon::PaneDisposed() {
  // The pane is being disposed of (its window is going), and an open field inside it with it.
  // What was installed on the window and the event loop is removed while they still exist; the
  // pane's own handlers go with the pane. From here on nothing is drawn, ticked or removed.
  DropFieldTooltipAndTimers(false);
  mPaneEventHandler = nullptr;
  mView = nullptr;
  mWindow = nullptr;
}

// ---- Events ----

OSStatus IGraphicsCarbon::HandleEvent(EventHandlerCallRef callRef, EventRef event, void* carbon) {
  IGraphicsCarbon* self = static_cast<IGraphicsCarbon*>(carbon);
  IGraphicsMac* graphics = self->mOwnerGraphics;
  switch (GetEventClass(event)) {
    case kEventClassControl: {
      if (GetEventKind(event) == kEventControlDispose) {
        self->PaneDisposed();
        return eventNotHandledErr;  // the disposal goes on
      }
      if (GetEventKind(event) != kEventControlDraw) return eventNotHandledErr;
      if (!self->mComposited) return noErr;
      CGContextRef context =
          EventValue<CGContextRef>(event, kEventParamCGContextRef, typeCGContextRef, nullptr);
      if (!context) return noErr;
      self->mCGContext = context;
      // The pane's context grows upwards; the editor's pixels go downwards.
      CGContextTranslateCTM(context, 0, static_cast<CGFloat>(graphics->mEditorHeight));
      CGContextScaleCTM(context, 1, -1);
      IRECT whole(0, 0, graphics->mEditorWidth, graphics->mEditorHeight);
      graphics->RedrawArea(&whole);
      // The context belongs to this draw event only.
      self->mCGContext = nullptr;
      return noErr;
    }
    case kEventClassKeyboard: {
      if (GetEventKind(event) != kEventRawKeyDown || self->mEntryField) return eventNotHandledErr;
      const int key = MacVirtualKey(EventKeyCode(event), EventCharacter(event));
      if (key < 0) return eventNotHandledErr;
      return graphics->DispatchKeyDown(self->mPrevX, self->mPrevY, key) ? noErr
                                                                        : eventNotHandledErr;
    }
    case kEventClassWindow:
      if (GetEventKind(event) == kEventWindowDeactivated && self->mEntryField)
        self->EndTextEntry(false);
      return eventNotHandledErr;
    case kEventClassMouse:
      return self->HandleMouseEvent(callRef, event);
    default:
      return eventNotHandledErr;
  }
}

// Works out position and modifiers once for all mouse events, then branches by kind.
OSStatus IGraphicsCarbon::HandleMouseEvent(EventHandlerCallRef callRef, EventRef event) {
  IGraphicsMac* graphics = mOwnerGraphics;
  // Position: from the window's structure (title bar included) to editor pixels.
  const HIPoint location =
      EventValue<HIPoint>(event, kEventParamWindowMouseLocation, typeHIPoint, HIPoint{});
  Rect titleBar;
  // titleBar holds nothing usable when the query fails, so the height then counts as 0.
  const short titleBarHeight = GetWindowBounds(mWindow, kWindowTitleBarRgn, &titleBar) == noErr
                                   ? static_cast<short>(titleBar.bottom - titleBar.top)
                                   : 0;
  const int x = static_cast<int>(location.x - static_cast<CGFloat>(mLeftOffset));
  // With a pointer at 150 in the window, a title bar of 22 and a top offset of 0, the editor's y
  // is 128.
  const int y = static_cast<int>(location.y - static_cast<CGFloat>(mTopOffset) -
                                 static_cast<CGFloat>(titleBarHeight));
  const UInt32 modifiers = EventValue<UInt32>(event, kEventParamKeyModifiers, typeUInt32, 0);
  const UInt16 button = EventValue<UInt16>(event, kEventParamMouseButton, typeMouseButton, 0);
  IMouseMod mod;
  mod.left = true;
  // Command with the primary button stands for the secondary button.
  mod.right = button == kSecondaryButton || (button == kPrimaryButton && (modifiers & cmdKey));
  mod.shift = (modifiers & shiftKey) != 0;
  mod.control = (modifiers & controlKey) != 0;
  mod.alt = (modifiers & optionKey) != 0;

  switch (GetEventKind(event)) {
    case kEventMouseDown:
      return HandleMouseDown(callRef, event, x, y, &mod);
    case kEventMouseUp:
      graphics->DispatchMouseUp(x, y, &mod);
      return noErr;
    case kEventMouseMoved:
      // Kept for key events, which HandleEvent dispatches at this position. Drags do not update
      // it.
      mPrevX = x;
      mPrevY = y;
      graphics->DispatchMouseOver(x, y, &mod);
      UpdateTooltip();
      return noErr;
    case kEventMouseDragged:
      // Drags are swallowed while a field is open, so moving with the button held does not reach
      // the controls behind it.
      if (!mEntryField) graphics->DispatchMouseDrag(x, y, &mod);
      return noErr;
    case kEventMouseWheelMoved: {
      // The fallback is the horizontal axis, so an event that does not name its axis is declined
      // like a sideways scroll.
      const UInt16 axis = EventValue<UInt16>(event, kEventParamMouseWheelAxis, typeMouseWheelAxis,
                                             kEventMouseWheelAxisX);
      if (axis != kEventMouseWheelAxisY) return eventNotHandledErr;
      const SInt32 delta = EventValue<SInt32>(event, kEventParamMouseWheelDelta, typeSInt32, 0);
      // The field closes without applying its text before the wheel is dispatched, so no older
      // entry can overwrite the value the wheel sets.
      if (mEntryField) EndTextEntry(false);
      graphics->DispatchMouseWheel(x, y, &mod, delta);
      return noErr;
    }
    default:
      return eventNotHandledErr;
  }
}

OSStatus IGraphicsCarbon::HandleMouseDown(EventHandlerCallRef callRef, EventRef event, int x, int y,
                                          IMouseMod* mod) {
  // Clearing the countdown also cancels a tag still waiting to appear. mTooltipControl stays, so
  // the tag does not return until the mouse has moved over something else.
  mTooltipCountdown = 0;
  if (mTooltipShown) HideTooltip();
  if (mEntryField) {
    HIViewRef target = nullptr;
    HIViewGetViewForMouseEvent(mView, event, &target);
    // A click inside the field is left to the field, for example to place the caret.
    if (target == mEntryField) return eventNotHandledErr;
    // A click elsewhere commits the typed value and then goes on.
    EndTextEntry(true);
  }
  // The automation shortcut belongs to the host, which then asks for the parameter probed here.
  if (mod->right && mod->control && mOwnerGraphics->ProbeAutomationParam(x, y) >= 0)
    return CallNextEventHandler(callRef, event);
  // The host and the system see every click first.
  CallNextEventHandler(callRef, event);
  // The next handlers have already run by now, so the noErr below also keeps the event from
  // passing through them twice. An event without a click count is taken as a single click.
  if (EventValue<UInt32>(event, kEventParamClickCount, typeUInt32, 0) >= 2) {
    mOwnerGraphics->DispatchDoubleClick(x, y, mod);
  } else {
    mOwnerGraphics->DispatchMouseDown(x, y, mod);
  }
  return noErr;
}

// ---- Tooltips ----

void IGraphicsCarbon::UpdateTooltip() {
  IGraphicsMac* graphics = mOwnerGraphics;
  // Moves within the same control stop here; otherwise each would restart the countdown and the
  // tag would not appear until the mouse rested.
  if (!graphics->mShowTooltips || graphics->mHoverControl == mTooltipControl) return;
  mTooltipControl = graphics->mHoverControl;
  mTooltipCountdown = 0;
  if (mTooltipShown) HideTooltip();
  IControl* control = graphics->mControlList.Get(mTooltipControl);
  // A negative index, a missing control or an empty text leaves the countdown at 0, which means no
  // tag is due.
  if (mTooltipControl >= 0 && control && control->mTooltipText.GetLength() > 0) {
    mTooltip = control->mTooltipText.Get();
    // 1.5 seconds of timer ticks.
    mTooltipCountdown = graphics->mFrameRate * 3 / 2;
  }
}

// Leaves mTooltipCountdown alone. Each caller also sets it to 0, because a count still running
// would make Tick show the tag again.
void IGraphicsCarbon::HideTooltip() {
  HMHideTag();
  mTooltipShown = false;
}

void IGraphicsCarbon::ShowTooltip() {
  IGraphicsMac* graphics = mOwnerGraphics;
  // The text is the control's own; take it afresh in case the control has changed it since.
  if (IControl* control = graphics->mControlList.Get(mTooltipControl))
    mTooltip = control->mTooltipText.Get();
  // With the mouse at (100, 50) this is a spot of one pixel at (100, 73), in the pane's
  // coordinates until the next call converts it to screen pixels.
  HIRect hot = CGRectMake(static_cast<CGFloat>(graphics->mLastMouseX),
                          static_cast<CGFloat>(graphics->mLastMouseY + kTooltipDropPixels), 1, 1);
  HIRectConvert(&hot, kHICoordSpaceView, mView, kHICoordSpaceScreenPixel, nullptr);
  HMHelpContentRec help;
  help.version = kMacHelpVersion;
  const short top = static_cast<short>(hot.origin.y);
  const short left = static_cast<short>(hot.origin.x);
  help.absHotRect = Rect{top, left, static_cast<short>(top + static_cast<short>(hot.size.height)),
                         static_cast<short>(left + static_cast<short>(hot.size.width))};
  help.tagSide = kHMInsideTopLeftCorner;
  CFStringRef text = Utf8String(mTooltip);
  help.content[0].contentType = kHMCFStringLocalizedContent;
  help.content[0].tagCFString = text;
  // The second slot is for a longer version of the text; the tag has none.
  help.content[1].contentType = kHMNoContent;
  HMDisplayTag(&help);
  CFRelease(text);
  mTooltipShown = true;
  // The tag stays 10 seconds.
  mTooltipCountdown = graphics->mFrameRate * 10;
}

// ---- Timer ----

void IGraphicsCarbon::TimerTick(EventLoopTimerRef, void* carbon) {
  static_cast<IGraphicsCarbon*>(carbon)->Tick();
}

void IGraphicsCarbon::Tick() {
  IGraphicsMac* graphics = mOwnerGraphics;
  // Runs before the dirty area is collected, so controls the hook marks are redrawn in this same
  // tick.
  graphics->RunPlugTimerHook();
  IRECT dirty;
  if (graphics->CollectDirtyArea(&dirty)) {
    if (mComposited) {
      // CGRectMake takes origin and size, while IRECT stores edges: 10, 20, 110, 70 becomes a 100
      // by 50 rectangle at (10, 20).
      const HIRect area =
          CGRectMake(static_cast<CGFloat>(dirty.left), static_cast<CGFloat>(dirty.top),
                     static_cast<CGFloat>(dirty.right - dirty.left),
                     static_cast<CGFloat>(dirty.bottom - dirty.top));
      HIViewSetNeedsDisplayInRect(mView, &area, true);
    } else {
      UpdateControls(mWindow, nullptr);
    }
  }
  // Zero means idle and is not counted down. A count of 1 drops to 0 and falls through, so the
  // step below happens once per countdown: it shows a waiting tag or hides a visible one.
  if (mTooltipCountdown == 0 || --mTooltipCountdown != 0) return;
  if (mTooltipShown) {
    HideTooltip();
    mTooltipCountdown = 0;
  } else {
    // Sets the countdown again, so the same counter later ends the display.
    ShowTooltip();
  }
}

// ---- Resizing ----

bool IGraphicsCarbon::ResizePane(int width, int height) {
  // Resizes the window's content with its top-left corner fixed, then the pane. Only the pane's
  // result is reported. Window bounds are 16-bit, so sizes must stay within that range.
  if (!mWindow || !mView) return false;
  Rect content;
  GetWindowBounds(mWindow, kWindowContentRgn, &content);
  content.right = static_cast<short>(content.left + width);
  content.bottom = static_cast<short>(content.top + height);
  SetWindowBounds(mWindow, kWindowContentRgn, &content);
  const HIRect frame = CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
  return HIViewSetFrame(mView, &frame) == noErr;
}

// ---- Popup menus ----

MenuRef IGraphicsCarbon::BuildMenu(IPopupMenu* menu) {
  // Builds the menu and, by recursion, its submenus. The caller owns the returned reference and
  // must also call RemoveFromMenuList, because each built menu is entered in the menu list. Null
  // or empty models give null.
  if (!menu) return nullptr;
  // Each level gets its own id, since PopUpMenuSelect names the chosen menu by id alone.
  const MenuID id = UniqueID(kMenuResType);
  if (menu->ItemCount() == 0) return nullptr;
  MenuRef built = nullptr;
  if (CreateNewMenu(id, kMenuAttrCondenseSeparators, &built) != noErr || !built) return nullptr;

  for (int i = 0; i < menu->ItemCount(); ++i) {
    const IPopupMenuItem* item = menu->ItemAt(i);
    // The model counts from 0 and the menu from 1. Separators are added as real items, so the two
    // stay exactly one apart, which RunPopupMenu relies on.
    const MenuItemIndex index = static_cast<MenuItemIndex>(i + 1);
    if (item->flags & IPopupMenuItem::kItemSeparator) {
      CFStringRef empty = Utf8String("");
      AppendMenuItemTextWithCFString(built, empty, kMenuItemAttrSeparator, 0, nullptr);
      CFRelease(empty);
      continue;
    }
    // Separators count in the numbering.
    char prefix[16];
    menu->FormatItemPrefix(i, prefix, sizeof prefix);
    WDL_String title(prefix);
    title.Append(item->text.Get());
    // Without this attribute, characters such as "(" or "/" in a title could be read as menu
    // commands instead of shown.
    MenuItemAttributes attributes = kMenuItemAttrIgnoreMeta;
    if (item->flags & IPopupMenuItem::kItemDisabled) attributes |= kMenuItemAttrDisabled;
    if (item->flags & IPopupMenuItem::kItemTitle) attributes |= kMenuItemAttrSectionHeader;
    CFStringRef text = Utf8String(title.Get());
    // Inserts after item i, which makes the new entry item i + 1; for the first one, 0 means the
    // front.
    InsertMenuItemTextWithCFString(built, text, static_cast<MenuItemIndex>(i), attributes, 0);
    CFRelease(text);
    if (item->flags & IPopupMenuItem::kItemChecked) CheckMenuItem(built, index, true);
    if (item->submenu) {
      // An empty submenu gives null, and the entry then stays a plain item.
      if (MenuRef submenu = BuildMenu(item->submenu)) {
        SetMenuItemHierarchicalMenu(built, index, submenu);
        // The parent item holds its own reference to the submenu, so the one from BuildMenu is
        // dropped here.
        ReleaseMenu(submenu);
      }
    }
  }
  // The model is found again from the chosen menu.
  SetMenuItemRefCon(built, 0, reinterpret_cast<URefCon>(menu));
  // A hierarchical menu in the menu list, so the chosen menu can be found by its id.
  InsertMenu(built, kInsertHierarchicalMenu);
  return built;
}

IPopupMenu* IGraphicsCarbon::RunPopupMenu(IPopupMenu* menu, IRECT* rect) {
  if (!rect) return nullptr;
  Rect content{};
  GetWindowBounds(mWindow, kWindowContentRgn, &content);
  MenuRef built = BuildMenu(menu);
  if (!built) return nullptr;
  // 5 pixels below the rectangle, aligned with its left edge, in global coordinates.
  const short top = static_cast<short>(rect->bottom + content.top + mTopOffset + 5);
  const short left = static_cast<short>(rect->left + content.left + mLeftOffset);
  const SInt32 answer = PopUpMenuSelect(built, top, left, 1);

  IPopupMenu* chosen = nullptr;
  const MenuID chosenMenu = static_cast<MenuID>((static_cast<UInt32>(answer) >> 16) & 0xFFFF);
  if (chosenMenu != 0) {
    URefCon model = 0;
    if (MenuRef found = GetMenuHandle(chosenMenu);
        found && GetMenuItemRefCon(found, 0, &model) == noErr && model) {
      chosen = reinterpret_cast<IPopupMenu*>(model);
      chosen->mChosenIndex = static_cast<int>(answer & 0xFFFF) - 1;
    }
  }
  // The models may go as soon as we return: leave no menu in the list pointing at them.
  RemoveFromMenuList(built);
  ReleaseMenu(built);
  // The menu's own tracking took the real mouse-up: the click that opened it gets one all the
  // same, so its change gesture ends.
  IMouseMod none;
  mOwnerGraphics->DispatchMouseUp(rect->left, rect->top, &none);
  return chosen;
}

// ---- Text entry ----

void IGraphicsCarbon::OpenTextEntry(IControl* control, IText* style, IRECT* rect, const char* text,
                                    IParam* param) {
  if (!control || !rect || mEntryField || !mComposited || !mView) return;
  const Rect bounds{static_cast<short>(rect->top), static_cast<short>(rect->left),
                    static_cast<short>(rect->bottom), static_cast<short>(rect->right)};
  ControlRef field = nullptr;
  if (CreateEditUnicodeTextControl(nullptr, &bounds, nullptr, false, nullptr, &field) != noErr ||
      !field)
    return;
  HIViewAddSubview(mView, field);
  InstallEventHandler(GetControlEventTarget(field), NewEventHandlerUPP(HandleTextFieldEvent),
                      sizeof kFieldEvents / sizeof kFieldEvents[0], kFieldEvents, this,
                      &mFieldEventHandler);
  mEntryField = field;

  if (text && *text) {
    SetFieldText(field, text);
    // Everything selected, so typing replaces the value.
    const ControlEditTextSelectionRec selection{0, static_cast<SInt16>(std::strlen(text))};
    SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection,
                   &selection);
  }

  const IText plain;
  const IText& look = style ? *style : plain;
  ControlFontStyleRec font;
  font.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseJustMask;
  CFStringRef face = Utf8String(look.face);
  font.font = static_cast<SInt16>(ATSFontFamilyFindFromName(face, kATSOptionFlagsDefault));
  CFRelease(face);
  font.size = static_cast<SInt16>(look.size);
  font.just = look.align == IText::kJustifyLeading    ? teFlushDefault
              : look.align == IText::kJustifyTrailing ? teFlushRight
                                                      : teCenter;
  SetControlData(field, kControlEntireControl, kControlFontStyleTag, sizeof font, &font);
  const Boolean singleLine = true;
  SetControlData(field, kControlEntireControl, kControlEditTextSingleLineTag, sizeof singleLine,
                 &singleLine);

  HIViewSetVisible(field, true);
  HIViewAdvanceFocus(mView, 0);
  SetKeyboardFocus(mWindow, field, kControlEditTextPart);
  SetUserFocusWindow(mWindow);
  mEdControl = control;
  mEdParam = param;
}

OSStatus IGraphicsCarbon::HandleTextFieldEvent(EventHandlerCallRef, EventRef event, void* carbon) {
  // Acts as a filter in front of the field: noErr swallows the key, eventNotHandledErr lets the
  // field process it.
  IGraphicsCarbon* self = static_cast<IGraphicsCarbon*>(carbon);
  const char character = EventCharacter(event);
  const UInt32 keyCode = EventKeyCode(event);
  if (character == kReturn || character == kEnter) {
    // This removes the field and its handler, so nothing of the field may be used after it.
    self->EndTextEntry(true);
    return noErr;
  }
  // Let through before the checks below, so that a full field can still be edited and shortened.
  if ((keyCode >= kFirstArrowKeyCode && keyCode <= kLastArrowKeyCode) || character == kBackspace ||
      character == kDelete)
    return eventNotHandledErr;
  if (!AcceptsCharacter(self->mEdParam ? self->mEdParam->mKind : -1, character)) return noErr;
  // The limit counts the text before the key, even when the key would replace a selection.
  char current[kEnteredTextBufferSize];
  // With a limit of 7 and "1234567" in the field, another digit is swallowed. Text that cannot be
  // read blocks the key as well.
  if (!self->mEdControl || !self->mEntryField ||
      !GetFieldText(self->mEntryField, current, sizeof current) ||
      static_cast<int>(std::strlen(current)) >= self->mEdControl->mEntryMaxChars)
    return noErr;
  return eventNotHandledErr;
}

// Closes the field, applying its text only when commit is true. Without an open field it does
// nothing, so callers need not check first.
void IGraphicsCarbon::EndTextEntry(bool commit) {
  if (!mEntryField) return;
  RemoveEventHandler(mFieldEventHandler);
  mFieldEventHandler = nullptr;
  // Cleared before the value goes to the plug-in, which may reach the editor again.
  ControlRef field = mEntryField;
  IControl* control = mEdControl;
  IParam* param = mEdParam;
  mEntryField = nullptr;
  mEdControl = nullptr;
  mEdParam = nullptr;

  char text[kEnteredTextBufferSize];
  // Text that cannot be read whole is not applied at all.
  if (commit && control && GetFieldText(field, text, sizeof text)) {
    // A parameter's text goes through the editor, which gets both control and parameter; without
    // one the control takes the raw text.
    if (param) {
      mOwnerGraphics->ApplyEnteredText(control, param, text);
    } else {
      control->TakeEnteredText(text);
    }
  }
  HIViewSetVisible(field, false);
  HIViewRemoveFromSuperview(field);
  if (mComposited) {
    // The field covered part of the pane, so the pane is drawn again.
    HIViewSetNeedsDisplay(mView, true);
  } else if (control) {
    control->MarkDirty(false);
    control->mRepaintPending.store(true, std::memory_order_relaxed);
  }
  SetThemeCursor(kThemeArrowCursor);
  // Undoes the SetUserFocusWindow of OpenTextEntry and lets the system choose the window that gets
  // the keys.
  SetUserFocusWindow(kUserFocusAuto);
}
