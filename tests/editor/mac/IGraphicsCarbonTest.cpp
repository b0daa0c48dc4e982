// The Carbon front-end, driven through the Carbon stand-in's windows, events and timers.

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "IBitmapInfo.h"
#include "IMyPopupMenu.h"
#include "IParam.h"
#include "IPopupMenu.h"
#include "MacEditorFixture.h"
#include "VirtualKey.h"

namespace {

// Height of the title bar of each window made by Open(). Mouse locations are relative to the
// window's structure, which includes the bar, so Mouse() and Wheel() add it to y.
constexpr short kTitleBar = 22;

// The caller owns the event and must release it; the helpers below do so after sending it.
EventRef NewEvent(UInt32 eventClass, UInt32 kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
  return event;
}

// Stores sizeof value bytes as they are, so T must be the exact type that the parameter type
// stands for: typeUInt32 needs a UInt32, and typeMouseButton the UInt16 that Mouse() takes.
template <typename T>
void Put(EventRef event, EventParamName name, EventParamType type, T value) {
  SetEventParameter(event, name, type, sizeof value, &value);
}

/** A host handler installed on the window before the pane: what CallNextEventHandler reaches. */
struct HostHandler {
  static OSStatus Handle(EventHandlerCallRef, EventRef event, void* self) {
    HostHandler* host = static_cast<HostHandler*>(self);
    // Recorded before answering, so kinds holds each event that reached the host, whatever its
    // answer.
    host->kinds.push_back(GetEventKind(event));
    return host->answer;
  }
  std::vector<UInt32> kinds;
  // The default lets the event count as unhandled; a test sets another value to see whether the
  // pane passes it back.
  OSStatus answer = eventNotHandledErr;
};

class CarbonPaneTest : public MacStandInTest {
 protected:
  /** Opens a window and attaches the pane, with the host's handler underneath. */
  void Open(carbon::WindowSpec spec = carbon::WindowSpec(), short x = 0, short y = 0,
            ControlRef parent = nullptr) {
    // Overrides the caller's spec, so that the mapping in Mouse() and Wheel() holds for every
    // window opened here.
    spec.titleBarHeight = kTitleBar;
    window = carbon::NewWindow(spec);
    static const EventTypeSpec mouseDown{kEventClassMouse, kEventMouseDown};
    // Installed before the pane's handlers, because Carbon calls the latest handler first and the
    // host must come after the pane in the chain. It listens to mouse-downs alone, so kinds never
    // shows moves, drags or releases.
    InstallEventHandler(GetWindowEventTarget(window), HostHandler::Handle, 1, &mouseDown, &host,
                        nullptr);
    pane = static_cast<ControlRef>(Editor().AttachCarbonPane(window, parent, x, y));
    offsetX = x;
    offsetY = y;
  }

  IGraphicsCarbon* Carbon() { return Editor().mCarbon; }

