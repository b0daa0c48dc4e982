// The Cocoa front-end's view: attaching, coordinates, mouse, wheel and keys, the redraw timer,
// drawing, tooltips, drops, transparency and both ways of detaching.
#include <cmath>

#include "CocoaViewFixture.h"
#include "VirtualKey.h"

namespace {

// Builds the expected modifiers from the five flags. The wheel flag keeps its default and is set
// by the wheel test itself.
IMouseMod Mods(bool left, bool right, bool shift, bool control, bool alt) {
  IMouseMod mod;
  mod.left = left;
  mod.right = right;
  mod.shift = shift;
  mod.control = control;
  mod.alt = alt;
  return mod;
}

// Every control drawn, so that only what a test marks is dirty.
void MarkAllPainted(IGraphicsMac& editor) {
  for (int i = 0; i < editor.mControlList.GetSize(); ++i) {
    editor.mControlList.Get(i)->mNeedsPaint = false;
    editor.mControlList.Get(i)->mRepaintPending = false;
  }
}

// One event carries fields for clicks, keys and the wheel at once, so a single builder serves the
// different types. The delta of 3 survives truncation and "a" is a key the editor knows, so an
// attached view would have something to dispatch. The caller owns the event and releases it.
NSEvent* NewEvent(NSEventType type, NSPoint location) {
  NSEvent::Fields fields;
  fields.type = type;
  fields.location = location;
  fields.clickCount = 1;
  fields.charactersIgnoringModifiers = "a";
  fields.characters = "a";
  fields.deltaY = 3;
  return new NSEvent(fields);
}

using CocoaViewAttachTest = CocoaViewTest;

// Checks the state right after attaching: the view's size, its focus, and a single repeating timer
// that targets the view.
TEST_F(CocoaViewAttachTest, AttachedViewFillsTheEditorTakesTheKeyboardAndRunsTheTimer) {
  ASSERT_NE(Attach(), nullptr);
  EXPECT_EQ(view->superview(), window->contentView());
  EXPECT_EQ(view->mGraphics, &Editor());
  EXPECT_EQ(view->frame().size.width, 1008);
  EXPECT_EQ(view->frame().size.height, 584);
  EXPECT_EQ(window->firstResponder(), view);
  EXPECT_TRUE(window->acceptsMouseMovedEvents());
  EXPECT_TRUE(view->isOpaque());
  // Dropping files was not switched on for this editor, so the view registers for no dragged
  // types.
  EXPECT_TRUE(view->registeredDraggedTypes().empty());

  ASSERT_EQ(cocoa::ScheduledTimers().size(), 1u);
  NSTimer* timer = cocoa::ScheduledTimers()[0];
  EXPECT_EQ(timer, view->mTimer);
  // The default frame rate is 25, which makes the interval 0.04 seconds.
  EXPECT_DOUBLE_EQ(timer->timeInterval(), 1.0 / 25);
  EXPECT_TRUE(timer->repeats());
  EXPECT_EQ(timer->target(), view);
  // The common modes include the one used during event tracking, so the redraws go on while a menu
  // is open or a control is dragged.
  EXPECT_EQ(timer->modes(), std::vector<std::string>{"kCFRunLoopCommonModes"});
}

// A host may create the view first and place it in a window afterwards. Focus and mouse-moved
// events must then be set up as the view joins the window, with no further call to the editor.
TEST_F(CocoaViewAttachTest, AViewWithoutParentJoinsAWindowLater) {
  NSView* viewAlone = static_cast<NSView*>(Editor().AttachCocoaView(nullptr));
  ASSERT_NE(viewAlone, nullptr);
  EXPECT_EQ(viewAlone->window(), nullptr);
  window->contentView()->addSubview(viewAlone);
  EXPECT_EQ(window->firstResponder(), viewAlone);
  EXPECT_TRUE(window->acceptsMouseMovedEvents());
}

// ---- Mouse ----

class CocoaViewMouseTest : public CocoaViewTest {
 protected:
  // The order gives the indices used below: the backdrop is 0 and the knob is 1. The knob comes
  // later and so receives the mouse where the two overlap.
  void SetUp() override {
    CocoaViewTest::SetUp();
    backdrop = plug->AddProbe(IRECT(0, 0, 1008, 584));
    knob = plug->AddProbe(IRECT(200, 200, 250, 250), FixturePlug::kGain);
    Attach();
  }
  ProbeControl* backdrop = nullptr;
  ProbeControl* knob = nullptr;
};

TEST_F(CocoaViewMouseTest, ViewPointsBecomeEditorPixels) {
  cocoa::SendMouse(window, NSLeftMouseDown, NSMakePoint(12, 500));
  cocoa::SendMouse(window, NSLeftMouseUp, NSMakePoint(12.9f, 500.9f));
  ASSERT_EQ(backdrop->Kinds(), (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(backdrop->events[0].x, 10);
  // The editor's origin is offset by 2 and 3 pixels: x is 12 - 2 = 10 and y is 584 - 500 - 3 = 81.
  EXPECT_EQ(backdrop->events[0].y, 81);
  // Truncated, not rounded.
  EXPECT_EQ(backdrop->events[1].x, 10);
  // The point is truncated before y is flipped, so 500.9 counts as 500 and gives 81. Truncating
  // after the flip would turn 80.1 into 80.
  EXPECT_EQ(backdrop->events[1].y, 81);
  // The view also remembers the last position in editor pixels.
  EXPECT_EQ(view->mPrevX, 10);
  EXPECT_EQ(view->mPrevY, 81);
  // The view point (2, height - 3) is the editor's origin.
  cocoa::SendMouse(window, NSLeftMouseDown, NSMakePoint(2, 581));
  EXPECT_EQ(backdrop->events.back().x, 0);
  EXPECT_EQ(backdrop->events.back().y, 0);
}

TEST_F(CocoaViewMouseTest, ModifierFlagsMapByButton) {
  struct Case {
    NSEventType down;
    NSEventType up;
    NSUInteger flags;
    IMouseMod expected;
  };
  // In the last case Command adds nothing, since the right button is already set and the left one
  // stays clear.
  const Case cases[] = {
      {NSLeftMouseDown, NSLeftMouseUp, 0, Mods(true, false, false, false, false)},
      // Command with the primary button counts as the secondary button.
      {NSLeftMouseDown, NSLeftMouseUp, NSCommandKeyMask, Mods(true, true, false, false, false)},
      {NSLeftMouseDown, NSLeftMouseUp, NSShiftKeyMask | NSAlternateKeyMask,
       Mods(true, false, true, false, true)},
      {NSLeftMouseDown, NSLeftMouseUp, NSControlKeyMask, Mods(true, false, false, true, false)},
      {NSRightMouseDown, NSRightMouseUp, 0, Mods(false, true, false, false, false)},
      {NSRightMouseDown, NSRightMouseUp, NSCommandKeyMask | NSShiftKeyMask | NSControlKeyMask,
       Mods(false, true, true, true, false)},
  };
  for (const Case& c : cases) {
    backdrop->events.clear();
    // The point lies outside the knob, so both events go to the backdrop, which is bound to no
    // parameter.
    cocoa::SendMouse(window, c.down, At(100, 100), c.flags);
    cocoa::SendMouse(window, c.up, At(100, 100), c.flags);
    ASSERT_EQ(backdrop->Kinds(), (std::vector<std::string>{"down", "up"})) << c.flags;
    EXPECT_EQ(backdrop->events[0].mod, c.expected) << c.down << " " << c.flags;
    EXPECT_EQ(backdrop->events[1].mod, c.expected) << c.up << " " << c.flags;
  }
}

// The control that took the press keeps receiving the gesture until the button is released. The
// second drag is at (400, 300), far outside the knob, and still goes to it with its real position.
TEST_F(CocoaViewMouseTest, DragsFollowTheCapturedControlWithEitherButton) {
  cocoa::SendMouse(window, NSLeftMouseDown, At(210, 210));
  cocoa::SendMouse(window, NSLeftMouseDragged, At(210, 190));
  cocoa::SendMouse(window, NSLeftMouseDragged, At(400, 300));
  cocoa::SendMouse(window, NSLeftMouseUp, At(400, 300));
  EXPECT_EQ(knob->Kinds(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_EQ(knob->events[2].x, 400);
  // However many drags there are, the host sees one begin and one end for the gesture.
  EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kBegin, FixturePlug::kGain), 1);
  EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kEnd, FixturePlug::kGain), 1);

  knob->events.clear();
  cocoa::SendMouse(window, NSRightMouseDown, At(210, 210));
  cocoa::SendMouse(window, NSRightMouseDragged, At(215, 220), NSShiftKeyMask);
  cocoa::SendMouse(window, NSRightMouseUp, At(215, 220));
  ASSERT_EQ(knob->Kinds(), (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_EQ(knob->events[1].mod, Mods(false, true, true, false, false));
}

TEST_F(CocoaViewMouseTest, ASecondClickIsADoubleClickOnlyWithThePrimaryButton) {
  // The last argument is the click count. The double click is dispatched in place of the press,
  // not in addition to it.
  cocoa::SendMouse(window, NSLeftMouseDown, At(210, 210), 0, 2);
  cocoa::SendMouse(window, NSRightMouseDown, At(210, 210), 0, 2);
  EXPECT_EQ(knob->Kinds(), (std::vector<std::string>{"double", "down"}));
}

TEST_F(CocoaViewMouseTest, ControlCommandClickOnABoundControlIsTheHostsShortcut) {
  const NSUInteger shortcut = NSControlKeyMask | NSCommandKeyMask;
  cocoa::SendMouse(window, NSLeftMouseDown, At(210, 210), shortcut);
  // Not dispatched; the host asks for the parameter afterwards, once. Without a child window
  // there is no Carbon window to hand the click to, and nothing else happens.
  EXPECT_TRUE(knob->events.empty());
  // The shortcut must not capture the knob either, or a later move would be taken as a drag.
  EXPECT_FALSE(Editor().mMouseIsDown);
  EXPECT_EQ(Editor().TakeAutomationParam(), FixturePlug::kGain);
  // Taking the parameter also clears it, so a second request finds -1.
  EXPECT_EQ(Editor().TakeAutomationParam(), -1);

  // Over the backdrop it is an ordinary click with right and control set.
  cocoa::SendMouse(window, NSLeftMouseDown, At(100, 100), shortcut);
  ASSERT_EQ(backdrop->Kinds(), std::vector<std::string>{"down"});
  // The backdrop has no parameter to offer the host, so the click keeps its usual meaning: Command
  // sets right next to left.
  EXPECT_EQ(backdrop->events[0].mod, Mods(true, true, false, true, false));
  // With the secondary button there is no shortcut.
  cocoa::SendMouse(window, NSRightMouseDown, At(210, 210), shortcut);
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"down"});
}

// Counts through the user data pointer given at installation, so the counter has to outlive the
// clicks that are sent.
OSStatus CountMouseDowns(EventHandlerCallRef, EventRef event, void* count) {
  if (GetEventClass(event) == kEventClassMouse && GetEventKind(event) == kEventMouseDown)
    ++*static_cast<int*>(count);
  return noErr;
}

TEST_F(CocoaViewMouseTest, InAChildWindowTheShortcutClickGoesToTheCarbonWindowBehind) {
  // The fixture has already attached a view to its own window. That one is closed first so that
  // the editor can open in a child window.
  Editor().CloseView();
  WindowRef carbonWindow = carbon::NewWindow();
  int hostClicks = 0;
  const EventTypeSpec mouseDown{kEventClassMouse, kEventMouseDown};
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(carbonWindow), CountMouseDowns, 1, &mouseDown,
                                &hostClicks, nullptr),
            noErr);
  Editor().AttachChildWindow(carbonWindow);
  // The fixture's pointer still refers to the closed view and has to be replaced by the one the
  // child window holds.
  view = static_cast<IGraphicsCocoa_vMalvoren_rtas*>(Editor().GetNativeView());
  ASSERT_NE(view, nullptr);
  NSWindow* child = view->window();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->parentWindow(), nullptr);

  // The host's window lies behind the child and would not see this click by itself, so the editor
  // passes it on. The count of 1 and the knob's empty list show that it went to the host alone.
  cocoa::SendMouse(child, NSLeftMouseDown, At(210, 210), NSControlKeyMask | NSCommandKeyMask);
  EXPECT_EQ(hostClicks, 1);
  EXPECT_TRUE(knob->events.empty());
  // An ordinary click stays with the editor.
  cocoa::SendMouse(child, NSLeftMouseDown, At(210, 210));
  EXPECT_EQ(hostClicks, 1);
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"down"});
  Editor().DetachChildWindow();
  EXPECT_FALSE(Editor().HasOpenView());
}

