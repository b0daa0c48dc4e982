/*
 * Drives a popup menu, a row of radio buttons and an invisible click area with simulated mouse
 * input, and checks what they store, draw and report. SetUp builds a control on the recording
 * plug-in and adds it to that plug-in's editor. A test then calls the mouse handlers directly or
 * goes through the editor's dispatch, and reads the outcome from the control's normalized value,
 * the parameter, and the records of the plug-in and the editor. Menu answers must be queued in the
 * editor before the click that opens the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlRecordingGraphics.h"
#include "IInvisibleClickControl.h"
#include "IMyPopupMenu.h"
#include "IRadioButtonsControl_3.h"

namespace {

// The left flag is set in every combination, also for a right click, so a control has to look at
// right to tell the two apart.
IMouseMod Mods(bool shift = false, bool alt = false, bool right = false) {
  IMouseMod mod;
  mod.left = true;
  mod.shift = shift;
  mod.alt = alt;
  mod.right = right;
  return mod;
}

// The height covers the whole strip: Strip(122, 60, 20, 3) gives a bitmap of 60 by 60 pixels with
// three frames of 20.
IBitmapInfo Strip(int id, int width, int frameHeight, int frames) {
  IBitmapInfo bitmap;
  bitmap.id = id;
  bitmap.width = width;
  bitmap.height = frameHeight * frames;
  bitmap.frames = frames;
  return bitmap;
}

class PopupTest : public ::testing::Test {
 protected:
  ControlsPlug plug;
  ControlRecordingGraphics& editor = plug.Editor();
  IBitmapInfo modes = Strip(122, 60, 20, 3);
  IMyPopupMenu* popup = nullptr;

  void SetUp() override {
    // The fixture's Mode: "Internal", "SideChain1", "SideChain2", currently the second.
    plug.GetParam(FixturePlug::kMode)->mCurrent = 1.0;
    popup = new IMyPopupMenu(&plug, 245, 123, FixturePlug::kMode, &modes);
    editor.AddControl(popup);
  }
  double Mode() const { return plug.GetParam(FixturePlug::kMode)->mCurrent; }
  bool Checked(int item) const {
    return popup->mMenu.ItemAt(item)->flags & IPopupMenuItem::kItemChecked;
  }
};

TEST_F(PopupTest, MenuHoldsTheDisplayTextsWithTheCurrentOneChecked) {
  // One frame, not the whole strip, sets the size: 245 + 60 = 305 and 123 + 60 / 3 = 143.
  EXPECT_EQ(popup->mArea, IRECT(245, 123, 305, 143));
  EXPECT_EQ(popup->mBitmapRect, popup->mArea);
  EXPECT_EQ(popup->mItemCount, 3);
  EXPECT_EQ(popup->mMenu.mChosenIndex, -1);
  ASSERT_EQ(popup->mMenu.ItemCount(), 3);
  EXPECT_STREQ(popup->mMenu.ItemAt(0)->text.Get(), "Internal");
  EXPECT_STREQ(popup->mMenu.ItemAt(2)->text.Get(), "SideChain2");
  EXPECT_FALSE(Checked(0));
  EXPECT_TRUE(Checked(1));
  EXPECT_EQ(popup->mMenu.ItemAt(0)->flags, 0);
}

TEST_F(PopupTest, ChoosingAnItemSetsItsValueAsAnEditorClick) {
  struct Case {
    int choice;
    double normalized;
    double mode;
  };
  // With three items the normalized value is the index divided by 2. The order 2, 0, 1 makes each
  // choice differ from the value before it.
  for (const Case& c : {Case{2, 1.0, 2.0}, Case{0, 0.0, 0.0}, Case{1, 0.5, 1.0}}) {
    SCOPED_TRACE(c.choice);
    editor.menuChoices.push_back(c.choice);
    editor.mMouseIsDown = true;  // as the dispatch leaves it for the click
    IMouseMod mod = Mods(false, false, true);
    plug.mSeen.clear();
    popup->MouseDown(250, 130, &mod);
    EXPECT_DOUBLE_EQ(popup->mNormValue, c.normalized);
    EXPECT_DOUBLE_EQ(Mode(), c.mode);
    EXPECT_TRUE(Checked(c.choice));
    ASSERT_EQ(plug.mSeen.size(), 1u);
    // The plug-in hears of the change while the button still counts as down; the flag is cleared
    // by the time MouseDown returns.
    EXPECT_TRUE(plug.mSeen[0].mouseIsDown);
    EXPECT_TRUE(plug.mSeen[0].mods.left);
    EXPECT_FALSE(editor.mMouseIsDown);
  }
  EXPECT_EQ(editor.menus.back().rect, popup->mArea);
}

TEST_F(PopupTest, DismissingStillPushesTheUnchangedValueOnce) {
  popup->mNormValue = 0.5;
  // Removes the check mark, so the one found in the recorded menu must have been set by MouseDown
  // itself. With no choice queued, the menu is dismissed.
  popup->mMenu.CheckOnly(-1);
  IMouseMod mod = Mods();
  popup->MouseDown(250, 130, &mod);
  ASSERT_EQ(editor.menus.size(), 1u);
  // The current item was checked before the menu opened.
  EXPECT_EQ(editor.menus[0].items[1].flags & IPopupMenuItem::kItemChecked,
            IPopupMenuItem::kItemChecked);
  EXPECT_DOUBLE_EQ(popup->mNormValue, 0.5);
  EXPECT_EQ(plug.ChangesOf(FixturePlug::kMode), 1);
  EXPECT_DOUBLE_EQ(Mode(), 1.0);
}

TEST_F(PopupTest, WheelStepsThroughTheItemsAndStopsAtTheEnds) {
  struct Case {
    double mode;
    int delta;
    double normalized;
  };
  const Case cases[] = {
      {1.0, 1, 0.0},   // a step up selects the previous item
      {0.0, 1, 0.0},   // stays at the first
      {1.0, -1, 1.0},  // a step down the next
      {2.0, -1, 1.0},  // stays at the last
      {2.0, 5, 0.0},
  };
  for (const Case& c : cases) {
    // Only the parameter is set, and the wheel steps from it, not from mNormValue: in the third
    // case mNormValue is still 0.0, yet a step down from item 1 gives 1.0.
    plug.GetParam(FixturePlug::kMode)->mCurrent = c.mode;
    IMouseMod mod = Mods();
    popup->MouseWheel(250, 130, &mod, c.delta);
    EXPECT_DOUBLE_EQ(popup->mNormValue, c.normalized);
  }
}

TEST_F(PopupTest, PaintShowsTheFrameOfTheChoice) {
  for (double value : {0.0, 0.5, 1.0}) {
    popup->mNormValue = value;
    editor.ClearDrawing();
    EXPECT_TRUE(popup->Paint(&editor));
    ASSERT_EQ(editor.frameCalls.size(), 1u);
    // Frames count from 1: a value of 0.5 is index 1 and shows frame 2.
    EXPECT_EQ(editor.frameCalls[0].frame, static_cast<int>(value * 2) + 1);
    EXPECT_EQ(editor.frameCalls[0].dest, popup->mBitmapRect);
  }
}

// With a single item, dividing the index by the item count less one would divide by 0. The value
// must stay 0.0 and not become NaN, which would fail these comparisons.
TEST_F(PopupTest, ParameterWithOneTextNeverGetsAnInvalidValue) {
  IParam* unused = plug.GetParam(FixturePlug::kUnused);
  unused->ConfigureEnum("Single", 0, 1);
  unused->AddDisplayText(0, "Only");
  auto* single = new IMyPopupMenu(&plug, 0, 0, FixturePlug::kUnused, &modes);
  editor.AddControl(single);
  editor.menuChoices.push_back(0);
  IMouseMod mod = Mods();
  single->MouseDown(1, 1, &mod);
  EXPECT_DOUBLE_EQ(single->mNormValue, 0.0);
  single->MouseWheel(1, 1, &mod, -1);
  EXPECT_DOUBLE_EQ(single->mNormValue, 0.0);
}

class RadioTest : public ::testing::Test {
 protected:
  ControlsPlug plug;
  ControlRecordingGraphics& editor = plug.Editor();
  IBitmapInfo button = Strip(119, 24, 16, 2);
  IRadioButtonsControl_3* radio = nullptr;

  void SetUp() override {
    // The layout's Automation buttons: 96 pixels wide, so the gap is (96 - 72) / 2 = 12.
    radio = new IRadioButtonsControl_3(&plug, IRECT(853, 33, 949, 129), FixturePlug::kMode, &button,
                                       &button, &button);
    editor.AddControl(radio);
  }
};

TEST_F(RadioTest, ButtonsSpanTheArea) {
  ASSERT_EQ(radio->mButtonRects.GetSize(), 3);
  // Left edges are 24 + 12 = 36 pixels apart, so the last button ends on the area's right edge,
  // 949. The height is one 16-pixel frame.
  EXPECT_EQ(radio->mButtonRects.Get()[0], IRECT(853, 33, 877, 49));
  EXPECT_EQ(radio->mButtonRects.Get()[1], IRECT(889, 33, 913, 49));
  EXPECT_EQ(radio->mButtonRects.Get()[2], IRECT(925, 33, 949, 49));
}

TEST_F(RadioTest, ClicksSelectButtonsAndPushEvenBetweenThem) {
  struct Case {
    int x, y;
    double value;
  };
  // Right and bottom edges are exclusive, so (912, 48) and (948, 48) are the last pixels inside
  // their buttons.
  const Case cases[] = {
      {853, 33, 0.0}, {912, 48, 0.5}, {925, 40, 1.0},
      {948, 48, 1.0}, {880, 40, 1.0},  // between two buttons: unchanged
      {860, 60, 1.0},                  // below them
  };
  int changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    IMouseMod mod = Mods();
    radio->MouseDown(c.x, c.y, &mod);
    EXPECT_DOUBLE_EQ(radio->mNormValue, c.value);
    EXPECT_EQ(plug.ChangesOf(FixturePlug::kMode), ++changes);
  }
}

TEST_F(RadioTest, RightClickDoesNothingAndAltResets) {
  radio->mNormValue = 1.0;
  IMouseMod right = Mods(false, false, true);
  radio->MouseDown(860, 40, &right);
  EXPECT_DOUBLE_EQ(radio->mNormValue, 1.0);
  EXPECT_EQ(plug.ChangesOf(FixturePlug::kMode), 0);
  EXPECT_TRUE(editor.menus.empty());

  IMouseMod altRight = Mods(false, true, true);
  radio->MouseDown(930, 40, &altRight);  // the default, "Internal", wins over the button
  EXPECT_DOUBLE_EQ(radio->mNormValue, 0.0);
  EXPECT_EQ(plug.ChangesOf(FixturePlug::kMode), 1);

  // Without a reset value, Alt falls through to the buttons (and past the prompt).
  radio->mResetValue = IControl::kNoResetValue;
  radio->MouseDown(930, 40, &altRight);
  EXPECT_DOUBLE_EQ(radio->mNormValue, 1.0);

  // Restored because a double click resets too; the pointer is over the third button, yet the
  // value goes to 0.0.
  radio->mResetValue = 0.0;
  IMouseMod mod = Mods();
  radio->MouseDoubleClick(930, 40, &mod);
  EXPECT_DOUBLE_EQ(radio->mNormValue, 0.0);
}

TEST_F(RadioTest, PaintLightsExactlyOneButton) {
  struct Case {
    double value;
    int lit;
  };
  // The nearest button lights, with halves rounding up: 0.24 * 2 = 0.48 gives 0, 0.25 * 2 = 0.5
  // gives 1 and 0.75 * 2 = 1.5 gives 2.
  for (const Case& c :
       {Case{0.0, 0}, Case{0.24, 0}, Case{0.25, 1}, Case{0.5, 1}, Case{0.75, 2}, Case{1.0, 2}}) {
    SCOPED_TRACE(c.value);
    radio->mNormValue = c.value;
    editor.ClearDrawing();
    EXPECT_TRUE(radio->Paint(&editor));
    ASSERT_EQ(editor.frameCalls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(editor.frameCalls[i].frame, i == c.lit ? 2 : 1);
      EXPECT_EQ(editor.frameCalls[i].dest, radio->mButtonRects.Get()[i]);
    }
  }
}

TEST(InvisibleClickTest, ClickSendsTheMessageWithTheClicksModifiers) {
  ControlsPlug plug;
  ControlRecordingGraphics& editor = plug.Editor();
  auto* area = new IInvisibleClickControl(&plug, IRECT(424, 16, 584, 64), 39);
  auto* disabled = new IInvisibleClickControl(&plug, IRECT(0, 500, 50, 550), -1);
  editor.AddControl(area);
  editor.AddControl(disabled);
  // The control is bound to no parameter; the 39 seen below as index is its message number.
  EXPECT_EQ(area->mParamIndex, -1);

  IMouseMod shift = Mods(true);
  editor.DispatchMouseDown(430, 20, &shift);
  editor.DispatchMouseUp(430, 20, &shift);
  ASSERT_EQ(plug.mSeen.size(), 1u);
  EXPECT_EQ(plug.mSeen[0].index, 39);
  EXPECT_TRUE(plug.mSeen[0].mouseIsDown);
  EXPECT_TRUE(plug.mSeen[0].mods.shift);

  // The second click of a double click sends nothing more; a negative message ignores clicks.
  editor.DispatchDoubleClick(430, 20, &shift);
  IMouseMod mod = Mods();
  editor.DispatchMouseDown(10, 510, &mod);
  EXPECT_EQ(plug.mSeen.size(), 1u);

  editor.ClearDrawing();
  EXPECT_TRUE(area->Paint(&editor));
  EXPECT_TRUE(editor.log.empty());
}

}  // namespace