  /** A mouse event at editor position (x, y), mapped back to the window's structure. */
  OSStatus Mouse(UInt32 kind, float x, float y, UInt16 button = 1, UInt32 modifiers = 0,
                 UInt32 clicks = 1) {
    EventRef event = NewEvent(kEventClassMouse, kind);
    // With the pane at (7, 9), editor position (10, 20) becomes (17, 51): 20 + 9 + 22 for y.
    Put(event, kEventParamWindowMouseLocation, typeHIPoint,
        HIPoint{x + offsetX, y + offsetY + kTitleBar});
    Put(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    // A button of 0 leaves the parameter out, as moves are sent with no button pressed.
    if (button) Put(event, kEventParamMouseButton, typeMouseButton, button);
    if (kind == kEventMouseDown) Put(event, kEventParamClickCount, typeUInt32, clicks);
    const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return result;
  }

  OSStatus Wheel(float x, float y, EventMouseWheelAxis axis, SInt32 delta) {
    EventRef event = NewEvent(kEventClassMouse, kEventMouseWheelMoved);
    Put(event, kEventParamWindowMouseLocation, typeHIPoint,
        HIPoint{x + offsetX, y + offsetY + kTitleBar});
    Put(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
    Put(event, kEventParamMouseWheelDelta, typeSInt32, delta);
    const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return result;
  }

  /** A raw key down delivered as the system does: to the keyboard focus, then the window. */
  OSStatus Key(UInt32 keyCode, char character) {
    EventRef event = NewEvent(kEventClassKeyboard, kEventRawKeyDown);
    Put(event, kEventParamKeyCode, typeUInt32, keyCode);
    Put(event, kEventParamKeyMacCharCodes, typeChar, character);
    const OSStatus result = carbon::SendKeyEvent(window, event);
    ReleaseEvent(event);
    return result;
  }
  void Type(const char* text) {
    // Key code 0 goes with each character, so only the character decides what happens. Results are
    // dropped: text that the field refuses shows up only in its contents.
    for (const char* c = text; *c; ++c) Key(0, *c);
  }

  OSStatus Deactivate() {
    EventRef event = NewEvent(kEventClassWindow, kEventWindowDeactivated);
    const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return result;
  }

  // Null both when no pane is attached and when no text field is open, so tests can ask after
  // closing either.
  ControlRef Field() { return Carbon() ? Carbon()->mEntryField : nullptr; }

  WindowRef window = nullptr;
  ControlRef pane = nullptr;
  HostHandler host;
  short offsetX = 0;
  short offsetY = 0;
};

// ---- Attaching and closing ----

TEST_F(CarbonPaneTest, ComposedWindowGetsAnOpaquePaneInItsContentViewAndATimerAtTheFrameRate) {
  Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->parent, window->contentView);
  // These are the 0x26 that a pane in a window without compositing has, plus 0x12000000.
  EXPECT_EQ(pane->features, 0x12000026u);
  EXPECT_EQ(pane->frame.origin.x, 0);
  EXPECT_EQ(pane->frame.size.width, 1008);
  EXPECT_EQ(pane->frame.size.height, 584);
  EXPECT_EQ(pane->sizeCalls, 1);
  const std::vector<EventLoopTimerRef> timers = carbon::LiveTimers();
  ASSERT_EQ(timers.size(), 1u);
  // The first tick is due at once and later ones every 0.04 seconds.
  EXPECT_EQ(timers[0]->fireDelay, 0.0);
  EXPECT_DOUBLE_EQ(timers[0]->interval, 1.0 / 25);
  EXPECT_TRUE(Editor().HasOpenView());
  EXPECT_STREQ(Editor().GetWindowingApiName(), "Carbon Composited GUI");
  // The native view stays null with a Carbon pane open; HasOpenView() is what tells that the
  // editor is attached.
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
}

TEST_F(CarbonPaneTest, WindowWithoutCompositingGetsThePaneInARootControlMadeForIt) {
  carbon::WindowSpec spec;
  spec.composited = false;
  Open(spec);
  // Attaching made this root control, as the pane needs something to be embedded in when there is
  // no content view to use.
  ASSERT_NE(window->root, nullptr);
  EXPECT_EQ(pane->parent, window->root);
  EXPECT_EQ(pane->features, 0x26u);
  EXPECT_EQ(pane->sizeCalls, 1);
  EXPECT_STREQ(Editor().GetWindowingApiName(), "Carbon Non-Composited GUI");
}

TEST_F(CarbonPaneTest, PaneGoesIntoTheGivenParentAndIsNotSizedWhenEmbeddingFails) {
  carbon::WindowSpec spec;
  // Made without Open(), because the parent must be created in the window before the pane is
  // attached to it.
  window = carbon::NewWindow(spec);
  ControlRef holder = nullptr;
  // Rect lists top, left, bottom, right, so this is 1100 wide and 600 high, larger than the
  // editor.
  const Rect bounds{0, 0, 600, 1100};
  CreateUserPaneControl(window, &bounds, 0, &holder);
  HIViewAddSubview(window->contentView, holder);
  pane = static_cast<ControlRef>(Editor().AttachCarbonPane(window, holder, 0, 0));
  EXPECT_EQ(pane->parent, holder);

  carbon::WindowSpec plain;
  plain.composited = false;
  carbon::TheScript().embedFails = true;
  WindowRef other = carbon::NewWindow(plain);
  // A failed embedding still returns the pane, left without a parent; its size is then never set.
  ControlRef unsized = static_cast<ControlRef>(Editor().AttachCarbonPane(other, nullptr, 0, 0));
  EXPECT_EQ(unsized->parent, nullptr);
  EXPECT_EQ(unsized->sizeCalls, 0);
}

TEST_F(CarbonPaneTest, CloseViewRemovesHandlersTimerAndPane) {
  const int handlersBefore = carbon::LiveHandlers();
  Open();
  EXPECT_EQ(carbon::LiveHandlers(), handlersBefore + 3);  // host, pane, window
  Editor().CloseView();
  EXPECT_EQ(Carbon(), nullptr);
  EXPECT_EQ(carbon::LiveHandlers(), handlersBefore + 1);  // the host's own
  EXPECT_TRUE(carbon::LiveTimers().empty());
  EXPECT_EQ(pane->parent, nullptr);
  EXPECT_TRUE(window->contentView->subviews.empty());
  EXPECT_FALSE(Editor().HasOpenView());
  EXPECT_STREQ(Editor().GetWindowingApiName(), "Cocoa GUI");
  // Events after closing reach only the host.
  EXPECT_EQ(Mouse(kEventMouseDown, 10, 10), eventNotHandledErr);
}

TEST_F(CarbonPaneTest, AttachingAgainLeavesOnlyTheNewPaneWithAndWithoutCompositing) {
  for (bool composited : {true, false}) {
    carbon::WindowSpec spec;
    spec.composited = composited;
    Open(spec);
    // Read from the first pane while it is still attached; the next attach takes that pane out of
    // its container.
    ControlRef container = pane->parent;
    ASSERT_NE(container, nullptr) << composited;
    ControlRef second = static_cast<ControlRef>(Editor().AttachCarbonPane(window, nullptr, 0, 0));
    ControlRef third = static_cast<ControlRef>(Editor().AttachCarbonPane(window, nullptr, 0, 0));
    EXPECT_NE(second, third);
    EXPECT_EQ(container->subviews, std::vector<ControlRef>{third}) << composited;
    // Each new attach also dropped the timer of the pane before it.
    EXPECT_EQ(carbon::LiveTimers().size(), 1u);
    Editor().CloseView();
  }
}

// The host may dispose of its window while the pane is still attached. The pane goes with the
// window; the front-end must not remove, draw or tick it afterwards, whether the next thing that
// comes is a timer tick, a close or the editor's end, and whatever it had open in the pane.
TEST_F(CarbonPaneTest, AWindowDisposedUnderThePaneLeavesTheFrontEndNothingToTouch) {
  enum class Then { kTick, kClose, kEditorEnds };
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  probe->mTooltipText.Set("Tip");
  Editor().mShowTooltips = true;
  Editor().mTrackHover = true;
  for (bool composited : {true, false}) {
    for (Then then : {Then::kTick, Then::kClose, Then::kEditorEnds}) {
      for (bool withField : {false, true}) {
        if (withField && !composited) continue;  // no field without compositing
        SCOPED_TRACE(std::to_string(composited) + " " + std::to_string(static_cast<int>(then)) +
                     " " + std::to_string(withField));
        if (!plug) {
          plug = std::make_unique<MacPlug>();
          probe = plug->AddProbe(IRECT(0, 0, 100, 100));
        }
        const int handlersBefore = carbon::LiveHandlers();
        carbon::WindowSpec spec;
        spec.composited = composited;
        Open(spec);
        Mouse(kEventMouseMoved, 30, 40, 0);  // a tooltip pending on the timer
        if (withField) {
          IRECT rect(10, 10, 60, 30);
          Editor().OpenTextEntry(probe, &probe->mTextStyle, &rect, "1", nullptr);
          ASSERT_NE(Field(), nullptr);
        }
        Editor().MarkAllDirty(false);
        DisposeWindow(window);
        window = nullptr;
        EXPECT_TRUE(carbon::LiveTimers().empty());
        EXPECT_EQ(carbon::LiveHandlers(), handlersBefore);
        switch (then) {
          case Then::kTick:
            carbon::FireTimers();
            Editor().CloseView();
            break;
          case Then::kClose:
            Editor().CloseView();
            break;
          case Then::kEditorEnds:
            plug.reset();
            break;
        }
        if (plug) {
          EXPECT_FALSE(Editor().HasOpenView());
        }
      }
    }
  }
}

// A window that stays keeps losing the pane when the front-end ends, however it ends.
TEST_F(CarbonPaneTest, TheEditorsEndTakesItsPaneOutOfAWindowThatStays) {
  Open();
  plug.reset();
  EXPECT_TRUE(window->contentView->subviews.empty());
  EXPECT_EQ(pane->parent, nullptr);
  EXPECT_TRUE(carbon::LiveTimers().empty());
}

// ---- Mouse ----

TEST_F(CarbonPaneTest, ClickIsDispatchedInEditorPixelsWhateverTheOffsetAndTitleBar) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  Open(carbon::WindowSpec(), 7, 9);
  // Window location (7 + 10, 9 + 22 + 20), relative to the structure.
  EXPECT_EQ(Mouse(kEventMouseDown, 10, 20), noErr);
  ASSERT_EQ(probe->events.size(), 1u);
  EXPECT_EQ(probe->events[0].x, 10);
  EXPECT_EQ(probe->events[0].y, 20);
  // Fractions are truncated.
  Mouse(kEventMouseUp, 10.75f, 20.5f);
  EXPECT_EQ(probe->events[1].kind, "up");
  EXPECT_EQ(probe->events[1].x, 10);
  EXPECT_EQ(probe->events[1].y, 20);
  // The host still saw the click first.
  EXPECT_EQ(host.kinds, std::vector<UInt32>{kEventMouseDown});
}

TEST_F(CarbonPaneTest, ModifiersAndButtonsBecomeTheEditorsMouseFlags) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  Open();
  struct Case {
    UInt16 button;
    UInt32 modifiers;
    IMouseMod expected;  // left, right, shift, control, alt, wheel
  };
  // Left is set in each row, whatever the button. Command turns button 1 into the secondary one
  // but leaves button 3 alone, as the last row shows.
  const Case cases[] = {
      {1, 0, {true, false, false, false, false, false}},
      {2, 0, {true, true, false, false, false, false}},
      {1, cmdKey, {true, true, false, false, false, false}},  // Command: the secondary button
      {2, cmdKey, {true, true, false, false, false, false}},
      {1, shiftKey, {true, false, true, false, false, false}},
      {1, controlKey, {true, false, false, true, false, false}},
      {1, optionKey, {true, false, false, false, true, false}},
      {3, cmdKey | shiftKey, {true, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    probe->events.clear();
    Mouse(kEventMouseDown, 5, 5, c.button, c.modifiers);
    ASSERT_EQ(probe->events.size(), 1u);
    EXPECT_EQ(probe->events[0].mod, c.expected) << c.button << " " << c.modifiers;
  }
}

TEST_F(CarbonPaneTest, AutomationClickOverABoundControlGoesToTheHostInsteadOfTheEditor) {
  ProbeControl* backdrop = plug->AddProbe(IRECT(0, 0, 1008, 584));
  // Added after the backdrop and so on top of it: a click inside the knob finds this control, one
  // outside it the unbound backdrop.
  ProbeControl* knob = plug->AddProbe(IRECT(100, 100, 150, 150), FixturePlug::kGain);
  Open();
  // A value the pane would not return by itself, so seeing it proves that the host's answer is
  // passed back.
  host.answer = 1234;
  // Control with the secondary button, and Control and Command with the primary one.
  EXPECT_EQ(Mouse(kEventMouseDown, 120, 120, 2, controlKey), 1234);
  EXPECT_EQ(Mouse(kEventMouseDown, 120, 120, 1, controlKey | cmdKey), 1234);
  EXPECT_TRUE(knob->events.empty());
  // The parameter under the click is kept until it is asked for, and no edit gesture is begun on
  // it.
  EXPECT_EQ(Editor().TakeAutomationParam(), FixturePlug::kGain);
  EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kBegin, FixturePlug::kGain), 0);

