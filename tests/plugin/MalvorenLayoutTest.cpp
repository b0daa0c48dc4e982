// The plug-in's editor as its constructor builds it: the 36 entries of the control list against
// the layout table, the bitmaps from the bundle, and clicks through the editor's input dispatch
// where controls overlap or stay hidden.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "IBitmapControl.h"
#include "IGraphicsMac.h"
#include "IInvisibleClickControl.h"
#include "IKnobMultiControlText.h"
#include "IKnobMultiControlText_New.h"
#include "ILoudnessScope.h"
#include "IMyHelpMenuExt.h"
#include "IMyPopupMenu.h"
#include "IParam.h"
#include "IRadioButtonsControl_3.h"
#include "ISwitchControl.h"
#include "LICE_Png.h"
#include "Malvoren.h"
#include "MalvorenEditorFixture.h"

namespace {

// Kinds of control the table can name. TypeOf turns each into one concrete class; kBackdrop and
// kBitmap share IBitmapControl, while kKnob and kViewKnob stand for two separate knob classes that
// both prompt for values.
enum class Cls {
  kBackdrop,
  kClickArea,
  kHelpMenu,
  kBitmap,
  kSwitch,
  kRadio,
  kKnob,
  kMenu,
  kScope,
  kViewKnob
};

// One expected entry. The index is the position in the editor's control list, so inserting a
// control shifts the rows after it. A param of -1 means the control is bound to no parameter.
struct Row {
  int index;
  Cls cls;
  bool placed;  // at (left, top), sized by one bitmap frame; otherwise area is explicit
  IRECT area;
  int param;
  // Zero means the control draws no bitmap, and the bitmap checks are skipped for it.
  int bitmapId;
  // Read for the two knob kinds only; the other rows leave it at 0.
  int textSize;
};

// An empty rectangle that carries just a corner. Its right and bottom are placeholders until the
// test adds the frame size, so rows built with it must have placed set, or the empty area itself
// would be expected.
IRECT At(int x, int y) { return IRECT(x, y, x, y); }

// The editor's control list as the layout fixes it.
const Row kRows[] = {
    {0, Cls::kBackdrop, true, At(0, 0), -1, 102, 0},
    {1, Cls::kClickArea, false, IRECT(424, 16, 584, 64), -1, 0, 0},
    {2, Cls::kHelpMenu, false, IRECT(32, 0, 328, 80), -1, 0, 0},
    {3, Cls::kBitmap, true, At(564, 15), kCurrentGain, 104, 0},
    {4, Cls::kSwitch, true, At(692, 33), kAB, 119, 0},
    {5, Cls::kSwitch, true, At(772, 33), kSync, 119, 0},
    {6, Cls::kRadio, false, IRECT(853, 33, 949, 129), kAutomation, 119, 0},
    {7, Cls::kSwitch, true, At(44, 121), kFiltermode, 119, 0},
    {8, Cls::kKnob, false, IRECT(80, 106, 136, 183), kLowCut, 106, 11},
    {9, Cls::kKnob, false, IRECT(160, 106, 216, 183), kHighCut, 106, 11},
    {10, Cls::kMenu, true, At(245, 123), kInputmode, 122, 0},
    {11, Cls::kKnob, false, IRECT(316, 106, 380, 181), kTargetLevel, 105, 13},
    {12, Cls::kKnob, false, IRECT(404, 106, 468, 181), kSensitivityMode, 107, 13},
    {13, Cls::kKnob, false, IRECT(484, 106, 548, 181), kPreDelay, 107, 13},
    {14, Cls::kKnob, false, IRECT(564, 106, 628, 181), kNoiseLevel, 105, 13},
    {15, Cls::kKnob, false, IRECT(644, 106, 708, 181), kRangeMin, 104, 13},
    {16, Cls::kKnob, false, IRECT(724, 106, 788, 181), kRangeMax, 104, 13},
    {17, Cls::kKnob, false, IRECT(804, 106, 868, 181), kIdleGain, 104, 13},
    {18, Cls::kKnob, false, IRECT(900, 106, 964, 181), kVolume, 104, 13},
    {19, Cls::kSwitch, true, At(636, 33), kGainHold, 119, 0},
    {20, Cls::kSwitch, true, At(492, 33), kNoiseDetection, 119, 0},
    {21, Cls::kKnob, false, IRECT(552, 20, 604, 85), kNoiseDetectionTiming, 123, 13},
    {22, Cls::kBitmap, true, At(120, 200), -1, 116, 0},
    {23, Cls::kScope, true, At(142, 217), -1, 117, 0},
    {24, Cls::kBitmap, true, At(120, 200), -1, 118, 0},
    {25, Cls::kViewKnob, true, At(42, 216), kXScale, 120, 13},
    {26, Cls::kViewKnob, true, At(42, 304), kXOffset, 120, 13},
    {27, Cls::kViewKnob, true, At(42, 392), kYScale, 120, 13},
    {28, Cls::kViewKnob, true, At(42, 480), kYOffset, 120, 13},
    {29, Cls::kSwitch, true, At(928, 216), kInputOnOff, 119, 0},
    {30, Cls::kSwitch, true, At(928, 264), kOutputOnOff, 119, 0},
    {31, Cls::kSwitch, true, At(928, 312), kGainOnOff, 119, 0},
    {32, Cls::kSwitch, true, At(928, 360), kRideOnOff, 119, 0},
    {33, Cls::kSwitch, true, At(928, 528), kPauseOnOff, 119, 0},
    {34, Cls::kSwitch, true, At(928, 480), kScopeReset, 121, 0},
    {35, Cls::kSwitch, true, At(928, 432), kScreenOn, 119, 0},
};

// Gives the exact class for a kind. The result is compared with the control's dynamic type, so a
// class derived from the expected one does not pass. Returning a reference is fine because
// type_info objects last for the whole program.
const std::type_info& TypeOf(Cls cls) {
  switch (cls) {
    case Cls::kBackdrop:
    case Cls::kBitmap:
      return typeid(IBitmapControl);
    case Cls::kClickArea:
      return typeid(IInvisibleClickControl);
    case Cls::kHelpMenu:
      return typeid(IMyHelpMenuExt);
    case Cls::kSwitch:
      return typeid(ISwitchControl);
    case Cls::kRadio:
      return typeid(IRadioButtonsControl_3);
    case Cls::kKnob:
      return typeid(IKnobMultiControlText);
    case Cls::kMenu:
      return typeid(IMyPopupMenu);
    case Cls::kScope:
      return typeid(ILoudnessScope);
    case Cls::kViewKnob:
      return typeid(IKnobMultiControlText_New);
  }
  // Reached only for a value outside the enum. No control has type void, so the comparison in the
  // caller then fails.
  return typeid(void);
}

/** The bitmap a control holds, or null for the controls that draw none. */
const IBitmapInfo* BitmapOf(IControl* control) {
  // The specific classes are tried first and IBitmapControl last, so a class that also derives
  // from IBitmapControl would still report the bitmap member named here.
  if (auto* knob = dynamic_cast<IKnobMultiControlText*>(control)) return &knob->mBitmap;
  if (auto* knob = dynamic_cast<IKnobMultiControlText_New*>(control)) return &knob->mBitmap;
  if (auto* menu = dynamic_cast<IMyPopupMenu*>(control)) return &menu->mBitmap;
  // The radio group keeps an array of bitmaps; the first one stands for the group.
  if (auto* radio = dynamic_cast<IRadioButtonsControl_3*>(control))
    return &radio->mButtonBitmaps[0];
  // Switches and the scope have no branch of their own. Their rows name a bitmap, so they have to
  // be caught by this cast or the layout test stops on a null.
  if (auto* bitmap = dynamic_cast<IBitmapControl*>(control)) return &bitmap->mImage;
  return nullptr;
}

using MalvorenLayoutTest = MalvorenEditorTest;

// Walks the table and compares each live control with its row. The expected sizes come from the
// PNG files through LoadArtwork, not from the editor, so a wrongly loaded or wrongly divided
// bitmap shows up as a mismatch.
TEST_F(MalvorenLayoutTest, ControlListFollowsTheLayoutTable) {
  // Fatal on purpose: the loop looks controls up by position, which means little once the list has
  // another length.
  ASSERT_EQ(Editor()->mControlList.GetSize(), 36);
  for (const Row& row : kRows) {
    SCOPED_TRACE("control " + std::to_string(row.index));
    IControl* control = Control(row.index);
    ASSERT_NE(control, nullptr);
    // typeid on a dereferenced pointer yields the dynamic type, and would throw on null, hence the
    // fatal check before it.
    EXPECT_EQ(typeid(*control), TypeOf(row.cls));
    EXPECT_EQ(control->mParamIndex, row.param);

    // Explicit areas are final as they stand. Knob 8, for example, covers 80 to 136 by 106 to 183,
    // which is taller than its frame because the value text lies below it. Placed rows get their
    // right and bottom edges further down.
    IRECT expected = row.area;
    if (row.bitmapId) {
      const Artwork art = LoadArtwork(row.bitmapId);
      const IBitmapInfo* bitmap = BitmapOf(control);
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(bitmap->id, row.bitmapId);
      EXPECT_EQ(bitmap->frames, art.frames);
      // The frames are stacked top to bottom, the same layout LoadArtwork assumes when it divides
      // the height by the frame count.
      EXPECT_FALSE(bitmap->framesHorizontal);
      EXPECT_NE(bitmap->data, nullptr) << "not loaded from the bundle";
      if (row.placed)
        expected = IRECT(row.area.left, row.area.top, row.area.left + art.frameWidth,
                         row.area.top + art.frameHeight);
    }
    EXPECT_EQ(control->mArea, expected);

    // The background is copied; everything else blends with its alpha at full weight.
    const int method = row.index == 0 ? IChannelBlend::kBlendCopy : IChannelBlend::kBlendAlpha;
    EXPECT_EQ(control->mChannelBlend.mMethod, method);
    EXPECT_EQ(control->mChannelBlend.mWeight, 1.0f);

    // Only the fifteen knobs prompt for values; they carry their own text style.
    const bool knob = row.cls == Cls::kKnob || row.cls == Cls::kViewKnob;
    EXPECT_EQ(control->mPromptDisabled, !knob);
    if (knob) {
      const IText& text = control->mTextStyle;
      // Compares the characters of the face name, not the pointers.
      EXPECT_STREQ(text.face, "Verdana");
      EXPECT_EQ(text.size, row.textSize);
      EXPECT_EQ(text.style, IText::kTextPlain);
      EXPECT_EQ(text.align, IText::kJustifyCenter);
      EXPECT_EQ(text.vAlign, IText::kVertTop);
      EXPECT_EQ(text.orientation, 0);
      EXPECT_EQ(text.quality, 0);
      EXPECT_EQ(text.color, kColorBlack);
      EXPECT_EQ(text.entryBackColor, kColorWhite);
      EXPECT_EQ(text.entryTextColor, kColorBlack);
    }
  }
}

// Picks knobs by their class rather than by the row's kind. A control of neither knob class is
// passed over silently, so this test leans on ControlListFollowsTheLayoutTable to prove that the
// right rows are knobs.
TEST_F(MalvorenLayoutTest, KnobsDragVerticallyAtGearingFourWithTheirTextStrips) {
  for (const Row& row : kRows) {
    IControl* control = Control(row.index);
    if (auto* knob = dynamic_cast<IKnobMultiControlText*>(control)) {
      SCOPED_TRACE("knob " + std::to_string(row.index));
      EXPECT_EQ(knob->mDirection, kKnobVertical);
      EXPECT_EQ(knob->mGearing, 4.0);
      // The text strip is the lowest 20 pixels of the whole area: knob 11 spans 106 to 181
      // vertically, so its strip runs from 161 to 181.
      EXPECT_EQ(knob->mTextRect,
                IRECT(row.area.left, row.area.bottom - 20, row.area.right, row.area.bottom));
      // Only the corner is fixed here; ArtworkFitsTheLayout bounds the size of the frame.
      EXPECT_EQ(knob->mBitmapRect.left, row.area.left);
      EXPECT_EQ(knob->mBitmapRect.top, row.area.top);
    } else if (auto* view = dynamic_cast<IKnobMultiControlText_New*>(control)) {
      SCOPED_TRACE("view knob " + std::to_string(row.index));
      EXPECT_EQ(view->mDirection, kKnobVertical);
      EXPECT_EQ(view->mGearing, 4.0);
      // The value box is the bottom 14 pixels (text size 13 + 1) of the frame.
      EXPECT_EQ(view->mTextRect, IRECT(view->mArea.left, view->mArea.bottom - 14, view->mArea.right,
                                       view->mArea.bottom));
    }
  }
}

// Holds the checked-in PNG files against the fixed coordinates, so replacing a bitmap with one of
// another size fails here if it no longer fits.
TEST_F(MalvorenLayoutTest, ArtworkFitsTheLayout) {
  const Artwork background = LoadArtwork(102);
  EXPECT_GE(background.frameWidth, 1008);
  EXPECT_GE(background.frameHeight, 584);

  // Each knob frame sits at its area's top-left corner, above the 20-pixel value strip.
  for (const Row& row : kRows) {
    if (row.cls != Cls::kKnob) continue;
    SCOPED_TRACE("knob " + std::to_string(row.index));
    const Artwork art = LoadArtwork(row.bitmapId);
    EXPECT_LE(art.frameWidth, row.area.W());
    // Knob 21 has the smallest area, 52 by 65, which leaves its frame at most 52 by 45 above the
    // strip.
    EXPECT_LE(art.frameHeight, row.area.H() - 20);
  }

  // Three buttons fit the automation group: the third ends at its right edge (up to rounding).
  auto* radio = dynamic_cast<IRadioButtonsControl_3*>(Control(6));
  ASSERT_NE(radio, nullptr);
  ASSERT_EQ(radio->mButtonRects.GetSize(), 3);
  const Artwork button = LoadArtwork(119);
  // The group is 96 pixels wide, 853 to 949, and the division drops a half pixel. A 26-pixel
  // button would give a gap of 9 and a third button ending at 949; a 25-pixel one would give 10
  // and end at 948. That is why the right edge may be either value.
  const int gap = (96 - 3 * button.frameWidth) / 2;
  EXPECT_GE(gap, 0);
  for (int i = 0; i < 3; ++i) {
    const int left = 853 + i * (button.frameWidth + gap);
    EXPECT_EQ(radio->mButtonRects.Get()[i],
              IRECT(left, 33, left + button.frameWidth, 33 + button.frameHeight));
  }
  EXPECT_LE(radio->mButtonRects.Get()[2].right, 949);
  EXPECT_GE(radio->mButtonRects.Get()[2].right, 948);

  // The scope plane's width sets the plot and the history length; the plates lie around it.
  ILoudnessScope* scope = Plug()->mScope;
  const Artwork plane = LoadArtwork(117);
  // Wider than 41 leaves a plot of at least two points, so the time range checked below is above
  // zero.
  ASSERT_GT(plane.frameWidth, 41);
  ASSERT_GT(plane.frameHeight, 10);
  EXPECT_EQ(scope->mPlotWidth, plane.frameWidth - 40);
  EXPECT_EQ(scope->mCapacity, scope->mPlotWidth);
  // The history holds one point per plot pixel, and n points span n - 1 intervals of 100 ms. A
  // plane 441 pixels wide would give 401 points and a range of 40000 ms.
  EXPECT_EQ(scope->mTimeRange, (scope->mPlotWidth - 1) * 100.0);
  const IRECT plate = Control(22)->mArea;
  EXPECT_EQ(Control(24)->mArea, plate);
  EXPECT_LE(plate.left, scope->mArea.left);
  EXPECT_LE(plate.top, scope->mArea.top);
  EXPECT_GE(plate.right, scope->mArea.right);
  EXPECT_GE(plate.bottom, scope->mArea.bottom);
  EXPECT_LE(plate.right, 928) << "the plates run into the scope switches";
  EXPECT_LE(plate.bottom, 584);
}

// The plug-in remembers these two controls by list position, so a change in the order of
// attachment must keep the stored positions and the table in step.
TEST_F(MalvorenLayoutTest, GainDisplayAndScopeAreWhereThePlugInLooksForThem) {
  EXPECT_EQ(Plug()->mGainDisplayControl, 3);
  EXPECT_EQ(Plug()->mScopeControl, 23);
  // The cast brings the scope pointer to the base type the list stores before the two are
  // compared.
  EXPECT_EQ(Control(23), static_cast<IControl*>(Plug()->mScope));
  EXPECT_EQ(Plug()->mScope->mMsPerPoint, 100.0);
  EXPECT_TRUE(Control(3)->mHidden);
  for (int i = 0; i < 36; ++i) {
    if (i == 3) continue;
    EXPECT_FALSE(Control(i)->mHidden) << "control " << i;
  }
}

TEST_F(MalvorenLayoutTest, EveryControlShowsItsParametersDefault) {
  for (const Row& row : kRows) {
    if (row.param < 0) continue;
    SCOPED_TRACE("control " + std::to_string(row.index));
    const IParam* param = Plug()->GetParam(row.param);
    // The expected value is the parameter's initial one, normalized through the parameter's own
    // mapping, so a control that skipped that mapping would differ on any non-linear range.
    EXPECT_DOUBLE_EQ(Control(row.index)->mNormValue,
                     param->ValueToNormalized(param->mInitialValue));
    EXPECT_DOUBLE_EQ(Control(row.index)->mResetValue,
                     param->ValueToNormalized(param->mInitialValue));
  }
  // The mode menu lists the parameter's three display texts.
  auto* menu = dynamic_cast<IMyPopupMenu*>(Control(10));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->mItemCount, 3);
}

