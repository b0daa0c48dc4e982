/*
 * Feeds mouse, wheel, key, file-drop and text input to the editor by direct calls and checks which
 * control records each event and what reaches the parameter and the host. The fixture puts a
 * full-size backdrop at index 0, so controls added by a test count from 1 and points they leave
 * uncovered fall on the backdrop. Capture, button state, hover and last modifiers live in the
 * editor between calls, so the order of dispatches within a test matters. Prompts are recorded by
 * the editor and answered by a scripted menu choice or a committed text. Number parsing and the
 * popup menu are tested without an editor.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "EditorPlug.h"
#include "IPopupMenu.h"
#include "VirtualKey.h"
#include "support/CommaDecimalLocale.h"

namespace {

using HostEvent = FakeHostPlug::HostEvent;

// Members initialise in declaration order: plug has to exist before the editor reference is taken
// and before Add runs for the backdrop. GoogleTest builds a new fixture for each test, so no
// capture or host event carries over.
class InputTest : public ::testing::Test {
 protected:
  EditorPlug plug;
  RecordingGraphics& editor = plug.Editor();
  RecordingControl* backdrop = Add(IRECT(0, 0, 1008, 584));
  IMouseMod left = Left();

  static IMouseMod Left() {
    IMouseMod mod;
    mod.left = true;
    return mod;
  }
  // The default of -1 leaves the control unbound, so it has no parameter to report to the host.
  RecordingControl* Add(IRECT area, int paramIdx = -1) { return plug.AddControl(area, paramIdx); }
};

TEST_F(InputTest, KnobPressDragOutAndReleaseStayWithTheKnobWithOneBeginAndOneEnd) {
  plug.EnableEcho(0.1);
  RecordingControl* knob = Add(IRECT(100, 100, 150, 150), FixturePlug::kGain);
  // Written straight into the field, which leaves no host event; the begin of the gesture can
  // therefore be checked as the very first entry further down.
  knob->mNormValue = 0.5;
  RecordingControl* neighbour = Add(IRECT(200, 0, 300, 100));

  editor.DispatchMouseDown(120, 120, &left);
  EXPECT_TRUE(editor.mMouseIsDown);
  editor.DispatchMouseDrag(120, 110, &left);
  editor.DispatchMouseDrag(120, 110, &left);  // same position: not passed on
  editor.DispatchMouseDrag(250, 50, &left);   // over the neighbour, still the knob's
  editor.DispatchMouseUp(250, 50, &left);

  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(knob->events.size(), 4u);
  EXPECT_EQ(knob->events[0].event, RecordingControl::kDown);
  EXPECT_EQ(knob->events[1].event, RecordingControl::kDrag);
  // Deltas count from the last position passed on: 110 - 120 = -10 here, then 250 - 120 = 130 and
  // 50 - 110 = -60 for the next drag. Upward movement is negative and raises the value.
  EXPECT_EQ(knob->events[1].dY, -10);
  EXPECT_EQ(knob->events[2].event, RecordingControl::kDrag);
  EXPECT_EQ(knob->events[2].dX, 130);
  EXPECT_EQ(knob->events[2].dY, -60);
  EXPECT_EQ(knob->events[3].event, RecordingControl::kUp);
  EXPECT_TRUE(neighbour->events.empty());
  EXPECT_FALSE(editor.mMouseIsDown);
  EXPECT_EQ(editor.mCapturedControl, -1);

  EXPECT_EQ(plug.CountHostEvents(HostEvent::kBegin, FixturePlug::kGain), 1);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kEnd, FixturePlug::kGain), 1);
  // Begin first and end last means that every value report of the drag lies inside the gesture.
  EXPECT_EQ(plug.mHostEvents.front().kind, HostEvent::kBegin);
  EXPECT_EQ(plug.mHostEvents.back().kind, HostEvent::kEnd);
  // 0.5 + 0.1 + 0.6 ends at the top: the parameter and the echoed control agree.
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, 20.0);
  // The sum is 1.2, cut to 1.0; on the gain's range of -20 to 20 that is the 20 checked above.
  EXPECT_DOUBLE_EQ(knob->mNormValue, 1.0);
  EXPECT_GT(plug.mEchoCount, 0);
}

TEST_F(InputTest, TheLaterOfTwoOverlappingControlsWinsUnlessHiddenOrGrayed) {
  RecordingControl* earlier = Add(IRECT(10, 10, 60, 60));
  // The two areas share the square from 40 to 60, and the press at (50, 50) lies in it.
  RecordingControl* later = Add(IRECT(40, 40, 90, 90));
  editor.DispatchMouseDown(50, 50, &left);
  EXPECT_EQ(later->Count(RecordingControl::kDown), 1);
  // Index 0 is the backdrop and 1 the earlier control, so 2 is the later one.
  EXPECT_EQ(editor.mCapturedControl, 2);

  later->mHidden = true;
  editor.DispatchMouseDown(50, 50, &left);
  EXPECT_EQ(earlier->Count(RecordingControl::kDown), 1);
  // Shown again before it is grayed, so that each flag is tested alone. No release comes between
  // the presses: each press looks for its target afresh, whatever the previous one captured.
  later->mHidden = false;
  later->mGrayedOut = true;
  editor.DispatchMouseDown(50, 50, &left);
  EXPECT_EQ(earlier->Count(RecordingControl::kDown), 2);
  EXPECT_EQ(later->Count(RecordingControl::kDown), 1);
}

TEST_F(InputTest, EventsOverNoControlStillSetTheMouseState) {
  // With the backdrop hidden, no control is left to hit. The capture planted on the next line
  // shows that a press on nothing also drops an old capture.
  editor.mControlList.Get(0)->mHidden = true;
  editor.mCapturedControl = 0;
  IMouseMod shift;
  // No button flag is set, yet the press counts as mouse down: that state follows the call, not
  // the modifiers.
  shift.shift = true;
  editor.DispatchMouseDown(5, 5, &shift);
  EXPECT_TRUE(editor.mMouseIsDown);
  EXPECT_TRUE(editor.mLastMods.load().shift);
  EXPECT_EQ(editor.mCapturedControl, -1);
  EXPECT_EQ(editor.mLastMouseX, -1);
  // Reset by hand so that the drag itself has to set it again; otherwise the press above would
  // already satisfy the check.
  editor.mMouseIsDown = false;
  editor.DispatchMouseDrag(6, 6, &left);  // nothing captured: only the state
  EXPECT_TRUE(editor.mLastMods.load().left);
  EXPECT_TRUE(editor.mMouseIsDown);
  editor.DispatchMouseUp(6, 6, &left);
  EXPECT_FALSE(editor.mMouseIsDown);
  EXPECT_TRUE(backdrop->events.empty());
  EXPECT_TRUE(plug.mHostEvents.empty());
}

// The control still sees its press and release; only the begin and end notices depend on a bound
// parameter.
TEST_F(InputTest, PressAndReleaseOfAnUnboundControlTellThePlugInNothing) {
  RecordingControl* unbound = Add(IRECT(100, 100, 150, 150));
  editor.DispatchMouseDown(120, 120, &left);
  editor.DispatchMouseUp(120, 120, &left);
  EXPECT_EQ(unbound->Count(RecordingControl::kUp), 1);
  EXPECT_TRUE(plug.mHostEvents.empty());
}

// With nothing captured, the release looks up the control under the pointer. The point (100, 100)
// is the corner of the knob, so the left and top edges belong to the area. A host must expect an
// end without a begin from this path.
TEST_F(InputTest, MouseUpWithoutCaptureEndsTheEditOfTheControlUnderThePointer) {
  RecordingControl* knob = Add(IRECT(100, 100, 150, 150), FixturePlug::kGain);
  IMouseMod none;
  editor.DispatchMouseUp(100, 100, &none);  // as after a popup menu: no begin came first
  EXPECT_EQ(knob->Count(RecordingControl::kUp), 1);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kEnd, FixturePlug::kGain), 1);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kBegin, FixturePlug::kGain), 0);
}

// The return value tells the two paths apart. True means that the control took the click as a
// press and is now captured, though the button state stays up and no begin is sent. False means
// that it got a double-click event and the capture was dropped.
TEST_F(InputTest, DoubleClickGoesToTheControlAsADownOnlyWhenItAsksForThat) {
  RecordingControl* asDown = Add(IRECT(0, 0, 50, 50), FixturePlug::kGain);
  asDown->mDoubleClickAsDown = true;
  RecordingControl* plain = Add(IRECT(100, 0, 150, 50), FixturePlug::kSteps);

  EXPECT_TRUE(editor.DispatchDoubleClick(10, 10, &left));
  EXPECT_EQ(asDown->Count(RecordingControl::kDown), 1);
  EXPECT_EQ(editor.mCapturedControl, 1);
  EXPECT_FALSE(editor.mMouseIsDown);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kBegin, FixturePlug::kGain), 0);

  // Moves the parameter away from its default of 3 first, so that the reset shows as a change.
  plain->TakeUserValue(0.9);
  EXPECT_FALSE(editor.DispatchDoubleClick(110, 10, &left));
  EXPECT_EQ(plain->Count(RecordingControl::kDoubleClick), 1);
  EXPECT_EQ(editor.mCapturedControl, -1);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 3.0);  // reset to the default
}

TEST_F(InputTest, WheelMarksTheEventAndReachesTheTarget) {
  RecordingControl* knob = Add(IRECT(0, 0, 50, 50), FixturePlug::kGain);
  // The dispatch writes the wheel flag into the caller's modifiers, so the test passes a copy and
  // keeps the shared left unmarked.
  IMouseMod mod = left;
  editor.DispatchMouseWheel(10, 10, &mod, -2);
  EXPECT_TRUE(mod.wheel);
  EXPECT_TRUE(editor.mLastMods.load().wheel);
  ASSERT_EQ(knob->Count(RecordingControl::kWheel), 1);
  // The recording control keeps the wheel delta in dX. The knob is bound, yet the host hears
  // nothing: the dispatch alone opens no gesture and sends no value.
  EXPECT_EQ(knob->events[0].dX, -2);
  EXPECT_TRUE(plug.mHostEvents.empty());
}

TEST_F(InputTest, KeysWheelAndHoverGoToTheCapturedControlWhereverThePointerIs) {
  RecordingControl* captured = Add(IRECT(0, 0, 50, 50));
  RecordingControl* under = Add(IRECT(100, 100, 150, 150));
  // Makes the control under the pointer willing to take the key, so that only the capture can
  // explain why it gets none.
  under->handlesKeys = true;
  editor.mTrackHover = true;
  struct Case {
    const char* name;
    RecordingControl::Event event;
    // Plain function pointers suffice because the lambdas capture nothing; the editor and the
    // modifiers are passed in.
    void (*dispatch)(IGraphics&, IMouseMod&);
  };
  const Case cases[] = {
      {"key", RecordingControl::kKey,
       [](IGraphics& e, IMouseMod&) { e.DispatchKeyDown(120, 120, kKeySpace); }},
      {"wheel", RecordingControl::kWheel,
       [](IGraphics& e, IMouseMod& mod) { e.DispatchMouseWheel(120, 120, &mod, 1); }},
      {"hover", RecordingControl::kOver,
       [](IGraphics& e, IMouseMod& mod) { e.DispatchMouseOver(120, 120, &mod); }},
  };
  for (const Case& c : cases) {
    // The press at (10, 10) captures the first control, then the event is sent at (120, 120), over
    // the other one. Counts add up over the rounds, but each round looks at a different kind of
    // event, so 1 stays the right number.
    editor.DispatchMouseDown(10, 10, &left);
    IMouseMod mod = left;
    c.dispatch(editor, mod);
    EXPECT_EQ(captured->Count(c.event), 1) << c.name;
    EXPECT_EQ(under->Count(c.event), 0) << c.name;
    editor.DispatchMouseUp(10, 10, &left);
  }
}

TEST_F(InputTest, HoverOnlyWithTrackingAndMouseOutForTheControlLeft) {
  RecordingControl* a = Add(IRECT(0, 0, 50, 50));
  RecordingControl* b = Add(IRECT(100, 0, 150, 50));
  EXPECT_FALSE(editor.DispatchMouseOver(10, 10, &left));
  EXPECT_TRUE(a->events.empty());

  // Without tracking, the call above returned false and recorded nothing, so the counts below
  // start from zero.
  editor.mTrackHover = true;
  EXPECT_TRUE(editor.DispatchMouseOver(10, 10, &left));
  EXPECT_TRUE(editor.DispatchMouseOver(110, 10, &left));
  EXPECT_EQ(a->Count(RecordingControl::kOver), 1);
  EXPECT_EQ(a->Count(RecordingControl::kOut), 1);
  EXPECT_EQ(b->Count(RecordingControl::kOver), 1);
  // Moving from one control to the other gives the first its single out event, and the editor now
  // remembers index 2, which decides who hears of the next move away.
  EXPECT_EQ(editor.mHoverControl, 2);

  b->mGrayedOut = true;
  editor.DispatchMouseOver(110, 10, &left);  // grayed: the backdrop below gets it
  EXPECT_EQ(backdrop->Count(RecordingControl::kOver), 1);
  b->mHoverWhenGrayedOut = true;
  editor.DispatchMouseOver(110, 10, &left);
  // The first hover and this one make 2; the one in between went to the backdrop and is not
  // counted here.
  EXPECT_EQ(b->Count(RecordingControl::kOver), 2);
}

// Hover is remembered as an index and key focus as a pointer. Once the controls are deleted, the
// index could name a stranger and the pointer would dangle, so both must be reset together with
// the list.
TEST(InputRebuildTest, ControlsThatGoTakeTheHoverAndTheKeyFocusWithThem) {
  struct Case {
    const char* name;
    void (*deleteControls)(IGraphics&);
  };
  // The last argument of 0 makes ResizeEditor delete the controls; RebuildEditor is the second way
  // to lose them.
  const Case cases[] = {
      {"resize", [](IGraphics& editor) { editor.ResizeEditor(1008, 584, 0); }},
      {"rebuild", [](IGraphics& editor) { editor.RebuildEditor(); }},
  };
  for (const Case& c : cases) {
    EditorPlug plug;
    RecordingGraphics& editor = plug.Editor();
    IMouseMod none;
    plug.AddControl(IRECT(0, 0, 1008, 584));
    RecordingControl* old = plug.AddControl(IRECT(0, 0, 50, 50));
    editor.mTrackHover = true;
    editor.DispatchMouseOver(10, 10, &none);
    // Without a hover in place, the reset checked below would prove nothing.
    ASSERT_EQ(editor.mHoverControl, 1);
    editor.mKeyFocus = old;
    c.deleteControls(editor);
    EXPECT_EQ(editor.mHoverControl, -1) << c.name;
    EXPECT_EQ(editor.mKeyFocus, nullptr) << c.name;

    // The next key and hover reach the new controls; none of them hears of the deleted ones.
    plug.AddControl(IRECT(0, 0, 1008, 584));
    // Takes index 1, which the deleted control held. A hover index left over would send its out
    // event here as soon as the pointer reaches the third control.
    RecordingControl* atOldIndex = plug.AddControl(IRECT(200, 200, 250, 250));
    RecordingControl* fresh = plug.AddControl(IRECT(0, 0, 50, 50));
    fresh->handlesKeys = true;
    EXPECT_TRUE(editor.DispatchKeyDown(10, 10, kKeySpace)) << c.name;
    EXPECT_EQ(fresh->Count(RecordingControl::kKey), 1) << c.name;
    editor.DispatchMouseOver(20, 20, &none);
    EXPECT_EQ(fresh->Count(RecordingControl::kOver), 1) << c.name;
    EXPECT_EQ(atOldIndex->Count(RecordingControl::kOut), 0) << c.name;
  }
}

// Covers three outcomes in turn: a key over the backdrop alone is refused, one over a control that
// handles keys goes there, and one that finds no such control goes to the fallback.
TEST_F(InputTest, KeysSkipTheBackdropAndFallBack) {
  EXPECT_FALSE(editor.DispatchKeyDown(500, 500, kKeyA));
  EXPECT_TRUE(backdrop->events.empty());

  RecordingControl* control = Add(IRECT(0, 0, 50, 50));
  control->handlesKeys = true;
  EXPECT_TRUE(editor.DispatchKeyDown(10, 10, kKeySpace));
  EXPECT_EQ(control->Count(RecordingControl::kKey), 1);

  // Never added to the control list and given an empty area, so it cannot be found by position;
  // mKeyFallback is the only way to it.
  auto* fallback = new RecordingControl(&plug, IRECT());
  fallback->handlesKeys = true;
  editor.mKeyFallback = fallback;  // owned by the editor from here on
  EXPECT_TRUE(editor.DispatchKeyDown(500, 500, kKeyDigit9));
  // The recording control keeps the key it was given in dX. The checked access throws on an empty
  // list, which fails the test instead of reading out of bounds.
  EXPECT_EQ(fallback->events.at(0).dX, 14);
}

TEST_F(InputTest, FileDropsOnlyWhenAccepted) {
  RecordingControl* control = Add(IRECT(0, 0, 50, 50));
  editor.DispatchFileDrop("/tmp/a.txt", 10, 10);
  EXPECT_TRUE(control->events.empty());
  editor.mAcceptDrops = true;
  editor.DispatchFileDrop("/tmp/a.txt", 10, 10);
  editor.DispatchFileDrop("/tmp/a.txt", 500, 500);  // the backdrop takes no drops
  // Three drops were sent and one arrived: the first came before drops were accepted and the third
  // fell on the backdrop.
  EXPECT_EQ(control->Count(RecordingControl::kDrop), 1);
  EXPECT_TRUE(backdrop->events.empty());
}

TEST_F(InputTest, AutomationProbeAnswersTheBoundParameterOnce) {
  Add(IRECT(0, 0, 50, 50));                          // unbound
  Add(IRECT(100, 0, 150, 50), FixturePlug::kSteps);  // bound
  // Shrinks the backdrop's hit area so that two kinds of miss are covered: (500, 300) still hits
  // the backdrop, while (800, 500) hits no control at all. Both answer -1.
  editor.mControlList.Get(0)->mHitArea = IRECT(0, 0, 600, 400);
  editor.mControlList.Get(0)->mParamIndex = FixturePlug::kGain;  // even a bound backdrop is none
  struct Case {
    int x, y;
    int expected;
  };
  // Keep the bound case last, so that its answer is the one still pending afterwards. Taking it
  // also clears it, which is why the second take gives -1.
  for (const Case c : {Case{500, 300, -1}, Case{800, 500, -1}, Case{10, 10, -1},
                       Case{110, 10, FixturePlug::kSteps}}) {
    EXPECT_EQ(editor.ProbeAutomationParam(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
  EXPECT_EQ(editor.TakeAutomationParam(), FixturePlug::kSteps);
  EXPECT_EQ(editor.TakeAutomationParam(), -1);
}

TEST_F(InputTest, EnumerationPromptChecksTheCurrentItemAndTheChoiceSetsTheValue) {
  plug.EnableEcho(0.0);
  RecordingControl* mode = Add(IRECT(10, 20, 110, 40), FixturePlug::kMode);
  mode->mPromptDisabled = false;
  // Puts the parameter at 1 before the menu is built; that is what makes item 1 the checked one.
  plug.SetParamFromHost(FixturePlug::kMode, 1.0);
  plug.GetParam(FixturePlug::kMode)
      ->AddDisplayText(4, "Unused");  // value 3 has no text: an empty item
  // Scripts the answer to one prompt only: item 2 sets the value 2.0. The second prompt finds no
  // choice left and behaves as dismissed.
  editor.menuChoices = {2};
  mode->PromptValueEntry();

  ASSERT_EQ(editor.menus.size(), 1u);
  const auto& items = editor.menus[0].items;
  // The items stand for the values 0 to 3, so an item's index is also the value it sets. The text
  // added for value 4 does not appear.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "Internal");
  EXPECT_EQ(items[0].flags, 0);
  EXPECT_EQ(items[1].text, "SideChain1");
  EXPECT_EQ(items[1].flags, IPopupMenuItem::kItemChecked);
  EXPECT_EQ(items[2].text, "SideChain2");
  EXPECT_EQ(items[3].text, "");
  EXPECT_EQ(editor.menus[0].rect, IRECT(10, 20, 110, 40));  // display texts: over the control
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kMode)->mCurrent, 2.0);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kReport, FixturePlug::kMode), 1);

  mode->PromptValueEntry();  // dismissed: nothing changes
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kMode)->mCurrent, 2.0);
  EXPECT_EQ(plug.CountHostEvents(HostEvent::kReport, FixturePlug::kMode), 1);
}

// The same control is prompted twice. Without display texts it opens a text entry; once both
// values have a text it opens a menu, and the number of text entries stays at 1.
TEST_F(InputTest, ABooleanPromptsWithAMenuOnlyWhenItHasDisplayTexts) {
  IParam* toggle = plug.GetParam(FixturePlug::kUnused);
  toggle->mKind = kParamKindBool;  // configuring keeps a kind once set
  toggle->ConfigureEnum("Toggle", 0, 2);
  RecordingControl* control = Add(IRECT(10, 20, 110, 40), FixturePlug::kUnused);
  control->mPromptDisabled = false;
  control->PromptValueEntry();
  EXPECT_TRUE(editor.menus.empty());
  EXPECT_EQ(editor.textEntries.size(), 1u);

  toggle->AddDisplayText(0, "off");
  toggle->AddDisplayText(1, "on");
  control->PromptValueEntry();
  ASSERT_EQ(editor.menus.size(), 1u);
  EXPECT_EQ(editor.menus[0].items.size(), 2u);
  EXPECT_EQ(editor.textEntries.size(), 1u);
}

TEST_F(InputTest, EnteredTextGoesThroughTheParameterAndItsClamp) {
  RecordingControl* gain = Add(IRECT(0, 0, 50, 50), FixturePlug::kGain);
  gain->mPromptDisabled = false;
  IParam* param = plug.GetParam(FixturePlug::kGain);
  struct Case {
    const char* text;
    bool negated;
    double expected;
  };
  // Each case changes the value, so each one reaches the parameter.
  const Case cases[] = {{"-3", false, -3.0},   {"-3", true, 3.0},     {"1.5k", false, 20.0},
                        {"abc", false, 0.0},   {"12.5", false, 12.5}, {"nan", false, 0.0},
                        {"-30", false, -20.0}, {"-inf", false, 0.0}};
  for (const Case& c : cases) {
    // Each round runs the whole path: prompt, parse, negate if asked, clamp. "-3" becomes 3 when
    // the display is negated, "1.5k" parses to 1500 and is cut to 20, "-30" is cut to -20, and
    // text that is no finite number gives 0.
    param->mShowNegated = c.negated;
    gain->PromptValueEntry();
    editor.CommitTextEntry(c.text);
    EXPECT_DOUBLE_EQ(param->mCurrent, c.expected) << c.text;
  }
  EXPECT_EQ(editor.textEntries.back().param, param);
}

TEST_F(InputTest, EnumerationTextMustMatchADisplayTextExactly) {
  IParam* param = plug.GetParam(FixturePlug::kMode);
  RecordingControl* mode = Add(IRECT(0, 0, 50, 50), FixturePlug::kMode);
  editor.ApplyEnteredText(mode, param, "SideChain2");
  EXPECT_DOUBLE_EQ(param->mCurrent, 2.0);
  // A difference in case is enough to miss the display text, and the parameter then goes to 0
  // instead of keeping its 2.
  editor.ApplyEnteredText(mode, param, "sidechain2");
  EXPECT_DOUBLE_EQ(param->mCurrent, 0.0);
  // With no parameter given, the text is ignored: "SideChain1" would otherwise have moved the
  // value to 1.
  editor.ApplyEnteredText(mode, nullptr, "SideChain1");
  EXPECT_DOUBLE_EQ(param->mCurrent, 0.0);
}

TEST(ParseEnteredNumberTest, KiloSuffixAndNonNumbers) {
  struct Case {
    const char* text;
    double expected;
  };
  // A k multiplies by 1000 and may stand in for the decimal point, so "1k5" is 1.5 times 1000. In
  // "1K2k" the second k voids what follows the first, leaving 1000. Trailing text as in "7 dB" is
  // ignored. Hexadecimal, a double sign, and results that are not finite, such as "1e308k", all
  // give 0.
  const Case cases[] = {{"2k", 2000.0},   {"1k5", 1500.0}, {"0.5K", 500.0}, {"1K2k", 1000.0},
                        {"12", 12.0},     {"-3", -3.0},    {"abc", 0.0},    {"", 0.0},
                        {" +4.25", 4.25}, {"+-4", 0.0},    {"1e3", 1000.0}, {"nan", 0.0},
                        {"inf", 0.0},     {"1e308k", 0.0}, {"1e999", 0.0},  {"0x10", 0.0},
                        {".5", 0.5},      {"7 dB", 7.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(IGraphics::ParseEnteredNumber(c.text), c.expected) << c.text;
  EXPECT_DOUBLE_EQ(IGraphics::ParseEnteredNumber(nullptr), 0.0);
}

// The host process may run in a locale whose decimal separator is a comma.
TEST(ParseEnteredNumberTest, IndependentOfTheProcessLocale) {
  // Both results leave the block, so the comparisons run after the locale object has gone out of
  // scope.
  double parsed = 0.0;
  double kilo = 0.0;
  {
    CommaDecimalLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
    // Proves that the comma is really in force; otherwise the parser could pass without being
    // tested at all.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);  // the C library now stops at the point
    parsed = IGraphics::ParseEnteredNumber("1.5");
    kilo = IGraphics::ParseEnteredNumber("2k5");
  }
  EXPECT_DOUBLE_EQ(parsed, 1.5);
  EXPECT_DOUBLE_EQ(kilo, 2500.0);
}

TEST(PopupMenuTest, InsertingCheckingAndLookingUp) {
  IPopupMenu menu;
  EXPECT_EQ(menu.mPrefixStyle, 0);
  EXPECT_EQ(menu.mChosenIndex, -1);
  // An index of -1 appends, and so does one past the end such as 99, while -5 inserts at the
  // front. The list grows from a, b, c, end to top, a, b, c, end, and inserting at 1 then puts
  // "second" behind "top".
  menu.InsertItemText("a", -1, 0);
  menu.InsertItemText("b", -1, IPopupMenuItem::kItemDisabled);
  menu.InsertItemText("c", -1, 0);
  menu.InsertItemText("end", 99, 0);
  menu.InsertItemText("top", -5, 0);
  menu.InsertItemText("second", 1, 0);
  const char* expected[] = {"top", "second", "a", "b", "c", "end"};
  ASSERT_EQ(menu.ItemCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(menu.ItemAt(i)->text.Get(), expected[i]);
  EXPECT_EQ(menu.ItemAt(6), nullptr);
  EXPECT_EQ(menu.ItemAt(-1), nullptr);

  // Index 3 is "b", which was inserted disabled. The check mark is added to that flag rather than
  // replacing it.
  EXPECT_TRUE(menu.MarkItemChecked(3, true));
  EXPECT_EQ(menu.ItemAt(3)->flags, IPopupMenuItem::kItemDisabled | IPopupMenuItem::kItemChecked);
  EXPECT_FALSE(menu.MarkItemChecked(6, true));
  menu.MarkItemChecked(0, true);
  // Items 0 and 3 are checked at this point, so CheckOnly has to clear marks on both sides of the
  // item it sets.
  menu.CheckOnly(1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((menu.ItemAt(i)->flags & IPopupMenuItem::kItemChecked) != 0, i == 1) << i;
  }
  EXPECT_EQ(menu.ItemAt(3)->flags, IPopupMenuItem::kItemDisabled);
  // An index that matches no item leaves the whole menu unchecked.
  menu.CheckOnly(-1);
  EXPECT_EQ(menu.ItemAt(1)->flags, 0);
}

}  // namespace