  // Over the backdrop the same click is an ordinary mouse-down, after the host has seen it.
  host.kinds.clear();
  // noErr rather than 1234: the host was called first, but the editor handled the click and its
  // result counts.
  EXPECT_EQ(Mouse(kEventMouseDown, 500, 500, 2, controlKey), noErr);
  EXPECT_EQ(backdrop->Kinds(), std::vector<std::string>{"down"});
  EXPECT_EQ(host.kinds.size(), 1u);
  // Control alone, without the secondary button, is no shortcut either.
  EXPECT_EQ(Mouse(kEventMouseDown, 120, 120, 1, controlKey), noErr);
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"down"});
}

TEST_F(CarbonPaneTest, SecondClickOfADoubleClickIsDispatchedAsADoubleClick) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  Open();
  Mouse(kEventMouseDown, 5, 5, 1, 0, 1);
  Mouse(kEventMouseUp, 5, 5);
  // A click count of 2 makes this a double click; no plain mouse-down is sent with it.
  Mouse(kEventMouseDown, 5, 5, 1, 0, 2);
  EXPECT_EQ(probe->Kinds(), (std::vector<std::string>{"down", "up", "double"}));
}

TEST_F(CarbonPaneTest, DragsReachTheCapturedControlAndTheWheelOnlyOnTheVerticalAxis) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  Open();
  Mouse(kEventMouseDown, 5, 5);
  // (300, 40) lies outside the probe's 100 by 100 pixels; the press at (5, 5) captured the drag
  // for it.
  EXPECT_EQ(Mouse(kEventMouseDragged, 300, 40), noErr);
  Mouse(kEventMouseUp, 300, 40);
  EXPECT_EQ(Wheel(20, 20, kEventMouseWheelAxisY, -3), noErr);
  EXPECT_EQ(Wheel(20, 20, kEventMouseWheelAxisX, 2), eventNotHandledErr);
  EXPECT_EQ(probe->Kinds(), (std::vector<std::string>{"down", "drag", "up", "wheel"}));
  EXPECT_EQ(probe->events[1].x, 300);
  EXPECT_EQ(probe->events[3].value, -3);
  EXPECT_TRUE(probe->events[3].mod.wheel);
}

