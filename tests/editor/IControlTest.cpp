/*
 * Tests the editor's building blocks: rectangle arithmetic, text and colour defaults, and the
 * controls for bitmaps, switches and text. The control tests share a fixture that holds a plug-in
 * with a recording editor, adds controls to it and then drives them with values and mouse calls.
 * Results are read back from three places: the control's own fields, the parameter's plain value
 * with the host events, and the drawing calls the editor recorded. Repaints are stepped by hand
 * through Tick, so a test can count exactly how many redraws a change causes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EditorPlug.h"
#include "IBitmapControl.h"
#include "IColor.h"
#include "IRECT.h"
#include "ISwitchControl.h"
#include "IText.h"
#include "ITextControl.h"

namespace {

// Left and top edges are inside, right and bottom are outside, so x runs from 10 to 29 here and
// the width is 30 - 10 = 20. Being empty and containing nothing differ: a rectangle of zero width
// but height 10 contains no point, yet does not count as Empty.
TEST(IRECTTest, EmptinessContainmentAndEdges) {
  const IRECT r(10, 20, 30, 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 39));
  EXPECT_FALSE(r.Contains(30, 25));  // right edge is outside
  EXPECT_FALSE(r.Contains(15, 40));  // bottom edge is outside
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(IRECT().Contains(0, 0));
  const IRECT zeroWidth(0, 0, 0, 10);
  EXPECT_FALSE(zeroWidth.Empty());
  EXPECT_FALSE(zeroWidth.Contains(0, 5));
  EXPECT_EQ(r.W(), 20);
  EXPECT_EQ(r.H(), 20);
}

// The order of the operands matters when rectangles only touch. With a ending at x = 50 and the
// other starting at 50, a.Overlaps(other) is true, because a's far edge is inclusive, while
// other.Overlaps(a) is false. Intersection takes the inner edges, and gives an empty rectangle for
// operands that lie apart.
TEST(IRECTTest, OverlapIsInclusiveOnlyOnTheFirstRectanglesFarSide) {
  const IRECT a(0, 0, 50, 50);
  const IRECT touchingRight(50, 10, 60, 20);
  EXPECT_TRUE(a.Overlaps(touchingRight));
  EXPECT_FALSE(touchingRight.Overlaps(a));
  const IRECT touchingBelow(10, 50, 20, 60);
  EXPECT_TRUE(a.Overlaps(touchingBelow));
  EXPECT_FALSE(touchingBelow.Overlaps(a));
  EXPECT_FALSE(a.Overlaps(IRECT()));
  EXPECT_EQ(a.Intersection(IRECT(40, 40, 80, 80)), IRECT(40, 40, 50, 50));
  EXPECT_TRUE(IRECT(0, 0, 10, 10).Intersection(IRECT(20, 20, 30, 30)).Empty());
}

TEST(IRECTTest, UnionSkipsEmptyOperands) {
  EXPECT_EQ(IRECT(10, 10, 20, 20).Union(IRECT(30, 5, 40, 15)), IRECT(10, 5, 40, 20));
  // If the empty operand were not skipped, its zero corner would stretch the result to start at 0,
  // 0 instead of 3, 4.
  EXPECT_EQ(IRECT().Union(IRECT(3, 4, 5, 6)), IRECT(3, 4, 5, 6));
  EXPECT_EQ(IRECT(3, 4, 5, 6).Union(IRECT()), IRECT(3, 4, 5, 6));
}

TEST(EditorRecordsTest, TextStyleDefaultsAndNamedColours) {
  const IText text;
  EXPECT_STREQ(text.face, "Verdana");
  EXPECT_EQ(text.size, 12);
  EXPECT_EQ(text.color, kColorBlack);
  EXPECT_EQ(text.entryBackColor, kColorWhite);
  EXPECT_EQ(text.entryTextColor, kColorBlack);
  EXPECT_EQ(text.style, IText::kTextPlain);
  EXPECT_EQ(text.align, IText::kJustifyCenter);
  EXPECT_EQ(text.vAlign, IText::kVertTop);
  EXPECT_EQ(text.cachedFont, nullptr);
  EXPECT_EQ(kColorOrange, IColor(255, 255, 127, 0));
  EXPECT_EQ(kColorGray, IColor(255, 127, 127, 127));
  EXPECT_EQ(kColorTransparent, IColor(0, 0, 0, 0));
}

class ControlTest : public ::testing::Test {
 protected:
  // Must be declared before editor, which is bound to the plug-in's editor when the fixture is
  // built; members initialise in declaration order.
  EditorPlug plug;
  RecordingGraphics& editor = plug.Editor();

  RecordingControl* Add(IRECT area, int paramIdx = -1) { return plug.AddControl(area, paramIdx); }
  /** One redraw-timer tick followed by the redraw it asks for; true when something was dirty. */
  bool Tick() {
    IRECT area;
    // An untouched area and a false result mean that no visible control was dirty. Tests therefore
    // call Tick until it is false to reach a settled state.
    if (!editor.CollectDirtyArea(&area)) return false;
    editor.RedrawArea(&area);
    return true;
  }
  int GuiReports(int index) const {
    return plug.CountHostEvents(FakeHostPlug::HostEvent::kReport, index);
  }
};