TEST_F(CocoaViewMouseTest, MouseMovesReachTheEditorWithThePrimaryMapping) {
  // Moves are dispatched to controls only with hover tracking switched on.
  Editor().mTrackHover = true;
  cocoa::SendMouse(window, NSMouseMoved, At(220, 230), NSCommandKeyMask);
  ASSERT_EQ(knob->Kinds(), std::vector<std::string>{"over"});
  EXPECT_EQ(knob->events[0].y, 230);
  // No button is down, yet left is set, because moves use the primary button's mapping. Command
  // adds right to it, as for a click.
  EXPECT_EQ(knob->events[0].mod, Mods(true, true, false, false, false));
  EXPECT_EQ(Editor().mHoverControl, 1);
}

TEST_F(CocoaViewMouseTest, WheelTakesTheVerticalDeltaElseTheHorizontalTruncated) {
  struct Case {
    CGFloat deltaX;
    CGFloat deltaY;
    int expected;  // 0: nothing dispatched
  };
  // In the first case the vertical 0.7 truncates to 0, so the horizontal 3.2 is used and gives 3.
  // Truncation goes toward zero: -1.9 becomes -1. In the last case both become 0 and no event is
  // sent.
  const Case cases[] = {{3.2f, 0.7f, 3}, {0, -1.9f, -1}, {-2.5f, 0, -2}, {0.6f, -0.9f, 0}};
  for (const Case& c : cases) {
    knob->events.clear();
    cocoa::SendWheel(window, At(210, 220), c.deltaX, c.deltaY, NSShiftKeyMask);
    if (c.expected == 0) {
      EXPECT_TRUE(knob->events.empty()) << c.deltaX << " " << c.deltaY;
      continue;
    }
    ASSERT_EQ(knob->Kinds(), std::vector<std::string>{"wheel"}) << c.deltaX << " " << c.deltaY;
    EXPECT_EQ(knob->events[0].value, c.expected);
    EXPECT_EQ(knob->events[0].y, 220);
    IMouseMod expected = Mods(true, false, true, false, false);
    expected.wheel = true;
    EXPECT_EQ(knob->events[0].mod, expected);
  }
}