// ---- Keys ----

TEST_F(CarbonPaneTest, KeysMapToVirtualKeysAtTheLastMovedMousePosition) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 1008, 584));
  ProbeControl* top = plug->AddProbe(IRECT(50, 20, 200, 60));
  Open();
  Mouse(kEventMouseMoved, 100, 40, 0);
  // A drag elsewhere does not move where keys go.
  Mouse(kEventMouseDown, 100, 40);
  Mouse(kEventMouseDragged, 600, 400);
  Mouse(kEventMouseUp, 600, 400);
  top->events.clear();

  // Arrows carry no character and are told by key code. Letters go by character, with both cases
  // giving the same virtual key; 'a' and 'A' come with the same key code 0.
  const std::tuple<UInt32, char, int> mapped[] = {
      {49, ' ', kKeySpace}, {126, 0, kKeyUp},      {125, 0, kKeyDown},    {123, 0, kKeyLeft},
      {124, 0, kKeyRight},  {23, '5', kKeyDigit5}, {29, '0', kKeyDigit0}, {0, 'a', kKeyA},
      {0, 'A', kKeyA},      {6, 'z', kKeyZ},       {6, 'Z', kKeyZ},
  };
  for (const auto& [keyCode, character, key] : mapped) {
    top->events.clear();
    EXPECT_EQ(Key(keyCode, character), noErr);
    ASSERT_EQ(top->events.size(), 1u) << key;
    EXPECT_EQ(top->events[0].value, key);
    EXPECT_EQ(top->events[0].x, 100);
    EXPECT_EQ(top->events[0].y, 40);
  }
  top->events.clear();
  // All four come with key code 0, the same as 'a' above, so the character alone makes them
  // unmapped. 0xE9 is negative where char is signed.
  for (char other : {'%', '-', '\t', static_cast<char>(0xE9)})
    EXPECT_EQ(Key(0, other), eventNotHandledErr);
  EXPECT_TRUE(top->events.empty());
  // A key no control takes is left to the host too.
  top->takesKeys = false;
  // The refused key isn't offered to the control beneath: the probe's list stays empty.
  EXPECT_EQ(Key(0, 'q'), eventNotHandledErr);
  EXPECT_TRUE(probe->events.empty());
}

// ---- Drawing and the timer ----

TEST_F(CarbonPaneTest, DrawEventFlipsTheContextRedrawsEverythingAndPresentsTheBitmap) {
  ProbeControl* probe = plug->AddProbe(IRECT(900, 500, 1000, 580));
  Open();
  CGContextRef context = coregraphics::NewContext();
  EXPECT_EQ(carbon::DrawView(pane, context), noErr);
  const std::vector<coregraphics::Transform>& transforms = coregraphics::Transforms(context);
  // Translating by 584 and then scaling y by -1 maps y to 584 - y, so 0 goes to 584 and 584 to 0.
  // In the other order the shift would be flipped as well.
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0].kind, coregraphics::Transform::kTranslate);
  EXPECT_EQ(transforms[0].b, 584);
  EXPECT_EQ(transforms[1].kind, coregraphics::Transform::kScale);
  EXPECT_EQ(transforms[1].b, -1);
  EXPECT_EQ(probe->paints, 1);
  ASSERT_EQ(coregraphics::DrawnImages(context).size(), 1u);
  // The whole bitmap is presented, although the only control covers 100 by 80 pixels.
  EXPECT_EQ(coregraphics::DrawnImages(context)[0].width, 1008u);
  // The context is the draw event's only: presenting outside one draws nothing.
  EXPECT_EQ(Carbon()->mCGContext, nullptr);
  IRECT all(0, 0, 1008, 584);
  EXPECT_FALSE(Editor().PresentToScreen(&all));
  coregraphics::DeleteContext(context);
}

TEST_F(CarbonPaneTest, WindowWithoutCompositingIsNotDrawnAndAsksTheWindowToUpdate) {
  ProbeControl* probe = plug->AddProbe(IRECT(10, 10, 20, 20));
  carbon::WindowSpec spec;
  spec.composited = false;
  Open(spec);
  CGContextRef context = coregraphics::NewContext();
  // The event counts as handled even though nothing is painted or presented.
  EXPECT_EQ(carbon::DrawView(pane, context), noErr);
  EXPECT_EQ(probe->paints, 0);
  EXPECT_TRUE(coregraphics::DrawnImages(context).empty());
  coregraphics::DeleteContext(context);
  carbon::FireTimers();
  // The timer asks the window to update its controls instead of marking a rectangle of the pane.
  EXPECT_EQ(window->updateControlsCalls, 1);
  EXPECT_TRUE(pane->needsDisplayRects.empty());
}

TEST_F(CarbonPaneTest, TimerRunsThePlugInHookAndInvalidatesTheDirtyUnion) {
  plug->AddProbe(IRECT(10, 10, 20, 20));
  plug->AddProbe(IRECT(30, 5, 40, 15));
  Open();
  // Nothing marks the probes here: a newly added control is dirty until it is first drawn.
  carbon::FireTimers();
  EXPECT_EQ(plug->mGuiTimerCalls, 1);
  ASSERT_EQ(pane->needsDisplayRects.size(), 1u);
  const HIRect& area = pane->needsDisplayRects[0];
  // The union runs from (10, 5) to (40, 20), which gives 30 by 15. It covers pixels that belong to
  // neither probe.
  EXPECT_EQ(area.origin.x, 10);
  EXPECT_EQ(area.origin.y, 5);
  EXPECT_EQ(area.size.width, 30);
  EXPECT_EQ(area.size.height, 15);
  // Once drawn, nothing is dirty, and the timer asks for nothing.
  CGContextRef context = coregraphics::NewContext();
  carbon::DrawView(pane, context);
  carbon::FireTimers();
  EXPECT_EQ(plug->mGuiTimerCalls, 2);
  EXPECT_EQ(pane->needsDisplayRects.size(), 1u);
  coregraphics::DeleteContext(context);
}