// ---- Clicks through the editor's dispatch ----

struct HitCase {
  const char* what;
  int x;
  int y;
  // A position in the control list, not a parameter number; 0 is the backdrop.
  int control;  // the control the mouse-down reaches
};

// Each point is chosen by which areas cover it. At (570, 25) both the click area, 424 to 584, and
// the timing knob, 552 to 604, contain it. At (615, 30) both have ended, leaving the hidden
// display over the backdrop.
TEST_F(MalvorenLayoutTest, ClicksReachTheTopmostVisibleControl) {
  const HitCase cases[] = {
      // Inside the hidden CurrentGain display only: the click falls through to the background.
      {"hidden gain display", 615, 30, 0},
      // Click area, gain display and timing knob overlap: the knob, attached last, wins.
      {"click area under the timing knob", 570, 25, 21},
      {"click area alone", 440, 30, 1},
      {"overlay over the scope", 400, 380, 24},
      {"scope-view knob", 60, 230, 25},
      {"third automation button", 940, 40, 6},
  };
  for (const HitCase& hit : cases) {
    SCOPED_TRACE(hit.what);
    IMouseMod mod;
    mod.left = true;
    // Press and release are sent separately, unlike in Click, so that the captured control can be
    // read while the button is still down.
    Editor()->DispatchMouseDown(hit.x, hit.y, &mod);
    EXPECT_EQ(Editor()->mCapturedControl, hit.control);
    Editor()->DispatchMouseUp(hit.x, hit.y, &mod);
  }
}