// ---- Keys ----

class CocoaViewKeyTest : public CocoaViewMouseTest {
 protected:
  // The move only records the position here, as hover tracking is not switched on. Without it the
  // keys would not be sent to the knob.
  void SetUp() override {
    CocoaViewMouseTest::SetUp();
    // Keys go to the control under the last mouse position.
    cocoa::SendMouse(window, NSMouseMoved, At(210, 210));
  }
  /** The host's main window, a second titled window. */
  NSWindow* HostWindow() {
    host = new NSWindow(NSMakeRect(0, 0, 1200, 800), kTitled, NSBackingStoreBuffered, NO);
    cocoa::SetMainWindow(host);
    return host;
  }
  void TearDown() override {
    // Only some of the tests open a host window, so the pointer may still be null.
    if (host) host->close();
    CocoaViewMouseTest::TearDown();
  }
  NSWindow* host = nullptr;
};

TEST_F(CocoaViewKeyTest, KeysMapByKeyCodeThenByTheirOneCharacter) {
  struct Case {
    unsigned short keyCode;
    const char* characters;
    int expected;
  };
  // A letter gives the same key in either case, so both "a" and "A" are expected as kKeyA. The
  // arrows have no printable character and are recognised by their key codes.
  const Case cases[] = {
      {49, " ", kKeySpace},
      {126, "\xEF\x9C\x80", kKeyUp},  // the arrows' characters are private-use code points
      {125, "\xEF\x9C\x81", kKeyDown},
      {123, "\xEF\x9C\x82", kKeyLeft},
      {124, "\xEF\x9C\x83", kKeyRight},
      {29, "0", kKeyDigit0},
      {25, "9", kKeyDigit9},
      {0, "a", kKeyA},
      {0, "A", kKeyA},
      {6, "z", kKeyZ},
      {7, "X", kKeyX},
  };
  for (const Case& c : cases) {
    knob->events.clear();
    cocoa::SendKey(window, c.keyCode, c.characters);
    ASSERT_EQ(knob->Kinds(), std::vector<std::string>{"key"}) << c.keyCode;
    EXPECT_EQ(knob->events[0].value, c.expected) << c.keyCode;
    EXPECT_EQ(knob->events[0].x, 210);
    EXPECT_EQ(knob->events[0].y, 210);
  }
  // The knob took the keys, so none of them may be passed to the host as well.
  EXPECT_TRUE(cocoa::PostedEvents().empty());
}