TEST_F(CarbonPaneTest, ResizingSetsTheWindowContentAndThePaneFrame) {
  Open();
  // The false result does not mean that nothing happened: the window's content and the pane both
  // take the new size.
  EXPECT_FALSE(Editor().ResizeEditor(500, 300, 1));
  EXPECT_EQ(window->contentBounds.right - window->contentBounds.left, 500);
  EXPECT_EQ(window->contentBounds.bottom - window->contentBounds.top, 300);
  EXPECT_EQ(pane->frame.size.width, 500);
  EXPECT_EQ(pane->frame.size.height, 300);
  EXPECT_TRUE(Carbon()->ResizePane(600, 400));
}

// ---- Text entry ----

class CarbonTextFieldTest : public CarbonPaneTest {
 protected:
  // The base fixture goes first, since it provides plug. The probes are in place before the pane
  // opens, with the knob above the backdrop.
  void SetUp() override {
    CarbonPaneTest::SetUp();
    backdrop = plug->AddProbe(IRECT(0, 0, 1008, 584));
    knob = plug->AddProbe(IRECT(100, 100, 200, 200), FixturePlug::kGain);
    Open();
  }
  void OpenField(const char* text, int paramIdx, IRECT rect = IRECT(100, 180, 160, 196),
                 IText style = IText()) {
    // A negative index passes a null parameter, which turns off the character filter and hands the
    // text to the control.
    IParam* param = paramIdx >= 0 ? plug->GetParam(paramIdx) : nullptr;
    Editor().OpenTextEntry(knob, &style, &rect, text, param);
  }
  double Gain() { return plug->GetParam(FixturePlug::kGain)->mCurrent; }

  ProbeControl* backdrop = nullptr;
  ProbeControl* knob = nullptr;
};

TEST_F(CarbonTextFieldTest, FieldOpensOverTheRectWithTheTextSelectedAndTheKeyboardFocus) {
  IText style;
  std::strcpy(style.face, "Arial");
  style.size = 14;
  style.align = IText::kJustifyTrailing;
  OpenField("12.5", FixturePlug::kGain, IRECT(100, 180, 160, 196), style);
  ControlRef field = Field();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->parent, pane);
  EXPECT_EQ(field->frame.origin.x, 100);
  EXPECT_EQ(field->frame.origin.y, 180);
  EXPECT_EQ(field->frame.size.width, 60);
  EXPECT_EQ(field->frame.size.height, 16);
  EXPECT_EQ(field->text, "12.5");
  EXPECT_EQ(field->selectionStart, 0);
  EXPECT_EQ(field->selectionEnd, 4);
  EXPECT_TRUE(field->singleLine);
  EXPECT_TRUE(field->visible);
  EXPECT_EQ(field->fontStyle.flags, 0x45);
  EXPECT_EQ(field->fontStyle.size, 14);
  EXPECT_EQ(field->fontStyle.just, -1);
  EXPECT_EQ(carbon::FontFamilyLookups().back(), "Arial");
  EXPECT_EQ(window->keyboardFocus, field);
  EXPECT_EQ(window->keyboardFocusPart, kControlEditTextPart);
  EXPECT_EQ(carbon::UserFocusCalls().back(), window);
  EXPECT_EQ(carbon::AdvanceFocusCalls(), 1);

  // A second field is refused while this one is open.
  OpenField("3", FixturePlug::kSteps);
  EXPECT_EQ(Field(), field);
}

TEST_F(CarbonTextFieldTest, JustificationFollowsTheStyleAlignment) {
  // Leading, centre and trailing map to 0, 1 and -1; an unknown alignment such as 7 is centred.
  const std::pair<int, SInt16> cases[] = {{IText::kJustifyLeading, 0},
                                          {IText::kJustifyCenter, 1},
                                          {IText::kJustifyTrailing, -1},
                                          {7, 1}};
  for (const auto& [align, just] : cases) {
    IText style;
    style.align = align;
    OpenField("", FixturePlug::kGain, IRECT(100, 180, 160, 196), style);
    ASSERT_NE(Field(), nullptr);
    EXPECT_EQ(Field()->fontStyle.just, just) << align;
    // Needed before the next round, because a second field is refused while one is open.
    Editor().CancelTextEntry();
  }
}

TEST_F(CarbonTextFieldTest, DoubleParameterTakesDigitsSignsAndPointUpToTheLimitThenReturnApplies) {
  OpenField("", FixturePlug::kGain);
  Type("-12.5");
  EXPECT_EQ(Field()->text, "-12.5");
  Type("k,e ");  // refused
  EXPECT_EQ(Field()->text, "-12.5");
  Type("00");
  EXPECT_EQ(Field()->text, "-12.500");  // 7 characters, the control's limit
  Type("1");
  EXPECT_EQ(Field()->text, "-12.500");
  // Arrows, backspace and delete still work at the limit.
  EXPECT_EQ(Key(123, 0), noErr);
  EXPECT_EQ(Key(124, 0), noErr);
  // Key code 51 with character 8 is backspace; it drops the last zero.
  Key(51, 8);
  EXPECT_EQ(Field()->text, "-12.50");
  // Return applies the text: "-12.50" is read as -12.5. Closing also gives up the keyboard focus,
  // restores the arrow cursor and repaints the pane.
  EXPECT_EQ(Key(36, 13), noErr);
  EXPECT_EQ(Field(), nullptr);
  EXPECT_DOUBLE_EQ(Gain(), -12.5);
  EXPECT_EQ(window->keyboardFocus, nullptr);
  EXPECT_EQ(carbon::ThemeCursorCalls().back(), kThemeArrowCursor);
  EXPECT_EQ(carbon::UserFocusCalls().back(), kUserFocusAuto);
  EXPECT_GE(pane->needsDisplayCalls, 1);
}