TEST_F(ControlTest, ConstructionDefaultsAndResetValueFromTheParameterDefault) {
  RecordingControl* unbound = Add(IRECT(0, 0, 10, 10));
  EXPECT_EQ(unbound->mEntryMaxChars, 7);
  EXPECT_EQ(unbound->mHitArea, unbound->mArea);
  // A negative reset value means none is known yet, as normalised values lie in 0..1. A bound
  // control takes it from its parameter at once: default 3 in 0..10 gives 0.3.
  EXPECT_LT(unbound->mResetValue, 0.0);
  EXPECT_TRUE(unbound->NeedsPaint());
  EXPECT_TRUE(unbound->mPromptDisabled);
  EXPECT_FALSE(unbound->mHidden || unbound->mGrayedOut || unbound->mPaintSuppressed);
  // Steps is an integer 0..10 with default 3.
  RecordingControl* bound = Add(IRECT(0, 0, 10, 10), FixturePlug::kSteps);
  EXPECT_DOUBLE_EQ(bound->mResetValue, 0.3);
}

TEST_F(ControlTest, NewControlIsDrawnOnceAndAChangedPlugValueTwice) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kGain);
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(Tick());
  EXPECT_EQ(control->paints, 1);

  // Passing the current value back must not dirty the control, otherwise every refresh from the
  // plug-in would cause a redraw.
  control->TakePlugValue(control->mNormValue);  // unchanged: not marked
  EXPECT_FALSE(Tick());

  control->TakePlugValue(0.75);
  EXPECT_TRUE(Tick());
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(Tick());
  // One paint for the new control plus two for the changed value.
  EXPECT_EQ(control->paints, 3);
  EXPECT_EQ(GuiReports(FixturePlug::kGain), 0);  // a plug value is never sent back

  control->MarkDirty(false);  // a mark alone draws once
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(Tick());
}

TEST_F(ControlTest, FirstPlugValueOfAnUnboundControlBecomesItsResetValue) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  // Settles the paint that a new control asks for, so that the NeedsPaint checks below see only
  // the effect of the plug values.
  Tick();
  control->TakePlugValue(0.4);
  EXPECT_DOUBLE_EQ(control->mResetValue, 0.4);
  EXPECT_FALSE(control->NeedsPaint());
  control->TakePlugValue(0.6);  // from now on an ordinary change
  EXPECT_DOUBLE_EQ(control->mResetValue, 0.4);
  EXPECT_TRUE(control->NeedsPaint());
}

TEST_F(ControlTest, UserValueIsSentOnlyWhenChangedAndClampedFirst) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kGain);
  control->TakeUserValue(control->mNormValue);
  EXPECT_EQ(GuiReports(FixturePlug::kGain), 0);

  // Clamped to 1.0 first, then mapped onto the gain range of -20..20, so the parameter gets 20
  // rather than 32. The two changed values account for the two reports; the unchanged one above
  // sends nothing.
  control->TakeUserValue(1.3);
  EXPECT_DOUBLE_EQ(control->mNormValue, 1.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, 20.0);
  control->TakeUserValue(-0.5);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, -20.0);
  EXPECT_EQ(GuiReports(FixturePlug::kGain), 2);
}

