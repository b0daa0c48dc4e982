/*
 * Checks the editor's control list, its repaint cycle and the way values travel between controls,
 * parameters and host. A repaint takes two calls in order: CollectDirtyArea joins the areas of the
 * visible dirty controls, then RedrawArea paints the visible controls that meet that area and
 * clears their marks. Collections that find nothing dirty drive the idle count instead. Value
 * tests look at the control, the parameter and the recorded host events together, because some
 * paths must stay silent towards the host.
 */
#include <gtest/gtest.h>

#include "EditorPlug.h"
#include "IBitmapControl.h"

namespace {

// No backdrop is added here, so the first control a test adds has index 0.
class EditorCoreTest : public ::testing::Test {
 protected:
  EditorPlug plug;
  RecordingGraphics& editor = plug.Editor();

  RecordingControl* Add(IRECT area, int paramIdx = -1) { return plug.AddControl(area, paramIdx); }
  // Clears both repaint flags directly. Going through RedrawArea would raise the paint counts and
  // record a present, which several tests count from zero.
  void CleanAll() {
    for (int i = 0; i < editor.mControlList.GetSize(); ++i) {
      editor.mControlList.Get(i)->mNeedsPaint = false;
      editor.mControlList.Get(i)->mRepaintPending = false;
    }
  }
};

TEST(EditorConstructionTest, FrameRateDefaultsTo25) {
  EditorPlug plug;
  struct Case {
    int fps;
    int expected;
  };
  // Zero and negative rates fall back to 25; a positive one such as 30 is kept.
  for (const Case c : {Case{0, 25}, Case{-5, 25}, Case{30, 30}}) {
    RecordingGraphics editor(&plug, 100, 50, c.fps);
    // Stops the ticking before the editor, which lives on the stack, is destroyed at the end of
    // the round.
    editor.StopTickThread();
    EXPECT_EQ(editor.mFrameRate, c.expected);
    EXPECT_EQ(editor.mEditorWidth, 100);
    EXPECT_EQ(editor.mEditorHeight, 50);
  }
}

TEST_F(EditorCoreTest, AddControlCountsUpAndTheBackdropShiftsEveryIndex) {
  RecordingControl* a = Add(IRECT(0, 0, 10, 10));
  // AddControl returns the new control's index. These numbers go stale below: the backdrop is put
  // in at 0, so the control that was first moves to index 1.
  EXPECT_EQ(editor.AddControl(new RecordingControl(&plug, IRECT())), 1);
  EXPECT_EQ(editor.AddControl(new RecordingControl(&plug, IRECT())), 2);
  // Gives the bitmap its size before the backdrop is installed, since the backdrop's area is taken
  // from it.
  editor.bitmapSizes[102] = {1008, 584};
  editor.InstallBackdrop(102, "resources/img/backplane.png");
  ASSERT_EQ(editor.mControlList.GetSize(), 4);
  EXPECT_EQ(editor.mControlList.Get(1), a);
  auto* backdrop = dynamic_cast<IBitmapControl*>(editor.mControlList.Get(0));
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->mArea, IRECT(0, 0, 1008, 584));
  EXPECT_EQ(backdrop->mChannelBlend.mMethod, IChannelBlend::kBlendCopy);
  EXPECT_EQ(backdrop->mParamIndex, -1);
  EXPECT_EQ(backdrop->mImage.id, 102);
}

TEST_F(EditorCoreTest, DirtyAreaIsTheUnionOfTheVisibleDirtyControls) {
  Add(IRECT(10, 10, 20, 20));
  Add(IRECT(30, 5, 40, 15));
  RecordingControl* hidden = Add(IRECT(500, 500, 600, 600));
  // The hidden control is dirty too; if it counted, the union would reach to (600, 600) instead of
  // ending at (40, 20).
  hidden->mHidden = true;
  IRECT area;
  EXPECT_TRUE(editor.CollectDirtyArea(&area));
  EXPECT_EQ(area, IRECT(10, 5, 40, 20));

  // A dirty control with an empty area still answers true, with an empty rectangle.
  CleanAll();
  Add(IRECT());
  IRECT empty;
  // A true result therefore does not promise an area with any size.
  EXPECT_TRUE(editor.CollectDirtyArea(&empty));
  EXPECT_TRUE(empty.Empty());
}