TEST_F(CarbonTextFieldTest, AllowedCharactersFollowTheParameterKind) {
  struct Case {
    int paramIdx;
    const char* typed;
    const char* kept;
  };
  // In "+1.5x" the point and the x are refused one by one as they are typed, so what is left is
  // "+15", not 1.
  const Case cases[] = {
      {FixturePlug::kSteps, "+1.5x", "+15"},  // integer: digits and signs
      {FixturePlug::kMode, "a-2,", "-2"},     // enumeration: the same
      {-1, "ab.c,1", "ab.c,1"},               // no parameter: anything
  };
  for (const Case& c : cases) {
    // Raised from 7 so that only the character filter, and not the length, shortens the typed
    // text.
    knob->mEntryMaxChars = 20;
    OpenField("", c.paramIdx);
    Type(c.typed);
    EXPECT_EQ(Field()->text, c.kept) << c.typed;
    Editor().CancelTextEntry();
  }
}

TEST_F(CarbonTextFieldTest, EnterCommitsAndAControlWithoutParameterTakesTheText) {
  knob->mEntryMaxChars = 20;
  OpenField("", -1);
  Type("hello");
  // Enter on the keypad has its own key code, 76, and character 3; it commits like Return.
  EXPECT_EQ(Key(76, 3), noErr);
  // With no parameter to convert it for, the control gets the text as typed.
  EXPECT_EQ(knob->enteredTexts, std::vector<std::string>{"hello"});
}

TEST_F(CarbonTextFieldTest, ALongCurrentTextRefusesTypingOverItsSelectionUntilSomethingIsDeleted) {
  // Seven characters reach the limit. The check looks at the length before the key and doesn't
  // subtract the selection, so a digit that would replace all of it is refused.
  OpenField("1234567", FixturePlug::kGain);
  Type("8");
  EXPECT_EQ(Field()->text, "1234567");
  Key(51, 8);  // deletes the selection
  EXPECT_EQ(Field()->text, "");
  Type("8");
  EXPECT_EQ(Field()->text, "8");
}

TEST_F(CarbonTextFieldTest, ClickOutsideCommitsAndGoesOnAClickInsideStaysWithTheField) {
  OpenField("", FixturePlug::kGain);
  Type("3");
  // (110, 185) is inside the field's rectangle. Leaving the event unhandled lets the field itself
  // take the click.
  EXPECT_EQ(Mouse(kEventMouseDown, 110, 185), eventNotHandledErr);
  ASSERT_NE(Field(), nullptr);
  EXPECT_TRUE(knob->events.empty());
  // One press both closes the field, with its text applied, and reaches the backdrop as an
  // ordinary mouse-down.
  EXPECT_EQ(Mouse(kEventMouseDown, 500, 500), noErr);
  EXPECT_EQ(Field(), nullptr);
  EXPECT_DOUBLE_EQ(Gain(), 3.0);
  EXPECT_EQ(backdrop->Kinds(), std::vector<std::string>{"down"});
}

TEST_F(CarbonTextFieldTest, WhileOpenDragsAndKeysAreNotDispatched) {
  // Captures the knob first; without a field open, the drag below would reach it.
  Mouse(kEventMouseDown, 120, 120);
  knob->events.clear();
  OpenField("", FixturePlug::kGain);
  Mouse(kEventMouseDragged, 150, 150);
  Type("q");  // refused by the field, and not the editor's
  EXPECT_TRUE(knob->events.empty());
}

TEST_F(CarbonTextFieldTest, WheelDeactivationCancelAndClosingCloseWithoutApplying) {
  const double before = Gain();
  OpenField("", FixturePlug::kGain);
  Type("5");
  // The wheel closes the field and still reaches the knob beneath.
  EXPECT_EQ(Wheel(120, 120, kEventMouseWheelAxisY, 1), noErr);
  EXPECT_EQ(Field(), nullptr);
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"wheel"});

  OpenField("", FixturePlug::kGain);
  Type("5");
  // The field goes, but the event is reported as unhandled so that others can act on the
  // deactivation.
  EXPECT_EQ(Deactivate(), eventNotHandledErr);
  EXPECT_EQ(Field(), nullptr);

  OpenField("", FixturePlug::kGain);
  Type("5");
  Editor().CancelTextEntry();
  EXPECT_EQ(Field(), nullptr);

  OpenField("", FixturePlug::kGain);
  Type("5");
  ControlRef field = Field();
  Editor().CloseView();
  EXPECT_EQ(field->parent, nullptr);
  // One check covers all four ways of closing, as none of them may apply the typed 5.
  EXPECT_DOUBLE_EQ(Gain(), before);
  EXPECT_EQ(carbon::LiveHandlers(), 1);  // the host's
}

TEST_F(CarbonTextFieldTest, TextThatCannotBeReadWholeIsNotAppliedButTheFieldCloses) {
  const double before = Gain();
  OpenField("", FixturePlug::kGain);
  // Set directly, since typing stops at the control's limit.
  Field()->text = std::string(600, '1');
  Key(36, 13);
  EXPECT_EQ(Field(), nullptr);
  OpenField("", FixturePlug::kGain);
  Type("4");
  // Here the length is fine and the read itself fails. In both cases Return closes the field and
  // the parameter keeps its value.
  carbon::TheScript().textReadFails = true;
  Key(36, 13);
  EXPECT_EQ(Field(), nullptr);
  EXPECT_DOUBLE_EQ(Gain(), before);
}

TEST_F(CarbonTextFieldTest, NoFieldWithoutCompositingOrWhenTheSystemCannotMakeOne) {
  carbon::TheScript().createTextFieldFails = true;
  OpenField("1", FixturePlug::kGain);
  EXPECT_EQ(Field(), nullptr);
  // Cleared so that the second refusal comes from the window without compositing alone.
  carbon::TheScript().createTextFieldFails = false;
  carbon::WindowSpec spec;
  spec.composited = false;
  Open(spec);
  OpenField("1", FixturePlug::kGain);
  EXPECT_EQ(Field(), nullptr);
}

// ---- Popup menus ----

