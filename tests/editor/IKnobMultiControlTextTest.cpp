/*
 * Runs two kinds of knob through the same drag, click, wheel and reset cases and checks where they
 * differ: prompt areas, double-click, hover display and the mouse state seen during a wheel edit.
 * Events go straight to the knobs' own methods, so the editor's hit test and capture play no part.
 * Each edit moves the knob's normalised value and passes it to the gain parameter, whose changes
 * the plug-in counts. Drawing is recorded by the editor and read back after each paint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ControlRecordingGraphics.h"
#include "IKnobMultiControlText.h"
#include "IKnobMultiControlText_New.h"
#include "IParam.h"

namespace {

// The left flag is set in every case, even for a right click, so a knob has to look at the right
// flag to tell the two apart.
IMouseMod Mods(bool shift = false, bool control = false, bool alt = false, bool right = false) {
  IMouseMod mod;
  mod.left = true;
  mod.right = right;
  mod.shift = shift;
  mod.control = control;
  mod.alt = alt;
  return mod;
}

// A strip of 101 frames of 56 by 77 pixels, as the layout's frequency knobs.
IBitmapInfo KnobStrip(int frames = 101, int frameHeight = 77) {
  // The frames lie one below the other, so the height is that of all frames: 101 times 77 is 7777,
  // and one frame is 77 tall.
  IBitmapInfo bitmap;
  bitmap.width = 56;
  bitmap.height = frames * frameHeight;
  bitmap.frames = frames;
  bitmap.id = 106;
  return bitmap;
}

IText KnobText(int size) {
  IText text;
  text.size = size;
  return text;
}

// Knobs pile up in the editor while a test loops, all bound to the same parameter. Change counts
// are therefore compared with the number read just before the step.
class KnobTest : public ::testing::Test {
 protected:
  ControlsPlug plug;
  ControlRecordingGraphics& editor = plug.Editor();
  IBitmapInfo strip = KnobStrip();
  IText text13 = KnobText(13);

  // Both kinds of knob 77 pixels tall, bound to the fixture's gain (-20..+20 dB, default 0).
  IKnobMultiControlText* AddKnob() {
    auto* knob = new IKnobMultiControlText(&plug, IRECT(80, 106, 136, 183), FixturePlug::kGain,
                                           &strip, &text13);
    editor.AddControl(knob);
    return knob;
  }
  IKnobMultiControlText_New* AddScopeKnob() {
    // Takes only a corner; width and height come from one frame of the strip, 56 by 77.
    auto* knob = new IKnobMultiControlText_New(&plug, 42, 216, FixturePlug::kGain, &strip, &text13);
    editor.AddControl(knob);
    return knob;
  }
  /** Both kinds, each freshly added. */
  std::vector<std::pair<const char*, std::function<IControl*()>>> BothKinds() {
    // The lambdas hold this, so the list must not outlive the fixture. Each call adds one more
    // knob, which gives every case an unused one.
    return {{"IKnobMultiControlText", [this] { return AddKnob(); }},
            {"IKnobMultiControlText_New", [this] { return AddScopeKnob(); }}};
  }
};

TEST_F(KnobTest, AreasOfBothKinds) {
  const IKnobMultiControlText* knob = AddKnob();
  // The text strip is the bottom 20 pixels of the area: 183 - 20 = 163.
  EXPECT_EQ(knob->mTextRect, IRECT(80, 163, 136, 183));
  EXPECT_EQ(knob->mBitmapRect, IRECT(80, 106, 136, 183));
  EXPECT_DOUBLE_EQ(knob->mGearing, 4.0);
  // The default of 0 dB lies in the middle of -20 to 20, hence 0.5.
  EXPECT_DOUBLE_EQ(knob->mResetValue, 0.5);
  EXPECT_EQ(knob->mTextStyle.size, 13);

  const IKnobMultiControlText_New* scopeKnob = AddScopeKnob();
  EXPECT_EQ(scopeKnob->mArea, IRECT(42, 216, 98, 293));
  EXPECT_EQ(scopeKnob->mBitmapRect, scopeKnob->mArea);
  EXPECT_EQ(scopeKnob->mTextRect, IRECT(42, 279, 98, 293));  // text size 13 + 1
  // Starts with the text strip but is 20 pixels tall instead of 14, so it reaches 6 pixels below
  // the knob's own area.
  EXPECT_EQ(scopeKnob->mPromptRect, IRECT(42, 279, 98, 299));
  EXPECT_FALSE(scopeKnob->mHovered);
  EXPECT_TRUE(scopeKnob->mShowUnitLabel);
}