TEST_F(ControlTest, UnboundControlNeverCallsThePlugIn) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  // With prompts enabled, the missing parameter is what keeps the secondary click from opening a
  // menu or text entry.
  control->mPromptDisabled = false;
  control->mNormValue = 0.5;
  control->MarkDirty(true);
  IMouseMod right;
  right.right = true;
  control->MouseDown(1, 1, &right);
  control->MouseDoubleClick(1, 1, &right);  // no reset value yet: nothing
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.5);
  EXPECT_TRUE(plug.mHostEvents.empty());
  EXPECT_TRUE(editor.menus.empty());
  EXPECT_TRUE(editor.textEntries.empty());
}

TEST_F(ControlTest, DoubleClickOnABoundControlRestoresTheDefaultAndSendsIt) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kSteps);
  control->TakeUserValue(0.9);
  IMouseMod mod;
  control->MouseDoubleClick(1, 1, &mod);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.3);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 3.0);
}

TEST_F(ControlTest, SecondaryClickPromptsOnlyWhenPromptsAreEnabled) {
  RecordingControl* control = Add(IRECT(80, 106, 136, 183), FixturePlug::kGain);
  IMouseMod right;
  right.right = true;
  control->MouseDown(100, 120, &right);
  EXPECT_TRUE(editor.textEntries.empty());

  control->mPromptDisabled = false;
  // The control's area has its centre at x = (80 + 136) / 2 = 108 and y = (106 + 183) / 2 = 144 in
  // whole numbers, so the entry box spans 88..128 by 136..152.
  control->MouseDown(100, 120, &right);
  ASSERT_EQ(editor.textEntries.size(), 1u);
  // Without display texts: a 40 by 16 box centred on the control.
  EXPECT_EQ(editor.textEntries[0].rect, IRECT(88, 136, 128, 152));
  EXPECT_EQ(editor.textEntries[0].text, "0.0");
  EXPECT_EQ(editor.textEntries[0].maxChars, 7);

  IMouseMod left;
  left.left = true;
  control->MouseDown(100, 120, &left);
  EXPECT_EQ(editor.textEntries.size(), 1u);
}

TEST_F(ControlTest, ValueLabelHoldsTheWholeValueAndUnitText) {
  // A value text cut to 32 characters, a blank and a 31-character unit: 64 characters.
  IParam* param = plug.GetParam(FixturePlug::kGain);
  const std::string unit(31, 'u');
  // The range 0..1e41 makes the value at 0.5 equal 5e40, a number of 41 digits, so the
  // 32-character cut is really reached. The label must then hold 32 + 1 + 31 = 64 characters
  // without losing the unit.
  param->ConfigureDouble("Gain", 1e40, 0.0, 1e41, 0.5, unit.c_str());
  IText style;
  auto* label = new ITextControl(&plug, IRECT(0, 30, 100, 40), &style, "");
  editor.AddControl(label);
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kGain);
  control->mValueLabel = label;
  control->mNormValue = 0.5;  // the pushed value, not the default 1e40
  control->MarkDirty(true);
  const std::string text = label->mLabelText.Get();
  ASSERT_EQ(text.size(), 64u);
  EXPECT_EQ(text.substr(0, 5), "50000");
  EXPECT_EQ(text.substr(32), " " + unit);
}

TEST_F(ControlTest, NameLabelTakesTheParameterName) {
  IText style;
  auto* label = new ITextControl(&plug, IRECT(0, 30, 100, 40), &style, "");
  editor.AddControl(label);
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kMode);
  control->mNameLabel = label;
  control->MarkDirty(true);
  EXPECT_STREQ(label->mLabelText.Get(), "Mode");
}

TEST_F(ControlTest, HiddenAndSuppressedControlsAreNotCollectedButStayDirty) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  // Hiding does not discard the pending paint. The control is skipped while hidden and is drawn
  // once it is shown again.
  control->SetHidden(true);
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(control->NeedsPaint());
  control->SetHidden(false);
  EXPECT_TRUE(Tick());
  EXPECT_TRUE(Tick());  // the repaint pending from SetHidden
  EXPECT_FALSE(Tick());

  control->SetPaintSuppressed(true);
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(control->NeedsPaint());
}