TEST_F(CocoaViewKeyTest, UnusedKeysGoToTheHostsMainWindow) {
  NSWindow* hostWindow = HostWindow();
  // Makes the knob report each key as not used, which is the condition for handing it on.
  knob->takesKeys = false;
  cocoa::SendKey(window, 0, "q");
  // Dispatched, refused, handed on.
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"key"});
  cocoa::SendKey(window, 36, "\r");  // not a key the editor knows
  ASSERT_EQ(cocoa::PostedEvents().size(), 2u);
  EXPECT_EQ(cocoa::PostedEvents()[0].characters, "q");
  // The event goes to the front of the queue, ahead of events already waiting there.
  EXPECT_TRUE(cocoa::PostedEvents()[0].atStart);
  EXPECT_EQ(cocoa::PostedEvents()[1].keyCode, 36);
  // The host's window is made key before the delivery, so that the posted keys go to it.
  EXPECT_TRUE(hostWindow->isKeyWindow());
  // They reach the host's window, not the editor again.
  EXPECT_EQ(cocoa::DeliverPostedEvents(10), 2);
  EXPECT_EQ(cocoa::QueuedEvents(), 0);
  // Still one key: the "q" did not come back, and the other key was never dispatched to a control.
  EXPECT_EQ(knob->Kinds(), std::vector<std::string>{"key"});
}