TEST_F(KnobTest, DragGearingAndModifiers) {
  struct Case {
    int dY;
    IMouseMod mod;
    double delta;
  };
  // Pixels divided by the knob's height and by its gearing of 4, about 0.0325. A full sweep thus
  // takes 4 times the height, 308 pixels. Control doubles the step and Shift cuts it to a tenth.
  const double step = 10.0 / 77.0 / 4.0;  // 10 pixels up on a knob 77 tall
  const Case cases[] = {
      {-10, Mods(), step},
      {-10, Mods(true), step / 10.0},
      {-10, Mods(false, true), step * 2.0},
      {-10, Mods(true, true), step / 10.0},  // Shift wins
      {10, Mods(), -step},
  };
  for (auto& [name, add] : BothKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name);
      IControl* knob = add();
      knob->mNormValue = 0.5;
      const int changes = plug.ChangesOf(FixturePlug::kGain);
      // The table is constant and the knob takes a pointer it may write through, so each case
      // works on a copy.
      IMouseMod mod = c.mod;
      knob->MouseDrag(60, 120, 0, c.dY, &mod);
      EXPECT_NEAR(knob->mNormValue, 0.5 + c.delta, 1e-12);
      EXPECT_EQ(plug.ChangesOf(FixturePlug::kGain), changes + 1);
    }
  }
}

TEST_F(KnobTest, PlainClickPushesTheUnchangedValueOnce) {
  for (auto& [name, add] : BothKinds()) {
    SCOPED_TRACE(name);
    IControl* knob = add();
    // Set in the knob only; the parameter gets it through the click. -20 + 0.25 * 40 gives the -10
    // dB expected below.
    knob->mNormValue = 0.25;
    const int changes = plug.ChangesOf(FixturePlug::kGain);
    IMouseMod mod = Mods();
    knob->MouseDown(60, 120, &mod);
    EXPECT_DOUBLE_EQ(knob->mNormValue, 0.25);
    EXPECT_EQ(plug.ChangesOf(FixturePlug::kGain), changes + 1);
    EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, -10.0);
  }
}

TEST_F(KnobTest, WheelStepsAndTheEnds) {
  struct Case {
    IMouseMod mod;
    int delta;
    double start, end;
  };
  // One notch is 0.01, five times that with Control and a tenth with Shift, which wins when both
  // are held. The last two cases overshoot: 0.99 + 0.15 stops at 1 and 0.01 - 0.15 at 0.
  const Case cases[] = {
      {Mods(), 1, 0.5, 0.51},
      {Mods(true), 1, 0.5, 0.501},
      {Mods(false, true), 1, 0.5, 0.55},
      {Mods(true, true), 1, 0.5, 0.501},
      {Mods(), -2, 0.5, 0.48},
      {Mods(false, true), 3, 0.99, 1.0},
      {Mods(false, true), -3, 0.01, 0.0},
  };
  for (auto& [name, add] : BothKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name);
      IControl* knob = add();
      knob->mNormValue = c.start;
      IMouseMod mod = c.mod;
      knob->MouseWheel(60, 120, &mod, c.delta);
      EXPECT_NEAR(knob->mNormValue, c.end, 1e-12);
    }
  }
  // A drag far beyond the top stays at 1.
  IControl* knob = AddKnob();
  knob->mNormValue = 0.9;
  IMouseMod mod = Mods();
  // 1000 pixels would add about 3.25 to the 0.9.
  knob->MouseDrag(60, 120, 0, -1000, &mod);
  EXPECT_DOUBLE_EQ(knob->mNormValue, 1.0);
}