TEST_F(ControlTest, HidingGrayingAndDimmingAskForADrawing) {
  struct Case {
    const char* name;
    void (*change)(IControl*);
  };
  // The control is already visible here, so this also checks that SetHidden asks for a drawing
  // without a change of state.
  const Case cases[] = {{"hidden", [](IControl* c) { c->SetHidden(false); }},
                        {"grayed", [](IControl* c) { c->SetGrayed(true); }},
                        {"dimmed", [](IControl* c) { c->SetDimmed(true); }}};
  for (const Case& c : cases) {
    RecordingControl* control = Add(IRECT(0, 0, 10, 10));
    // Drains the paints pending from construction; otherwise NeedsPaint would be true before the
    // change is made.
    while (Tick()) {
    }
    c.change(control);
    EXPECT_TRUE(control->NeedsPaint()) << c.name;
  }
}

TEST_F(ControlTest, GrayedAndDimmedSetTheDrawingOpacity) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  control->SetGrayed(true);
  EXPECT_FLOAT_EQ(control->mChannelBlend.mWeight, 0.25f);
  EXPECT_TRUE(control->mGrayedOut);
  control->SetGrayed(false);
  EXPECT_FLOAT_EQ(control->mChannelBlend.mWeight, 1.0f);
  // Dimming gives the same 0.25 weight as graying but leaves mGrayedOut unset, so the two states
  // stay distinguishable.
  control->SetDimmed(true);
  EXPECT_FLOAT_EQ(control->mChannelBlend.mWeight, 0.25f);
  EXPECT_FALSE(control->mGrayedOut);
}

TEST_F(ControlTest, AuxiliaryBindingsFollowTheirParameter) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  ASSERT_TRUE(control->mAuxBindings.Add({0.0, FixturePlug::kSteps}));
  EXPECT_EQ(control->FindAuxParam(FixturePlug::kSteps), 0);
  EXPECT_EQ(control->FindAuxParam(FixturePlug::kGain), -1);
  Tick();
  // The last argument says whether the value is normalised. Here 5.0 is a plain value, which in
  // the range 0..10 is stored in the binding as 0.5; the 0.9 in the edit below is already
  // normalised.
  editor.UpdateParamControls(FixturePlug::kSteps, 5.0, false);
  EXPECT_DOUBLE_EQ(control->mAuxBindings.Get()[0].value, 0.5);
  EXPECT_TRUE(control->NeedsPaint());

  // An edit through the controls moves the bound ones only; the binding waits for the plug-in.
  editor.EditParamViaControls(FixturePlug::kSteps, 0.9, true);
  EXPECT_DOUBLE_EQ(control->mAuxBindings.Get()[0].value, 0.5);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.0);
}