TEST_F(MalvorenLayoutTest, TheHiddenGainDisplayIsNeverDrawnNorClicked) {
  IMouseMod mod;
  mod.left = true;
  const double before = Plug()->GetParam(kCurrentGain)->mCurrent;
  Click(615, 30, mod);
  EXPECT_EQ(Plug()->GetParam(kCurrentGain)->mCurrent, before);

  // A full redraw paints every visible control and leaves the hidden one dirty.
  IRECT all(0, 0, 1008, 584);
  // The same rectangle goes to both calls, so the redraw covers whatever the collection left in
  // it.
  ASSERT_TRUE(Editor()->CollectDirtyArea(&all));
  Editor()->RedrawArea(&all);
  // Control 1 draws no bitmap but is not hidden, so it too counts as painted.
  EXPECT_FALSE(Control(1)->NeedsPaint());
  EXPECT_FALSE(Control(23)->NeedsPaint());
  EXPECT_TRUE(Control(3)->NeedsPaint());
}

TEST_F(MalvorenLayoutTest, ThePlainClickOnTheClickAreaChangesNothing) {
  const std::vector<double> before = ParamValues();
  IMouseMod mod;
  mod.left = true;
  Click(440, 30, mod);
  EXPECT_EQ(ParamValues(), before);
  // The folder is fresh for each test, so a dump found here could only come from the plain click,
  // and one found at the end only from the Shift click.
  EXPECT_FALSE(FileExists(DumpPath()));

  // With Shift held the same click writes the dump beside the bundle.
  mod.shift = true;
  Click(440, 30, mod);
  EXPECT_EQ(ParamValues(), before);
  EXPECT_TRUE(FileExists(DumpPath()));
}