TEST_F(KnobTest, AltResetsAndTakesPrecedenceOverTheRightButton) {
  for (auto& [name, add] : BothKinds()) {
    SCOPED_TRACE(name);
    IControl* knob = add();
    // Prompts are allowed here, so the empty list of text entries shows that Alt won, not that the
    // prompt was switched off.
    knob->mPromptDisabled = false;
    knob->mNormValue = 0.9;
    IMouseMod altRight = Mods(false, false, true, true);
    knob->MouseDown(60, 120, &altRight);
    EXPECT_DOUBLE_EQ(knob->mNormValue, 0.5);
    EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, 0.0);
    EXPECT_TRUE(editor.textEntries.empty());
  }
}

TEST_F(KnobTest, RightClickPromptsOverTheTextStrip) {
  IKnobMultiControlText* knob = AddKnob();
  IMouseMod right = Mods(false, false, false, true);
  knob->MouseDown(60, 120, &right);
  EXPECT_TRUE(editor.textEntries.empty());  // prompts still disabled

  knob->mPromptDisabled = false;
  // Differs from what the parameter holds, so a right click that also pushed the value would show
  // up in the change count.
  knob->mNormValue = 0.3;
  const int changes = plug.ChangesOf(FixturePlug::kGain);
  knob->MouseDown(60, 120, &right);
  ASSERT_EQ(editor.textEntries.size(), 1u);
  EXPECT_EQ(editor.textEntries[0].rect, knob->mTextRect);
  EXPECT_EQ(plug.ChangesOf(FixturePlug::kGain), changes);  // the prompt pushes nothing by itself

  IKnobMultiControlText_New* scopeKnob = AddScopeKnob();
  scopeKnob->mPromptDisabled = false;
  scopeKnob->MouseDown(60, 230, &right);
  ASSERT_EQ(editor.textEntries.size(), 2u);
  // This kind prompts over its taller prompt area, not over the strip in which it draws its text.
  EXPECT_EQ(editor.textEntries[1].rect, scopeKnob->mPromptRect);
}

TEST_F(KnobTest, DoubleClickResetsOrOpensTheScopeKnobsPrompt) {
  IKnobMultiControlText* knob = AddKnob();
  knob->mPromptDisabled = false;
  knob->mNormValue = 0.9;
  IMouseMod mod = Mods();
  knob->MouseDoubleClick(100, 170, &mod);  // in its text strip: still a reset
  EXPECT_DOUBLE_EQ(knob->mNormValue, 0.5);
  EXPECT_TRUE(editor.textEntries.empty());

  IKnobMultiControlText_New* scopeKnob = AddScopeKnob();
  scopeKnob->mPromptDisabled = false;
  scopeKnob->mNormValue = 0.9;
  // The strip runs from y = 279 up to but not including 293, so 285 opens the prompt and leaves
  // the value at 0.9.
  scopeKnob->MouseDoubleClick(50, 285, &mod);  // inside the text strip
  ASSERT_EQ(editor.textEntries.size(), 1u);
  EXPECT_EQ(editor.textEntries[0].rect, scopeKnob->mPromptRect);
  EXPECT_DOUBLE_EQ(scopeKnob->mNormValue, 0.9);
  scopeKnob->MouseDoubleClick(50, 293, &mod);  // the strip's bottom edge is outside it
  EXPECT_DOUBLE_EQ(scopeKnob->mNormValue, 0.5);
  EXPECT_EQ(editor.textEntries.size(), 1u);
}

TEST_F(KnobTest, FrameFollowsTheValueAndTheValueTextSitsBelow) {
  IKnobMultiControlText* knob = AddKnob();
  struct Case {
    double value;
    int frame;
  };
  // Frames count from 1: the value times the 100 steps between frames, plus 1, so 0.5 gives 51.
  for (const Case& c : {Case{0.0, 1}, Case{0.5, 51}, Case{1.0, 101}}) {
    knob->mNormValue = c.value;
    // Drops the previous round's drawing, so that index 0 is the current frame and one text
    // remains after the loop.
    editor.ClearDrawing();
    EXPECT_TRUE(knob->Paint(&editor));
    ASSERT_EQ(editor.frameCalls.size(), 1u);
    EXPECT_EQ(editor.frameCalls[0].frame, c.frame);
    EXPECT_EQ(editor.frameCalls[0].dest, knob->mBitmapRect);
  }
  const IParam* gain = plug.GetParam(FixturePlug::kGain);
  char expected[IParam::kFormattedValueSize];
  // The expected text comes from the parameter, not from the knob. The loop left the knob at 1.0
  // without pushing it, so the text still shows the parameter's own value.
  gain->FormatValue(gain->mCurrent, false, expected, true);
  ASSERT_EQ(editor.texts.size(), 1u);
  EXPECT_EQ(editor.texts[0].text, expected);
  EXPECT_EQ(editor.texts[0].rect, knob->mTextRect);
  EXPECT_EQ(editor.texts[0].size, 13);
}