TEST_F(CocoaViewKeyTest, AKeyIsNotHandedToItsOwnWindowOverAndOverAgain) {
  // Now the editor's own window is the main window. A key posted to it would return to the same
  // view, be refused and be posted again without end.
  cocoa::SetMainWindow(window);
  knob->takesKeys = false;
  cocoa::SendKey(window, 0, "q");
  EXPECT_TRUE(cocoa::PostedEvents().empty());
  // The limit of 10 keeps this test finite even if the key were to circulate.
  EXPECT_EQ(cocoa::DeliverPostedEvents(10), 0);
  // Without any main window the key is not handed on either.
  cocoa::SetMainWindow(nullptr);
  cocoa::SendKey(window, 0, "q");
  EXPECT_TRUE(cocoa::PostedEvents().empty());
  // Both keys were offered to the knob once; only the handing on was left out.
  EXPECT_EQ(knob->Kinds(), (std::vector<std::string>{"key", "key"}));
}

TEST_F(CocoaViewKeyTest, KeysWithoutExactlyOneCharacterAreDropped) {
  HostWindow();
  knob->takesKeys = false;
  // Two characters and none: neither text names a single key, so the event is neither dispatched
  // nor posted, even with a host window waiting.
  cocoa::SendKey(window, 0, "ab");
  cocoa::SendKey(window, 0, "");
  EXPECT_TRUE(knob->events.empty());
  EXPECT_TRUE(cocoa::PostedEvents().empty());
  // One character outside the table is handed on.
  cocoa::SendKey(window, 0, "\xC3\xA9");
  EXPECT_TRUE(knob->events.empty());
  // The text above is two bytes long but one character, so the length is counted in characters and
  // the key goes to the host.
  EXPECT_EQ(cocoa::PostedEvents().size(), 1u);
}

// ---- Redraw timer and drawing ----

class CocoaViewTimerTest : public CocoaViewTest {
 protected:
  void SetUp() override {
    CocoaViewTest::SetUp();
    plug->AddProbe(IRECT(0, 0, 1008, 584));
    probe = plug->AddProbe(IRECT(10, 20, 30, 40));
    Attach();
    // Starts from a painted state, so that the first tick finds nothing to invalidate and later
    // ones find only what a test marks.
    MarkAllPainted(Editor());
  }
  ProbeControl* probe = nullptr;
};

TEST_F(CocoaViewTimerTest, ATickRunsThePlugInHookAndInvalidatesTheDirtyAreaOnePixelLarger) {
  // A tick calls the plug-in's hook even when there is nothing to redraw.
  cocoa::FireTimers();
  EXPECT_EQ(plug->mGuiTimerCalls, 1);
  EXPECT_TRUE(view->needsDisplayRects().empty());

  probe->MarkDirty(false);
  cocoa::FireTimers();
  EXPECT_EQ(plug->mGuiTimerCalls, 2);
  ASSERT_EQ(view->needsDisplayRects().size(), 1u);
  const NSRect rect = view->needsDisplayRects()[0];
  EXPECT_EQ(rect.origin.x, 10);
  // The bottom edge of 40 flips to 584 - 41 = 543. The area spans 30 - 10 = 20 pixels, and the
  // extra one makes 21.
  EXPECT_EQ(rect.origin.y, 543);
  EXPECT_EQ(rect.size.width, 21);
  EXPECT_EQ(rect.size.height, 21);
}