// The switch alternates between 1 and 0, and the clear must follow on both edges. Four clicks give
// 1, 0, 1, 0, so a handler that reacted only to 1 would fail on the second.
TEST_F(MalvorenLayoutTest, ScopeResetAlternatesAndClearsTheScopeOnEveryClick) {
  ILoudnessScope* scope = Plug()->mScope;
  IMouseMod mod;
  mod.left = true;
  for (int click = 1; click <= 4; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    scope->PushPoint(-20.0, -20.0, 0.0, 1.0);
    scope->PushPoint(-21.0, -21.0, 0.5, 1.0);
    // Exactly two also proves that the previous click left the scope empty.
    ASSERT_EQ(scope->mCount.load(), 2);
    Click(935, 485, mod);
    EXPECT_EQ(Plug()->GetParam(kScopeReset)->mCurrent, click % 2 == 1 ? 1.0 : 0.0);
    EXPECT_EQ(scope->mCount.load(), 0);
  }
}

TEST_F(MalvorenLayoutTest, TheAutomationButtonsSelectTheirModesAndOpenNoPrompt) {
  IMouseMod mod;
  mod.left = true;
  // Off comes last, after Read, so that each click has to change the value. The x positions go
  // with the modes in order: middle, right and left button.
  const double modes[] = {kAutomationWrite, kAutomationRead, kAutomationOff};
  const int xs[] = {890, 930, 860};
  for (int i = 0; i < 3; ++i) {
    Click(xs[i], 40, mod);
    EXPECT_EQ(Plug()->GetParam(kAutomation)->mCurrent, modes[i]);
  }
  // A secondary click would open the value prompt on a knob; here it changes nothing.
  IMouseMod right = mod;
  // The copy keeps the left flag, so both buttons are down. The point lies on the Read button
  // while the mode is Off, so a click handled as a plain one would show up as Read.
  right.right = true;
  Click(930, 40, right);
  EXPECT_EQ(Plug()->GetParam(kAutomation)->mCurrent, kAutomationOff);
}

}  // namespace