class CarbonMenuTest : public CarbonPaneTest {
 protected:
  // One entry per item of the menu, at the same index in all three lists.
  struct Shown {
    std::vector<std::string> texts;
    std::vector<MenuItemAttributes> attributes;
    std::vector<bool> checked;
  };
  /** Records the top menu shown and answers with the given item of the menu pick() names. */
  void Answer(std::function<MenuRef(MenuRef)> pick, int item) {
    // pick and item are captured by value, because the chooser runs after Answer() has returned.
    // The items are recorded while the menu is up, as its MenuRef doesn't outlive the call.
    carbon::TheScript().popUpMenuChooser = [this, pick, item](MenuRef menu) {
      for (const OpaqueMenuRef::Item& entry : menu->items) {
        shown.texts.push_back(entry.text);
        shown.attributes.push_back(entry.attributes);
        shown.checked.push_back(entry.checked);
      }
      // A null pick stands for dismissing the menu, which is reported as 0.
      MenuRef chosen = pick(menu);
      return chosen ? carbon::MenuChoice(chosen, item) : 0;
    };
  }
  Shown shown;
};

TEST_F(CarbonMenuTest, ItemsAreNumberedByThePrefixStyleWithSeparatorsCountedAndFlagsShown) {
  Open(carbon::WindowSpec(), 3, 4);
  IPopupMenu menu;
  menu.mPrefixStyle = 2;
  menu.InsertItemText("Title", -1, IPopupMenuItem::kItemTitle);
  menu.InsertItemText("", -1, IPopupMenuItem::kItemSeparator);
  menu.InsertItemText("Off", -1, IPopupMenuItem::kItemDisabled);
  menu.InsertItemText("On", -1, IPopupMenuItem::kItemChecked);
  // Items count from 1 here and from 0 in mChosenIndex, so item 4 comes back as 3.
  Answer([](MenuRef top) { return top; }, 4);
  IRECT rect(40, 60, 90, 80);
  Editor().mCapturedControl = 0;  // the click that opened the menu
  IPopupMenu* chosen = Editor().RunPopupMenu(&menu, &rect);
  EXPECT_EQ(Editor().mCapturedControl, -1);  // the menu's tracking took the mouse-up
  EXPECT_EQ(Editor().mLastMouseX, -1);
  EXPECT_EQ(chosen, &menu);
  EXPECT_EQ(menu.mChosenIndex, 3);
  // The separator gets no number but uses one up: "Off" is 03, not 02.
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"01: Title", "", "03: Off", "04: On"}));
  // Entries other than the separator have 0x100; the title adds 0x80 and the disabled item 0x01.
  // The check mark is not among the attributes.
  EXPECT_EQ(shown.attributes, (std::vector<MenuItemAttributes>{0x180, 0x40, 0x101, 0x100}));
  EXPECT_EQ(shown.checked, (std::vector<bool>{false, false, false, true}));
  // 5 pixels below the rectangle, at its left edge, in global coordinates.
  ASSERT_EQ(carbon::PopUpCalls().size(), 1u);
  const carbon::PopUpCall& call = carbon::PopUpCalls()[0];
  // The 4 here and the 3 below are the pane's offset in the window.
  EXPECT_EQ(call.top, 80 + window->contentBounds.top + 4 + 5);
  EXPECT_EQ(call.left, 40 + window->contentBounds.left + 3);
  EXPECT_EQ(call.popUpItem, 1);
}

TEST_F(CarbonMenuTest, PrefixStylesOneAndThree) {
  Open();
  // The style is the number of digits, with leading zeros; 0 leaves the text as it is.
  for (const auto& [style, first] :
       {std::pair<int, const char*>{0, "A"}, {1, "1: A"}, {3, "001: A"}}) {
    IPopupMenu menu;
    menu.mPrefixStyle = style;
    menu.InsertItemText("A", -1, 0);
    // Emptied because the menus of earlier rounds would otherwise stay in the list.
    shown = Shown();
    Answer([](MenuRef) { return nullptr; }, 0);
    IRECT rect(0, 0, 10, 10);
    EXPECT_EQ(Editor().RunPopupMenu(&menu, &rect), nullptr);
    EXPECT_EQ(shown.texts, std::vector<std::string>{first});
  }
}

TEST_F(CarbonMenuTest, ChoiceInASubmenuReturnsTheSubmenuAndNoMenuStaysInTheMenuList) {
  Open();
  IPopupMenu sub;
  sub.InsertItemText("x", -1, 0);
  sub.InsertItemText("y", -1, 0);
  sub.InsertItemText("z", -1, 0);
  IPopupMenu menu;
  menu.InsertItemText("first", -1, 0);
  menu.InsertItemText("more", -1, 0)->submenu = &sub;
  int listDuringMenu = 0;
  carbon::TheScript().popUpMenuChooser = [&](MenuRef top) {
    // Two entries while the menu is up: the top menu and its submenu. Both must be gone
    // afterwards.
    listDuringMenu = carbon::MenuListSize();
    MenuRef submenu = nullptr;
    // Item 2 of the top menu is "more"; item 3 of its submenu is "z", index 2.
    GetMenuItemHierarchicalMenu(top, 2, &submenu);
    return carbon::MenuChoice(submenu, 3);
  };
  IRECT rect(0, 0, 10, 10);
  // The menu that holds the choice is returned, so the caller reads mChosenIndex from the result
  // and not from the menu it passed in.
  EXPECT_EQ(Editor().RunPopupMenu(&menu, &rect), &sub);
  EXPECT_EQ(sub.mChosenIndex, 2);
  EXPECT_EQ(menu.mChosenIndex, -1);
  EXPECT_EQ(listDuringMenu, 2);
  EXPECT_EQ(carbon::MenuListSize(), 0);
  EXPECT_EQ(carbon::LiveMenus(), 0);
}

TEST_F(CarbonMenuTest, NothingIsShownForAnEmptyMenuOrWhenTheMenuCannotBeMade) {
  Open();
  IPopupMenu empty;
  IRECT rect(0, 0, 10, 10);
  EXPECT_EQ(Editor().RunPopupMenu(&empty, &rect), nullptr);
  IPopupMenu menu;
  menu.InsertItemText("a", -1, 0);
  carbon::TheScript().createMenuFails = true;
  EXPECT_EQ(Editor().RunPopupMenu(&menu, &rect), nullptr);
  EXPECT_TRUE(carbon::PopUpCalls().empty());
}