TEST_F(CocoaViewTimerTest, DrawingRedrawsTheTruncatedRectangleAndPresentsIt) {
  CGContextRef context = coregraphics::NewContext();
  cocoa::DrawView(view, NSMakeRect(10.5f, 543.7f, 20.9f, 20.2f), context);
  // The view rectangle truncates to (10, 543, 20, 20). Flipped, its top is 584 - 543 - 20 = 21 and
  // its bottom 584 - 543 = 41, while x runs from 10 to 30.
  EXPECT_EQ(Editor().mDrawArea, IRECT(10, 21, 30, 41));
  EXPECT_EQ(probe->paints, 1);
  // The controls paint into the editor's own bitmap, and the view's context receives the result as
  // one image.
  EXPECT_EQ(coregraphics::DrawnImages(context).size(), 1u);
  coregraphics::DeleteContext(context);
}

TEST_F(CocoaViewTimerTest, ANewFrameRateReplacesTheTimer) {
  NSTimer* first = view->mTimer;
  // The editor runs at 25 already, so the same timer goes on and its phase is not reset.
  Editor().SetFrameRate(25);
  EXPECT_EQ(view->mTimer, first);
  ASSERT_EQ(cocoa::ScheduledTimers().size(), 1u);

  Editor().SetFrameRate(30);
  EXPECT_EQ(Editor().mFrameRate, 30);
  // The old timer has to be gone from the run loop. Two of them would call the hook twice for each
  // tick.
  ASSERT_EQ(cocoa::ScheduledTimers().size(), 1u);
  NSTimer* second = cocoa::ScheduledTimers()[0];
  EXPECT_EQ(view->mTimer, second);
  EXPECT_DOUBLE_EQ(second->timeInterval(), 1.0 / 30);
  EXPECT_EQ(second->modes(), std::vector<std::string>{"kCFRunLoopCommonModes"});
  cocoa::FireTimers();
  // One firing gives one call, so only the new timer is running.
  EXPECT_EQ(plug->mGuiTimerCalls, 1);

  // A rate below 1 is the default rate, as for a new editor.
  Editor().SetFrameRate(0);
  EXPECT_EQ(Editor().mFrameRate, 25);
  EXPECT_DOUBLE_EQ(view->mTimer->timeInterval(), 1.0 / 25);
}

/** A plug-in whose timer hook changes the editor's frame rate. */
class RetimingPlug : public MacPlug {
 public:
  void OnGuiTimer() override {
    MacPlug::OnGuiTimer();
    // This runs inside the timer's own tick. The first call replaces the timer that is firing;
    // later calls ask for the rate already set and change nothing.
    Editor().SetFrameRate(50);
  }
};

TEST_F(CocoaViewTest, ATickWhoseHookReplacedTheTimerStopsThere) {
  // The view must let go of the editor before the plug-in that holds the editor is replaced below.
  Editor().CloseView();
  plug = std::make_unique<RetimingPlug>();
  ProbeControl* probe = plug->AddProbe(IRECT(10, 20, 30, 40));
  Attach();
  probe->MarkDirty(false);
  cocoa::FireTimers();
  EXPECT_EQ(plug->mGuiTimerCalls, 1);
  // The probe is dirty, yet nothing is invalidated: the tick ends after the hook because its timer
  // is no longer the view's. The dirty mark stays for the next tick.
  EXPECT_TRUE(view->needsDisplayRects().empty());
  EXPECT_DOUBLE_EQ(view->mTimer->timeInterval(), 1.0 / 50);
  // The next tick, at the new rate, invalidates.
  cocoa::FireTimers();
  EXPECT_EQ(view->needsDisplayRects().size(), 1u);
}

// ---- Tooltips, drops, transparency ----