TEST_F(ControlTest, BitmapControlAreaIsOneFrameAndTheValuePicksTheFrame) {
  IBitmapInfo strip;
  strip.width = 60;
  strip.height = 3000;
  strip.frames = 50;
  strip.id = 7;
  auto* control = new IBitmapControl(&plug, 10, 20, &strip);
  editor.AddControl(control);
  // A vertical strip of 50 frames is 3000 / 50 = 60 high per frame, so the area is 60 by 60 from
  // the corner 10, 20. In the horizontal strip below the width is divided instead: 700 / 7 = 100.
  EXPECT_EQ(control->mArea, IRECT(10, 20, 70, 80));
  EXPECT_EQ(control->mParamIndex, -1);
  strip.framesHorizontal = true;
  strip.width = 700;
  strip.height = 30;
  strip.frames = 7;
  EXPECT_EQ(IBitmapControl::FrameArea(0, 0, &strip), IRECT(0, 0, 100, 30));

  struct Case {
    int frames;
    double value;
    int frame;
  };
  // Frames count from 1 and the value is rounded to the nearest: 1 + floor(0.5 + value * (frames -
  // 1)), limited to 1..frames. With 5 frames, 0.124 gives 0.996 and so frame 1, while 0.125 gives
  // exactly 1 and so frame 2.
  const Case cases[] = {{1, 0.7, 1},  {5, 0.124, 1},  {5, 0.125, 2},   {5, 1.0, 5},  {5, 1.3, 5},
                        {5, -1.0, 1}, {101, 0.5, 51}, {101, 1.0, 101}, {2, 0.49, 1}, {2, 0.5, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(IBitmapControl::FrameForValue(c.frames, c.value), c.frame)
        << c.frames << " frames, value " << c.value;
  }

  control->mNormValue = 0.5;
  IRECT all(0, 0, 1008, 584);
  editor.RedrawArea(&all);
  ASSERT_EQ(editor.frameCalls.size(), 1u);
  EXPECT_EQ(editor.frameCalls[0].bitmapId, 7);
  // Value 0.5 over 50 frames gives 1 + floor(0.5 + 24.5) = 26. The strip record was changed to 7
  // frames above, so this also shows that the control keeps its own copy of the record.
  EXPECT_EQ(editor.frameCalls[0].frame, 26);
  EXPECT_EQ(editor.frameCalls[0].dest, IRECT(10, 20, 70, 80));
}

TEST_F(ControlTest, SwitchStepsThroughItsFramesAndWraps) {
  struct Case {
    int frames;
    std::vector<double> values;  // after each click
  };
  // Each click adds 1 / (frames - 1), and going past 1 wraps to 0. A single frame has no such step
  // and toggles between 1 and 0.
  const Case cases[] = {
      {1, {1.0, 0.0, 1.0}},
      {2, {1.0, 0.0}},
      {3, {0.5, 1.0, 0.0}},
      {4, {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
      // Nine steps of 1/9 sum to a hair above 1: still the last frame.
      {10, {1 / 9.0, 2 / 9.0, 3 / 9.0, 4 / 9.0, 5 / 9.0, 6 / 9.0, 7 / 9.0, 8 / 9.0, 1.0, 0.0}}};
  IMouseMod mod;
  for (const Case& c : cases) {
    IBitmapInfo strip;
    strip.width = 20;
    strip.height = 20 * c.frames;
    strip.frames = c.frames;
    auto* toggle = new ISwitchControl(&plug, 0, 0, FixturePlug::kSteps, &strip);
    editor.AddControl(toggle);
    // The switch is bound to a parameter whose default is not 0, so the start is set by hand to
    // make the expected steps hold.
    toggle->mNormValue = 0.0;
    for (double expected : c.values) {
      toggle->MouseDown(0, 0, &mod);
      // The control keeps its unrounded position: 1/3 is expected although the parameter itself
      // holds whole numbers in 0..10.
      EXPECT_NEAR(toggle->mNormValue, expected, 1e-12) << c.frames << " frames";
    }
  }
  // A double click steps like a click and reaches the plug-in.
  IBitmapInfo strip;
  strip.height = 40;
  strip.frames = 2;
  auto* toggle = new ISwitchControl(&plug, 0, 0, FixturePlug::kSteps, &strip);
  editor.AddControl(toggle);
  toggle->mNormValue = 0.0;
  toggle->MouseDoubleClick(0, 0, &mod);
  // From 0 a two-frame switch steps to 1.0, the parameter's 10. Restoring the default, as the
  // double click on an ordinary bound control does, would have given 3.
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 10.0);
}

TEST_F(ControlTest, TextControlDrawsItsTextAndIgnoresAnUnchangedReplacement) {
  IText style;
  auto* text = new ITextControl(&plug, IRECT(0, 0, 50, 12), &style, "");
  editor.AddControl(text);
  IRECT all(0, 0, 1008, 584);
  editor.RedrawArea(&all);
  EXPECT_TRUE(editor.textCalls.empty());  // empty text draws nothing

  text->ReplaceText("-3.0 dB");
  EXPECT_TRUE(text->NeedsPaint());
  editor.RedrawArea(&all);
  ASSERT_EQ(editor.textCalls.size(), 1u);
  EXPECT_EQ(editor.textCalls[0].text, "-3.0 dB");
  EXPECT_FALSE(editor.textCalls[0].measure);
  EXPECT_FALSE(text->NeedsPaint());
  // The redraw above cleared the dirty mark, so the check that follows shows that equal text does
  // not set it again.
  text->ReplaceText("-3.0 dB");
  EXPECT_FALSE(text->NeedsPaint());
}

}  // namespace