TEST_F(EditorCoreTest, IdleTickRunsEvery21stIdleCallAndADirtyControlRestartsTheCount) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10));
  CleanAll();
  IRECT area;
  for (int call = 1; call <= 20; ++call) EXPECT_FALSE(editor.CollectDirtyArea(&area));
  EXPECT_EQ(control->Count(RecordingControl::kIdle), 0);
  EXPECT_FALSE(editor.CollectDirtyArea(&area));  // the 21st
  EXPECT_EQ(control->Count(RecordingControl::kIdle), 1);
  for (int call = 1; call <= 21; ++call) editor.CollectDirtyArea(&area);  // the 42nd
  EXPECT_EQ(control->Count(RecordingControl::kIdle), 2);

  for (int call = 1; call <= 10; ++call) editor.CollectDirtyArea(&area);
  // Ten idle calls have been counted by now. If the mark did not restart the count, the eleventh
  // of the twenty calls below would already run an idle tick.
  control->MarkDirty(false);
  EXPECT_TRUE(editor.CollectDirtyArea(&area));
  // The mark has to be painted away first; while it stands, every collection finds a dirty control
  // and no call counts as idle.
  editor.RedrawArea(&area);
  for (int call = 1; call <= 20; ++call) editor.CollectDirtyArea(&area);
  EXPECT_EQ(control->Count(RecordingControl::kIdle), 2);
  editor.CollectDirtyArea(&area);
  EXPECT_EQ(control->Count(RecordingControl::kIdle), 3);
}

TEST_F(EditorCoreTest, RedrawPaintsOverlappingVisibleControlsBackToFrontAndPresents) {
  RecordingControl* touchingRight = Add(IRECT(50, 10, 60, 20));  // left == rect.right: painted
  RecordingControl* touchingBelow = Add(IRECT(10, 50, 20, 60));  // top == rect.bottom: painted
  RecordingControl* outside = Add(IRECT(100, 100, 110, 110));
  RecordingControl* hidden = Add(IRECT(0, 0, 10, 10));
  hidden->mHidden = true;
  RecordingControl* suppressed = Add(IRECT(0, 0, 10, 10));
  suppressed->mPaintSuppressed = true;
  CleanAll();  // clean or dirty, an overlapping control is painted
  IRECT rect(0, 0, 50, 50);
  EXPECT_TRUE(editor.RedrawArea(&rect));
  EXPECT_EQ(touchingRight->paints, 1);
  EXPECT_EQ(touchingBelow->paints, 1);
  EXPECT_EQ(outside->paints, 0);
  EXPECT_EQ(hidden->paints, 0);
  EXPECT_EQ(suppressed->paints, 0);
  EXPECT_EQ(editor.mDrawArea, rect);
  // One present for the whole redraw, however many controls were painted.
  ASSERT_EQ(editor.presents.size(), 1u);

  // The other way round the rule does not hold: right == rect.left is not painted.
  RecordingControl* left = Add(IRECT(0, 0, 50, 50));
  // Starts exactly where the new control ends, at x = 50. That control was added after CleanAll
  // and so is still dirty when this redraw passes it by.
  IRECT right(50, 0, 100, 50);
  editor.RedrawArea(&right);
  EXPECT_EQ(left->paints, 0);
  EXPECT_TRUE(left->NeedsPaint());  // not drawn, so still dirty
}

TEST_F(EditorCoreTest, AMarkSetWhilePaintingIsDrawnAtTheNextTick) {
  // Paints as the scope's audio thread or a host push would land in the middle of a redraw.
  struct MarkedWhilePainting : RecordingControl {
    using RecordingControl::RecordingControl;
    // Marks itself on its first paint only, or it would stay dirty for ever. The mark is made
    // before the paint ends, so a redraw that cleared marks after painting would lose it.
    bool Paint(IGraphics* graphics) override {
      if (paints == 0) MarkDirty(false);
      return RecordingControl::Paint(graphics);
    }
  };
  auto* control = new MarkedWhilePainting(&plug, IRECT(10, 10, 20, 20));
  editor.AddControl(control);
  RecordingControl* plain = Add(IRECT(30, 10, 40, 20));
  IRECT whole(0, 0, 50, 50);
  editor.RedrawArea(&whole);
  EXPECT_FALSE(plain->NeedsPaint());
  IRECT area;
  ASSERT_TRUE(editor.CollectDirtyArea(&area));
  // Only the control that marked itself is collected; its neighbour was painted in the same pass
  // and stays clean.
  EXPECT_EQ(area, control->mArea);
  editor.RedrawArea(&area);
  EXPECT_FALSE(editor.CollectDirtyArea(&area));
}

TEST(EditorRedrawTest, AnEmptyListDrawsAndPresentsNothing) {
  EditorPlug plug;
  IRECT rect(0, 0, 10, 10);
  // The call still answers true, so the result does not tell whether anything was drawn.
  EXPECT_TRUE(plug.Editor().RedrawArea(&rect));
  EXPECT_TRUE(plug.Editor().presents.empty());
}