TEST_F(KnobTest, ScopeKnobShowsItsValueBoxOnlyWhileHovered) {
  IKnobMultiControlText_New* knob = AddScopeKnob();
  EXPECT_TRUE(knob->Paint(&editor));
  EXPECT_EQ(editor.frameCalls.size(), 1u);
  EXPECT_TRUE(editor.texts.empty());
  EXPECT_TRUE(editor.boxes.empty());

  IMouseMod mod = Mods();
  // Cleared first, so that the mark checked after the hover can only come from MouseOver. Without
  // that mark the value box would not be drawn until something else caused a repaint.
  knob->mNeedsPaint = false;
  knob->MouseOver(50, 250, &mod);
  EXPECT_TRUE(knob->mHovered);
  EXPECT_TRUE(knob->NeedsPaint());
  editor.ClearDrawing();
  EXPECT_TRUE(knob->Paint(&editor));
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_FALSE(editor.boxes[0].rounded);  // a transparent box colour gives a plain box
  EXPECT_EQ(editor.boxes[0].rect, knob->mTextRect);
  ASSERT_EQ(editor.texts.size(), 1u);
  const IParam* gain = plug.GetParam(FixturePlug::kGain);
  char value[IParam::kFormattedValueSize];
  gain->FormatValue(gain->mCurrent, false, value, true);
  EXPECT_EQ(editor.texts[0].text, std::string(value) + " dB");

  // Any box colour that is not transparent switches to the rounded box; the unit label is turned
  // off in the same pass, leaving the bare number.
  knob->mBoxColor = kColorWhite;
  knob->mShowUnitLabel = false;
  editor.ClearDrawing();
  knob->Paint(&editor);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_TRUE(editor.boxes[0].rounded);
  EXPECT_EQ(editor.boxes[0].radius, 2);
  EXPECT_TRUE(editor.boxes[0].antialias);
  EXPECT_EQ(editor.texts[0].text, value);

  knob->MouseOut();
  EXPECT_FALSE(knob->mHovered);
}

TEST_F(KnobTest, ScopeKnobWheelCountsAsAMouseEdit) {
  IKnobMultiControlText_New* knob = AddScopeKnob();
  IKnobMultiControlText* plainKnob = AddKnob();
  IMouseMod mod = Mods();
  // Called on the knob directly, so no dispatch touches the button state. The scope knob itself
  // raises it while its change is delivered and lowers it again afterwards; the other knob leaves
  // it alone.
  knob->MouseWheel(50, 250, &mod, 1);
  plainKnob->MouseWheel(100, 120, &mod, 1);
  ASSERT_EQ(plug.mSeen.size(), 2u);
  EXPECT_TRUE(plug.mSeen[0].mouseIsDown);
  EXPECT_FALSE(plug.mSeen[1].mouseIsDown);
  EXPECT_FALSE(editor.mMouseIsDown);
}

TEST_F(KnobTest, KnobWithoutHeightDoesNotMove) {
  // A scope knob whose bitmap is missing has an empty area.
  auto* knob = new IKnobMultiControlText_New(&plug, 42, 216, FixturePlug::kGain, nullptr, &text13);
  editor.AddControl(knob);
  knob->mNormValue = 0.25;
  IMouseMod mod = Mods();
  knob->MouseDown(42, 216, &mod);
  // With a height of 0, dividing the movement by the height has no finite result, so the drag must
  // leave the value as it is. The 0.25 still reaches the parameter as -10 dB.
  knob->MouseDrag(42, 216, 0, -5, &mod);
  EXPECT_DOUBLE_EQ(knob->mNormValue, 0.25);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kGain)->mCurrent, -10.0);
}

}  // namespace