TEST_F(CocoaViewTest, TooltipsAreRegisteredFlippedAndAnswerForTheControlUnderTheMouse) {
  // This has to be set before attaching, since the rectangles are registered as the view opens.
  Editor().mShowTooltips = true;
  plug->AddProbe(IRECT(0, 0, 1008, 584));
  ProbeControl* gain = plug->AddProbe(IRECT(10, 20, 30, 40));
  gain->mTooltipText.Set("Gain in dB");
  ProbeControl* silent = plug->AddProbe(IRECT(100, 20, 130, 40));
  Attach();

  // Each of the three controls gets a rectangle, including those without a text.
  ASSERT_EQ(view->toolTips().size(), 3u);
  const NSView::ToolTip& tip = view->toolTips()[1];
  EXPECT_EQ(tip.rect.origin.x, 10);
  EXPECT_EQ(tip.rect.origin.y, 543);
  EXPECT_EQ(tip.rect.size.width, 21);
  EXPECT_EQ(tip.rect.size.height, 21);
  // The registration carries no reference to a control, so the text cannot be found from the
  // rectangle and is looked up through the hover index.
  EXPECT_EQ(tip.userData, nullptr);

  // The text follows the control under the mouse, whichever rectangle asks.
  Editor().mHoverControl = 1;
  // The point is far from the control; only the hover index of 1 decides the text.
  EXPECT_EQ(cocoa::ToolTipAt(view, NSMakePoint(500, 100)), "Gain in dB");
  Editor().mHoverControl = 2;
  EXPECT_EQ(cocoa::ToolTipAt(view, NSMakePoint(15, 550)), "");
  Editor().mHoverControl = -1;
  EXPECT_EQ(cocoa::ToolTipAt(view, NSMakePoint(15, 550)), "");
  // The index is past the three controls, as it could be if it were out of date. It must give an
  // empty text and not read beyond the list.
  Editor().mHoverControl = 7;
  EXPECT_EQ(cocoa::ToolTipAt(view, NSMakePoint(15, 550)), "");
  (void)silent;
}

TEST_F(CocoaViewTest, DroppedFilesReachTheEditorOnlyWhenItTakesThem) {
  plug->AddProbe(IRECT(0, 0, 1008, 584));
  DropProbe* target = new DropProbe(plug.get(), IRECT(10, 20, 30, 40));
  Editor().AddControl(target);
  Attach();
  // Not registered: the drag never reaches the view.
  EXPECT_EQ(cocoa::DropFiles(view, {"/a.wav"}, At(15, 25)).entered, NSDragOperationNone);
  Editor().CloseView();

  // The view registers for drops while attaching, so the setting is changed between closing the
  // view and opening it again.
  Editor().mAcceptDrops = true;
  Attach();
  EXPECT_EQ(view->registeredDraggedTypes(), std::vector<std::string>{"NSFilenamesPboardType"});
  const cocoa::DropResult dropped = cocoa::DropFiles(view, {"/a.wav", "/b.wav"}, At(15, 25));
  EXPECT_EQ(dropped.entered, NSDragOperationGeneric);
  EXPECT_TRUE(dropped.answer);
  // Two files are dropped at once, but only the first is dispatched to the control under the
  // mouse.
  EXPECT_EQ(target->drops, std::vector<std::string>{"/a.wav"});

  // An empty list is still a performed drop, with nothing dispatched.
  const cocoa::DropResult empty = cocoa::DropFiles(view, {}, At(15, 25));
  EXPECT_TRUE(empty.performed);
  EXPECT_TRUE(empty.answer);
  EXPECT_EQ(target->drops.size(), 1u);

  // A pasteboard without file names is refused on entry and dispatches nothing.
  NSAutoreleasePool pool;
  NSPasteboard* text = new NSPasteboard;
  text->setPropertyList(MakeNSString("words"), MakeNSString("NSStringPboardType"));
  NSDraggingInfo* info = new NSDraggingInfo(text, At(15, 25));
  EXPECT_EQ(view->draggingEntered(info), NSDragOperationNone);
  // Called directly although the entry was refused. It still answers true, so the answer does not
  // tell whether a control received a file.
  EXPECT_TRUE(view->performDragOperation(info));
  EXPECT_EQ(target->drops.size(), 1u);
  info->release();
  text->release();
}

TEST_F(CocoaViewTest, TransparencySetsTheWindowsAlphaAndMakesItNonOpaque) {
  Attach();
  Editor().SetViewAlpha(128);
  // The alpha runs from 0 to 255 and becomes a fraction of 1 that applies to the whole window: 128
  // / 255 is about 0.502.
  EXPECT_NEAR(window->alphaValue(), 128.0 / 255.0, 1e-6);
  EXPECT_NEAR(window->alphaValue(), 0.502, 0.001);
  EXPECT_FALSE(window->isOpaque());
}

// ---- Detaching ----