TEST_F(EditorCoreTest, UpdateParamControlsMovesEveryBoundControl) {
  RecordingControl* first = Add(IRECT(0, 0, 10, 10), FixturePlug::kSteps);
  RecordingControl* other = Add(IRECT(0, 0, 10, 10), FixturePlug::kGain);
  RecordingControl* second = Add(IRECT(0, 0, 10, 10), FixturePlug::kSteps);
  // The last argument says whether the value is already normalised: 7.0 with false becomes 0.7,
  // while 0.2 with true is taken as it stands.
  editor.UpdateParamControls(FixturePlug::kSteps, 7.0, false);  // plain: 7 of 0..10
  EXPECT_DOUBLE_EQ(first->mNormValue, 0.7);
  EXPECT_DOUBLE_EQ(second->mNormValue, 0.7);
  EXPECT_DOUBLE_EQ(other->mNormValue, 0.0);
  editor.UpdateParamControls(FixturePlug::kSteps, 0.2, true);
  EXPECT_DOUBLE_EQ(first->mNormValue, 0.2);
  EXPECT_DOUBLE_EQ(second->mNormValue, 0.2);
  EXPECT_TRUE(plug.mHostEvents.empty());  // nothing goes back to the host
}

TEST_F(EditorCoreTest, SetControlValueIgnoresIndicesOutsideTheList) {
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kGain);
  // Tries the index just before the list and the one just past it, the two nearest mistakes.
  editor.SetControlValue(-1, 0.9);
  editor.SetControlValue(editor.mControlList.GetSize(), 0.9);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.0);
  editor.SetControlValue(0, 0.9);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.9);
}

TEST_F(EditorCoreTest, HideParamControlsAndMarkAllDirty) {
  RecordingControl* bound = Add(IRECT(0, 0, 10, 10), FixturePlug::kMode);
  RecordingControl* other = Add(IRECT(0, 0, 10, 10));
  editor.HideParamControls(FixturePlug::kMode, true);
  EXPECT_TRUE(bound->mHidden);
  EXPECT_FALSE(other->mHidden);
  CleanAll();
  editor.MarkAllDirty(false);
  EXPECT_TRUE(bound->NeedsPaint() && other->NeedsPaint());
  EXPECT_TRUE(plug.mHostEvents.empty());
}

TEST_F(EditorCoreTest, EditParamViaControlsSendsOnlyAChangedValueAndTheEchoEndsTheChain) {
  plug.EnableEcho(0.0);
  RecordingControl* control = Add(IRECT(0, 0, 10, 10), FixturePlug::kSteps);
  // Sends the value the control already has, which must end before the parameter and the host hear
  // of it.
  editor.EditParamViaControls(FixturePlug::kSteps, control->mNormValue, true);
  EXPECT_TRUE(plug.mHostEvents.empty());

  editor.EditParamViaControls(FixturePlug::kSteps, 4.0, false);
  EXPECT_DOUBLE_EQ(plug.GetParam(FixturePlug::kSteps)->mCurrent, 4.0);
  EXPECT_DOUBLE_EQ(control->mNormValue, 0.4);
  EXPECT_EQ(plug.CountHostEvents(FakeHostPlug::HostEvent::kReport, FixturePlug::kSteps), 1);
  // The echo comes back once, finds the control already at 0.4 and goes no further; without that
  // stop, control and plug-in would call each other endlessly.
  EXPECT_EQ(plug.mEchoCount, 1);
}

TEST_F(EditorCoreTest, ResizeForgetsTheCaptureWithTheControlsAndAsksThePlugIn) {
  Add(IRECT(0, 0, 10, 10));
  editor.mCapturedControl = 0;
  // A last argument of 1 keeps the controls and with them the capture. With 0 below, the list is
  // emptied and the captured index has to go too, since it would name nothing.
  EXPECT_TRUE(editor.ResizeEditor(200, 100, 1));
  EXPECT_EQ(editor.mControlList.GetSize(), 1);
  EXPECT_EQ(editor.mCapturedControl, 0);
  EXPECT_TRUE(editor.ResizeEditor(300, 150, 0));
  EXPECT_EQ(editor.mControlList.GetSize(), 0);
  EXPECT_EQ(editor.mCapturedControl, -1);
  EXPECT_EQ(editor.mEditorWidth, 300);
  EXPECT_EQ(plug.mResizeRequests, 2);
}

TEST(TickThreadPriorityTest, ThirtyTwoClampedToThePolicysRange) {
  EXPECT_EQ(IGraphics::TickThreadPriority(0, 0), 0);
  // 32 fits into 1 to 99 and is used as it is; a range of 40 to 60 raises it to 40 and one of 1 to
  // 20 lowers it to 20.
  EXPECT_EQ(IGraphics::TickThreadPriority(1, 99), 32);
  EXPECT_EQ(IGraphics::TickThreadPriority(40, 60), 40);
  EXPECT_EQ(IGraphics::TickThreadPriority(1, 20), 20);
}

}  // namespace