TEST_F(CarbonMenuTest, RightClickOnAnEnumerationPromptsWithItsValuesAndTakesTheChoice) {
  ProbeControl* mode = plug->AddProbe(IRECT(10, 10, 60, 30), FixturePlug::kMode);
  mode->forwardMouseDown = true;
  mode->mPromptDisabled = false;
  Open();
  Answer([](MenuRef top) { return top; }, 3);
  Mouse(kEventMouseDown, 20, 20, 2);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"Internal", "SideChain1", "SideChain2"}));
  EXPECT_EQ(shown.checked, (std::vector<bool>{true, false, false}));
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kMode)->mCurrent, 2.0);
  // The menu took the mouse-up; one is made up for it.
  EXPECT_EQ(mode->Kinds(), (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(carbon::MenuListSize(), 0);
}

// A click that opens a menu begins the host's change gesture on the control's parameter; the
// mouse-up the menu's tracking took must still end it, whether an item is chosen or not, for a
// value prompt and for the popup-menu control.
TEST_F(CarbonMenuTest, EveryMenuClickEndsTheGestureItBegan) {
  IBitmapInfo frame;
  frame.width = 50;
  frame.height = 20;
  auto* popup = new IMyPopupMenu(plug.get(), 100, 10, FixturePlug::kMode, &frame);
  Editor().AddControl(popup);
  ProbeControl* prompt = plug->AddProbe(IRECT(10, 10, 60, 30), FixturePlug::kMode);
  prompt->forwardMouseDown = true;
  prompt->mPromptDisabled = false;
  Open();
  const struct {
    float x, y;
    UInt16 button;
    int item;  // 0: the menu is dismissed
  } clicks[] = {{20, 20, 2, 3}, {20, 20, 2, 0}, {110, 15, 1, 2}, {110, 15, 1, 0}};
  int gestures = 0;
  for (const auto& click : clicks) {
    Answer([](MenuRef top) { return top; }, click.item);
    Mouse(kEventMouseDown, click.x, click.y, click.button);
    ++gestures;
    EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kBegin, FixturePlug::kMode), gestures)
        << click.x;
    EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kEnd, FixturePlug::kMode), gestures)
        << click.x;
    EXPECT_FALSE(Editor().mMouseIsDown) << click.x;
  }
  EXPECT_EQ(carbon::PopUpCalls().size(), 4u);
}

// ---- Help tags ----

TEST_F(CarbonPaneTest, TooltipShowsAfterOneAndAHalfSecondsOfTicksAndHidesTenSecondsLater) {
  ProbeControl* first = plug->AddProbe(IRECT(0, 0, 100, 100));
  ProbeControl* second = plug->AddProbe(IRECT(200, 0, 300, 100));
  first->mTooltipText.Set("First");
  second->mTooltipText.Set("Second");
  Editor().mShowTooltips = true;
  Editor().mTrackHover = true;
  Open();
  Mouse(kEventMouseMoved, 30, 40, 0);
  // 36 ticks are 1.44 seconds, one tick too few.
  for (int tick = 0; tick < 36; ++tick) carbon::FireTimers();
  EXPECT_TRUE(carbon::ShownTags().empty());
  carbon::FireTimers();  // the 37th tick: 1.48 s at 25 per second
  ASSERT_EQ(carbon::ShownTags().size(), 1u);
  const carbon::TagRecord& tag = carbon::ShownTags()[0];
  EXPECT_EQ(tag.text, "First");
  EXPECT_EQ(tag.version, 3);
  EXPECT_EQ(tag.side, 19);
  EXPECT_EQ(tag.firstType, kHMCFStringLocalizedContent);
  EXPECT_EQ(tag.secondType, kHMNoContent);
  // One pixel at the last mouse position, 23 pixels lower, on the screen.
  EXPECT_EQ(tag.hotRect.left, window->contentBounds.left + 30);
  EXPECT_EQ(tag.hotRect.top, window->contentBounds.top + 40 + 23);
  EXPECT_EQ(tag.hotRect.right, tag.hotRect.left + 1);
  EXPECT_EQ(tag.hotRect.bottom, tag.hotRect.top + 1);
  // 250 ticks at 25 per second make the ten seconds; after 249 the tag must still be there.
  for (int tick = 0; tick < 249; ++tick) carbon::FireTimers();
  EXPECT_TRUE(carbon::TagVisible());
  carbon::FireTimers();
  EXPECT_FALSE(carbon::TagVisible());

  // Moving onto another control starts again; a click hides a shown tag.
  Mouse(kEventMouseMoved, 250, 40, 0);
  for (int tick = 0; tick < 37; ++tick) carbon::FireTimers();
  EXPECT_EQ(carbon::ShownTags().back().text, "Second");
  Mouse(kEventMouseDown, 250, 40);
  EXPECT_FALSE(carbon::TagVisible());
  // The click also clears the countdown, so the tag does not come back without a new move.
  EXPECT_EQ(Carbon()->mTooltipCountdown, 0);
}

TEST_F(CarbonPaneTest, NoTooltipWhileTooltipsAreOffOrTheControlHasNone) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  Editor().mTrackHover = true;
  probe->mTooltipText.Set("Tip");
  Open();
  Mouse(kEventMouseMoved, 30, 40, 0);
  for (int tick = 0; tick < 40; ++tick) carbon::FireTimers();
  EXPECT_TRUE(carbon::ShownTags().empty());
  Editor().mShowTooltips = true;
  // Tooltips are now on, so the empty text alone is what keeps the tag away.
  probe->mTooltipText.Set("");
  Mouse(kEventMouseMoved, 31, 40, 0);
  for (int tick = 0; tick < 40; ++tick) carbon::FireTimers();
  EXPECT_TRUE(carbon::ShownTags().empty());
}

TEST_F(CarbonPaneTest, ClosingHidesAShownTag) {
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 100, 100));
  probe->mTooltipText.Set("Tip");
  Editor().mShowTooltips = true;
  Editor().mTrackHover = true;
  Open();
  Mouse(kEventMouseMoved, 30, 40, 0);
  for (int tick = 0; tick < 37; ++tick) carbon::FireTimers();
  // Makes sure a tag is up, as the last check would otherwise pass without closing having done
  // anything.
  ASSERT_TRUE(carbon::TagVisible());
  Editor().CloseView();
  EXPECT_FALSE(carbon::TagVisible());
}

}  // namespace