class CocoaViewDetachTest : public CocoaViewMouseTest {
 protected:
  /** Events sent straight to the detached view, as a late Cocoa delivery would. */
  void SendEverything(NSView* target) {
    NSAutoreleasePool pool;
    for (NSEventType type :
         {NSLeftMouseDown, NSLeftMouseDragged, NSLeftMouseUp, NSRightMouseDown, NSRightMouseDragged,
          NSRightMouseUp, NSMouseMoved, NSKeyDown, NSScrollWheel}) {
      NSEvent* event = NewEvent(type, At(210, 210));
      // The handlers are called directly on the view, past the window, because a detached view no
      // longer gets events through one.
      switch (type) {
        case NSLeftMouseDown:
          target->mouseDown(event);
          break;
        case NSLeftMouseDragged:
          target->mouseDragged(event);
          break;
        case NSLeftMouseUp:
          target->mouseUp(event);
          break;
        case NSRightMouseDown:
          target->rightMouseDown(event);
          break;
        case NSRightMouseDragged:
          target->rightMouseDragged(event);
          break;
        case NSRightMouseUp:
          target->rightMouseUp(event);
          break;
        case NSMouseMoved:
          target->mouseMoved(event);
          break;
        case NSKeyDown:
          target->keyDown(event);
          break;
        default:
          // Of the types in the list, only the wheel event is left for this branch.
          target->scrollWheel(event);
          break;
      }
      event->release();
    }
    CGContextRef context = coregraphics::NewContext();
    cocoa::DrawView(target, NSMakeRect(0, 0, 100, 100), context);
    // A detached view has no editor to paint with, so a late redraw must present no image and must
    // not crash.
    EXPECT_TRUE(coregraphics::DrawnImages(context).empty());
    coregraphics::DeleteContext(context);
  }
};

TEST_F(CocoaViewDetachTest, ClosingTheViewStopsItAndLaterEventsAreIgnored) {
  // With hover tracking on, a move sent later would reach the knob if the view were still
  // connected.
  Editor().mTrackHover = true;
  // The editor drops its reference on closing. This one keeps the view alive for the checks and is
  // given back at the end.
  view->retain();
  Editor().CloseView();
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(view->mGraphics, nullptr);
  EXPECT_EQ(view->mTimer, nullptr);
  // The timer targets the view, so it has to be stopped now; otherwise it would go on ticking for
  // a view that has been closed.
  EXPECT_TRUE(cocoa::ScheduledTimers().empty());
  EXPECT_FALSE(view->isOpaque());
  EXPECT_FALSE(Editor().HasOpenView());
  SendEverything(view);
  EXPECT_TRUE(knob->events.empty());
  view->release();
}

TEST_F(CocoaViewDetachTest, RemovedBySomeoneElseTheViewDetachesTheEditorOnce) {
  Editor().mTrackHover = true;
  view->retain();
  // The host removes the view without telling the editor, so the view itself has to start the
  // detaching. This must end in the same state as CloseView, without a second round caused by the
  // removal.
  view->removeFromSuperview();
  EXPECT_FALSE(Editor().HasOpenView());
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
  EXPECT_EQ(view->mGraphics, nullptr);
  EXPECT_TRUE(cocoa::ScheduledTimers().empty());
  // The window must not keep the removed view as the receiver of its keys.
  EXPECT_EQ(window->firstResponder(), nullptr);
  // The editor has let go of it: ours is the one reference left.
  EXPECT_EQ(view->retainCount(), 1);
  SendEverything(view);
  EXPECT_TRUE(knob->events.empty());
  // Closing again finds nothing attached.
  Editor().CloseView();
  view->release();
  // The editor attaches a fresh view afterwards.
  ASSERT_NE(Attach(), nullptr);
  Click(210, 210);
  // Only the two events sent to the new view appear, so the old view has left nothing behind in
  // the editor, such as a captured control.
  EXPECT_EQ(knob->Kinds(), (std::vector<std::string>{"down", "up"}));
}

TEST_F(CocoaViewDetachTest, ClosingTheWindowDetachesTheEditor) {
  window->close();
  // The closed window is not to be used again, so the fixture's pointer is cleared.
  window = nullptr;
  // Nobody called the editor here: closing the window is enough to detach it and to stop its
  // timer.
  EXPECT_FALSE(Editor().HasOpenView());
  EXPECT_TRUE(cocoa::ScheduledTimers().empty());
}

}  // namespace
