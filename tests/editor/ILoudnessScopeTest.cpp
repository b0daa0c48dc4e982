#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControlRecordingGraphics.h"
#include "ILoudnessScope.h"

namespace {

using enum ILoudnessScope::ColorRole;

// Non-zero and unequal, so a coordinate measured from the editor's origin, or with x and y
// exchanged, gives a wrong number in the checks.
constexpr int kScopeX = 142;
constexpr int kScopeY = 217;

// A plane of 240 by 130 pixels: a plot of 200 by 120, so one pixel is one dB over the full
// window and the history holds 200 points (19.9 s at 100 ms per point).
IBitmapInfo Plane(int width = 240, int height = 130) {
  IBitmapInfo bitmap;
  bitmap.width = width;
  bitmap.height = height;
  // An arbitrary but recognisable id: the grid test looks for 117 to prove that the overlay is
  // this bitmap.
  bitmap.id = 117;
  return bitmap;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty history and the
// full window. The plane must stay declared before the scope: members are built in declaration
// order, and the scope's constructor receives the plane's address.
class ScopeTest : public ::testing::Test {
 protected:
  ControlRecordingGraphics graphics{nullptr};
  IBitmapInfo plane = Plane();
  ILoudnessScope scope{nullptr, kScopeX, kScopeY, &plane, 100.0};

  // Clears the recording first, so a test that paints twice counts only the second picture's
  // lines. Paint must return true even when the screen is off and nothing is drawn.
  void Paint() {
    graphics.ClearDrawing();
    EXPECT_TRUE(scope.Paint(&graphics));
  }
  int PlotLeft() const { return scope.mPlotArea.left; }
  int PlotRight() const { return scope.mPlotArea.left + scope.mPlotWidth; }
  // Rows grow downwards, so expected levels are subtracted from this edge: -12 dB is 78 pixels
  // above -90 dB and lands at PlotBottom() - 78.
  int PlotBottom() const { return scope.mPlotArea.bottom; }
  // References far outside the window, so that only what a test sets is drawn.
  void HideReferences() { scope.SetReferences(-500, -500, -500, -500, -500, 0); }
  // Looks the colour up in the scope's own table, so it finds a curve by its role but cannot
  // notice a wrong entry in that table. EveryReferenceLineAndCurveInItsOwnColour covers this with
  // literal colours.
  std::vector<ControlRecordingGraphics::Line> CurveLines(int colour) const {
    return graphics.LinesOf(scope.mColors[colour]);
  }
};

TEST_F(ScopeTest, ConstructionFollowsTheBitmap) {
  // The right and bottom edges are position plus bitmap size: 142 + 240 = 382 and 217 + 130 = 347.
  // The plot is inset by 20 pixels at the left and right and by 5 at the top and bottom.
  EXPECT_EQ(scope.mArea, IRECT(142, 217, 382, 347));
  EXPECT_EQ(scope.mPlotArea, IRECT(162, 222, 362, 342));
  EXPECT_EQ(scope.mPlotWidth, 200);
  EXPECT_EQ(scope.mPlotHeight, 120);
  EXPECT_EQ(scope.mCapacity, 200);
  EXPECT_EQ(scope.mLastIndex, 199);
  EXPECT_EQ(scope.mCount.load(), 0);
  // 200 points have 199 gaps between them, so the range is 199 * 100 ms, not 200 * 100 ms.
  EXPECT_DOUBLE_EQ(scope.mTimeRange, 19900.0);
  EXPECT_DOUBLE_EQ(scope.mTimeViewEnd.load(), 19900.0);
  EXPECT_EQ(scope.mParamIndex, -1);
  EXPECT_EQ(scope.mChannelBlend.mMethod, IChannelBlend::kBlendAlpha);
  EXPECT_EQ(scope.mColors[kGrid3DbColor], IColor(255, 63, 63, 63));
  EXPECT_EQ(scope.mColors[kRideCurveColor], IColor(255, 255, 255, 127));
}

// Zoom 1 shows the whole range and zoom 0 the smallest window, 9 dB or 1000 ms. Offset places the
// window within the room left over, so at zoom 1 it has no effect, as the first two cases show.
TEST_F(ScopeTest, ViewWindowsFollowZoomAndOffset) {
  struct Case {
    double zoom, offset, dbBottom, dbTop, timeStart, timeEnd;
  };
  const Case cases[] = {
      {1.0, 0.0, -90.0, 30.0, 0.0, 19900.0},
      {1.0, 1.0, -90.0, 30.0, 0.0, 19900.0},
      {0.0, 1.0, 21.0, 30.0, 18900.0, 19900.0},
      {0.0, 0.0, -90.0, -81.0, 0.0, 1000.0},
      // dB: range 9 + 111 * 0.5 = 64.5, shift 55.5 * 0.5; time: span 10450, shift 9450 * 0.5.
      {0.5, 0.5, -62.25, 2.25, 4725.0, 15175.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " offset " << c.offset);
    // Each setter reads the other's stored value: set both orders.
    scope.SetDbZoom(c.zoom);
    // The dB pair is set zoom first and the time pair offset first. The previous case's values are
    // still stored, so a setter that failed to recompute both ends of the window would leave stale
    // limits here.
    scope.SetDbOffset(c.offset);
    scope.SetTimeOffset(c.offset);
    scope.SetTimeZoom(c.zoom);
    EXPECT_DOUBLE_EQ(scope.mDbViewBottom.load(), c.dbBottom);
    EXPECT_DOUBLE_EQ(scope.mDbViewTop.load(), c.dbTop);
    EXPECT_DOUBLE_EQ(scope.mTimeViewStart.load(), c.timeStart);
    EXPECT_DOUBLE_EQ(scope.mTimeViewEnd.load(), c.timeEnd);
  }
}

// While there is room, a point goes to the write index and the index moves on. Once the history is
// full, the index stays on the last slot and older values move down one place per push.
TEST_F(ScopeTest, HistoryFillsThenScrollsKeepingTheNewestTwice) {
  const int capacity = scope.mCapacity;
  for (int v = 1; v <= 3; ++v) scope.PushPoint(v, 10 * v, 100 * v, v % 2);
  EXPECT_EQ(scope.mCount.load(), 3);
  EXPECT_EQ(scope.mWriteIndex.load(), 3);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[2].load(), 3.0);
  EXPECT_DOUBLE_EQ(scope.mOutputHistory[2].load(), 30.0);
  EXPECT_DOUBLE_EQ(scope.mGainHistory[2].load(), 300.0);
  EXPECT_DOUBLE_EQ(scope.mRideHistory[2].load(), 1.0);

  // Makes 201 pushes in all for 200 slots. Slot 0 then holds 3, so the values 1 and 2 are gone,
  // and 201 stands in both slot 198 and slot 199.
  for (int v = 4; v <= capacity + 1; ++v) scope.PushPoint(v, 0, 0, 0);
  EXPECT_EQ(scope.mCount.load(), capacity);
  EXPECT_EQ(scope.mWriteIndex.load(), scope.mLastIndex);
  // ASSERT rather than EXPECT, so a shifted history stops at its first wrong slot instead of
  // reporting up to 199 of them.
  for (int k = 0; k < capacity - 1; ++k) ASSERT_DOUBLE_EQ(scope.mInputHistory[k].load(), k + 3.0);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[capacity - 1].load(), capacity + 1.0);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[capacity - 2].load(), capacity + 1.0);

  // One more push on a full history moves everything by exactly one: slot 0 goes from 3 to 4, and
  // the new value again reaches the last slot but one.
  scope.PushPoint(-1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[capacity - 2].load(), -1.0);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[0].load(), 4.0);

  // Clearing resets the count and the write index together; the next point must land in slot 0 and
  // be the only one counted.
  scope.ClearHistory();
  EXPECT_EQ(scope.mCount.load(), 0);
  EXPECT_EQ(scope.mWriteIndex.load(), 0);
  scope.PushPoint(7, 0, 0, 0);
  EXPECT_DOUBLE_EQ(scope.mInputHistory[0].load(), 7.0);
  EXPECT_EQ(scope.mCount.load(), 1);
}

TEST_F(ScopeTest, FullWindowGridZeroLineAndLabels) {
  HideReferences();
  Paint();
  // Every 3 dB from -90 to +30, and every 6 dB.
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kGrid3DbColor]).size(), 41u);
  // Both ends of the window carry a line, hence one more than the number of steps: 120 / 3 + 1 =
  // 41 and 120 / 6 + 1 = 21.
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kGrid6DbColor]).size(), 21u);
  for (const auto& line : graphics.LinesOf(scope.mColors[kGrid3DbColor])) {
    EXPECT_TRUE(line.horizontal());
    EXPECT_TRUE(line.antialias);
    EXPECT_EQ(line.x1, PlotLeft());
    EXPECT_EQ(line.x2, PlotRight());
  }
  // One pixel per dB: -90 on the plot's bottom edge, +30 on its top.
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kGrid3DbColor]).front().y1, PlotBottom());
  // Grid lines are recorded from the lowest level upwards, which is why the front one is -90 dB
  // and the back one +30 dB.
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kGrid3DbColor]).back().y1, PlotBottom() - 120);

  std::vector<std::string> dbLabels;
  for (const auto& text : graphics.texts)
    if (text.align == IText::kJustifyTrailing) dbLabels.push_back(text.text);
  // Labels come every 12 dB. The "0" is missing from its place between "-12" and "12" because it
  // is drawn after the loop's labels, together with the zero line; the comparison depends on that
  // order.
  const std::vector<std::string> expected = {"-84", "-72", "-60", "-48", "-36",
                                             "-24", "-12", "12",  "24",  "0"};
  EXPECT_EQ(dbLabels, expected);
  // The "-12" label: at y = bottom - 78, in a 10 by 10 box one font size left of the plot.
  const auto& minus12 = graphics.texts[6];
  EXPECT_EQ(minus12.rect,
            IRECT(PlotLeft() - 11, PlotBottom() - 78 - 5, PlotLeft() - 1, PlotBottom() - 78 + 5));
  EXPECT_EQ(minus12.color, kColorWhite);
  EXPECT_EQ(minus12.size, 11);

  // The 0 dB line: white, antialiased, 90 pixels above the bottom.
  int zeroLines = 0;
  // The time ticks use the same colour, so only horizontal lines on the 0 dB row are counted.
  for (const auto& line : graphics.LinesOf(scope.mColors[kZeroDbColor]))
    zeroLines += line.horizontal() && line.y1 == static_cast<float>(PlotBottom() - 90);
  EXPECT_EQ(zeroLines, 1);

  // The overlay comes last, over the whole area from its top-left corner.
  ASSERT_FALSE(graphics.log.empty());
  EXPECT_EQ(graphics.log.back(), ControlRecordingGraphics::kPart);
  ASSERT_EQ(graphics.parts.size(), 1u);
  EXPECT_EQ(graphics.parts[0].bitmapId, 117);
  EXPECT_EQ(graphics.parts[0].dest, scope.mArea);
  EXPECT_EQ(graphics.parts[0].srcX, 0);
  EXPECT_EQ(graphics.parts[0].srcY, 0);
}

TEST_F(ScopeTest, FractionalBottomDrawsTwoLinesForZeroDb) {
  HideReferences();
  // The offset setter works from the stored zoom; together they give a window whose bottom is not
  // a whole number of dB.
  scope.SetDbZoom(0.5);
  scope.SetDbOffset(0.5);  // -62.25 .. 2.25: u = -0.25 and 0.75 both truncate to 0
  Paint();
  int zeroGridLines = 0;
  // The grid advances in 1 dB steps from the fractional bottom and picks its lines by the
  // truncated level, so both steps around zero match. With 120 pixels for 64.5 dB they lie nearly
  // two pixels apart and count as separate lines.
  for (const auto& line : graphics.LinesOf(scope.mColors[kGrid6DbColor]))
    zeroGridLines += line.y1 == static_cast<float>(scope.DbToY(-0.25)) ||
                     line.y1 == static_cast<float>(scope.DbToY(0.75));
  EXPECT_EQ(zeroGridLines, 2);
}

TEST_F(ScopeTest, TimeAxisTicksEverySecondAndLabelsEveryFive) {
  HideReferences();
  Paint();
  // The time axis lies on the 0 dB line, 90 pixels up, and not on the plot's bottom edge.
  const int y0 = PlotBottom() - 90;
  std::vector<float> tickXs;
  for (const auto& line : graphics.LinesOf(scope.mColors[kZeroDbColor])) {
    if (line.horizontal()) continue;
    EXPECT_EQ(line.y1, y0 - 5);
    EXPECT_EQ(line.y2, y0 + 5);
    EXPECT_TRUE(line.antialias);
    tickXs.push_back(line.x1);
  }
  ASSERT_EQ(tickXs.size(), 20u);  // 0 .. 19 s
  EXPECT_EQ(tickXs[0], PlotLeft());
  EXPECT_EQ(tickXs[1], scope.TimeToX(1000.0));
  EXPECT_EQ(tickXs[1], PlotLeft() + 10);  // trunc(200 * 1000 / 19900)

  std::vector<std::string> seconds;
  for (const auto& text : graphics.texts) {
    if (text.align != IText::kJustifyCenter) continue;
    seconds.push_back(text.text);
    EXPECT_EQ(text.rect.top, y0 - 5 - 11);
  }
  // The axis ends at 19.9 s, so 15 is the last multiple of five that gets a label.
  EXPECT_EQ(seconds, (std::vector<std::string>{"0", "5", "10", "15"}));
  // With the references hidden, the time labels are the last texts drawn, so the back one is "15".
  // Its box starts 3 pixels left of its tick at trunc(200 * 15000 / 19900) = 150.
  EXPECT_EQ(graphics.texts.back().rect.left, scope.TimeToX(15000.0) - 3);
}

TEST_F(ScopeTest, WindowWithoutZeroDbHasNoZeroLineAndNoTimeAxis) {
  scope.SetDbZoom(0.0);  // -90 .. -81
  // The arguments are target, noise, range minimum, range maximum, idle gain and detector mode.
  // The target sits exactly on the top edge and the noise exactly on the bottom edge, and neither
  // may be drawn.
  scope.SetReferences(-81.0, -90.0, -85.0, -500.0, -500.0, 0);
  Paint();
  for (const auto& line : graphics.LinesOf(kColorWhite)) EXPECT_TRUE(line.horizontal());
  for (const auto& text : graphics.texts) {
    EXPECT_NE(text.align, IText::kJustifyCenter);
    EXPECT_NE(text.text, "0");
  }
  // Of the three references only -85 lies strictly inside the window.
  const auto rangeMin = graphics.LinesOf(scope.mColors[kRangeMinColor]);
  ASSERT_EQ(rangeMin.size(), 1u);
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kTargetColor]).size(), 0u);
  EXPECT_EQ(graphics.LinesOf(kColorWhite).size(), 1u);  // its first line; no noise line
}

TEST_F(ScopeTest, ReferenceLinesAndTheirLabels) {
  scope.SetReferences(-24.0, -60.0, -12.0, 12.0, -6.0, 0);
  Paint();
  struct Expect {
    int colour;
    double level;
  };
  for (const Expect& e : {Expect{kTargetColor, -24.0}, Expect{kRangeMinColor, -12.0},
                          Expect{kRangeMaxColor, 12.0}, Expect{kIdleGainColor, -6.0}}) {
    SCOPED_TRACE(e.level);
    const int y = PlotBottom() - static_cast<int>(e.level + 90.0);
    const auto second = graphics.LinesOf(scope.mColors[e.colour]);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].y1, y + 1);
    EXPECT_FALSE(second[0].antialias);
    EXPECT_EQ(second[0].x1, PlotLeft());
    EXPECT_EQ(second[0].x2, PlotRight());
  }
  // The first line of each is white and not antialiased: five of them, the noise's own second
  // line (white too) makes six.
  int plainWhite = 0;
  for (const auto& line : graphics.LinesOf(kColorWhite)) plainWhite += !line.antialias;
  EXPECT_EQ(plainWhite, 6);
  // Labels right of the plot, in drawing order target, noise, minimum, maximum, idle.
  std::vector<std::string> labels;
  for (const auto& text : graphics.texts)
    if (text.rect.left == PlotRight() + 5) labels.push_back(text.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"-24", "-60", "-12", "12", "-6"}));
}

// Compares with literal colours instead of the scope's table, so two exchanged table entries would
// fail here even though the tests that look colours up by role still pass.
TEST_F(ScopeTest, EveryReferenceLineAndCurveInItsOwnColour) {
  // Levels and curve values all apart, so each colour's one line tells which element drew it.
  scope.SetReferences(-24.0, -60.0, -12.0, 12.0, -6.0, 0);
  // Two equal points make one flat segment per curve. The ride value of 1 is drawn at +10 dB,
  // which is why the table below expects 10.
  scope.PushPoint(-30.0, -40.0, 3.0, 1.0);
  scope.PushPoint(-30.0, -40.0, 3.0, 1.0);
  Paint();
  struct Case {
    const char* element;
    IColor colour;
    double level;  // dB at the line's left end; a reference line's coloured half lies one below
    bool reference;
  };
  const Case cases[] = {
      {"target", IColor(255, 0, 255, 0), -24.0, true},
      {"range minimum", IColor(255, 255, 0, 0), -12.0, true},
      {"range maximum", IColor(255, 0, 0, 255), 12.0, true},
      {"idle gain", IColor(255, 255, 255, 0), -6.0, true},
      {"input", IColor(255, 255, 127, 127), -30.0, false},
      {"output", IColor(255, 127, 127, 255), -40.0, false},
      {"gain", IColor(255, 127, 255, 127), 3.0, false},
      {"ride", IColor(255, 255, 255, 127), 10.0, false},
  };
  for (const Case& c : cases) {
    const auto lines = graphics.LinesOf(c.colour);
    ASSERT_EQ(lines.size(), 1u) << c.element;
    const int y = PlotBottom() - static_cast<int>(c.level + 90.0) + (c.reference ? 1 : 0);
    EXPECT_EQ(lines[0].y1, y) << c.element;
    EXPECT_EQ(lines[0].antialias, !c.reference) << c.element;
  }
  // The noise line is white throughout: both its halves are in the label colour.
  const float noiseY = static_cast<float>(PlotBottom() - 30);
  int noiseHalves = 0;
  for (const auto& line : graphics.LinesOf(IColor(255, 255, 255, 255)))
    noiseHalves += !line.antialias && (line.y1 == noiseY || line.y1 == noiseY + 1.0f);
  EXPECT_EQ(noiseHalves, 2);
}

// Mode 2 removes the target's line and its label, while the other four references keep theirs in
// the same order.
TEST_F(ScopeTest, DetectorModeTwoDropsOnlyTheTargetLine) {
  scope.SetReferences(-24.0, -60.0, -12.0, 12.0, -6.0, 2);
  Paint();
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kTargetColor]).size(), 0u);
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kRangeMinColor]).size(), 1u);
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kRangeMaxColor]).size(), 1u);
  EXPECT_EQ(graphics.LinesOf(scope.mColors[kIdleGainColor]).size(), 1u);
  std::vector<std::string> labels;
  for (const auto& text : graphics.texts)
    if (text.rect.left == PlotRight() + 5) labels.push_back(text.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"-60", "-12", "12", "-6"}));
}

TEST_F(ScopeTest, CurvesNeedTwoPointsAndStartAtTheLeftEdge) {
  HideReferences();
  scope.PushPoint(-20.0, -30.0, 3.0, 1.0);
  Paint();
  // Walks the roles by number, which relies on the four curve colours being consecutive in the
  // enum, from input to ride.
  for (int colour = kInputCurveColor; colour <= kRideCurveColor; ++colour)
    EXPECT_TRUE(CurveLines(colour).empty());

  scope.PushPoint(-10.0, -30.0, 3.0, 0.0);
  Paint();
  const auto input = CurveLines(kInputCurveColor);
  ASSERT_EQ(input.size(), 1u);
  EXPECT_EQ(input[0].x1, PlotLeft());
  EXPECT_EQ(input[0].x2, PlotLeft() + 1);  // trunc(200 * 100 / 19900)
  EXPECT_EQ(input[0].y1, PlotBottom() - 70);
  EXPECT_EQ(input[0].y2, PlotBottom() - 80);
  EXPECT_TRUE(input[0].antialias);
  // The ride state is drawn ten times larger: 1 at +10 dB, 0 at 0 dB.
  const auto ride = CurveLines(kRideCurveColor);
  ASSERT_EQ(ride.size(), 1u);
  EXPECT_EQ(ride[0].y1, PlotBottom() - 100);
  EXPECT_EQ(ride[0].y2, PlotBottom() - 90);

  // The show flags act per curve and at paint time: the points stay in the history, and the gain
  // curve is still drawn.
  scope.mShowOutput = 0;
  Paint();
  EXPECT_TRUE(CurveLines(kOutputCurveColor).empty());
  EXPECT_EQ(CurveLines(kGainCurveColor).size(), 1u);
}

TEST_F(ScopeTest, CurveValuesOutsideTheWindowStayOnItsEdges) {
  HideReferences();
  // Leaves the input as the only curve, so the one segment found runs from the top edge, for 200
  // dB, to the bottom edge, for -200 dB.
  scope.mShowOutput = scope.mShowGain = scope.mShowRide = 0;
  scope.PushPoint(200.0, 0, 0, 0);
  scope.PushPoint(-200.0, 0, 0, 0);
  Paint();
  const auto input = CurveLines(kInputCurveColor);
  ASSERT_EQ(input.size(), 1u);
  EXPECT_EQ(input[0].y1, PlotBottom() - 120);
  EXPECT_EQ(input[0].y2, PlotBottom());
}

TEST_F(ScopeTest, OnlySegmentsInsideTheTimeWindowAreDrawn) {
  HideReferences();
  for (int i = 0; i < 50; ++i) scope.PushPoint(-30.0, -40.0, 0.0, 0.0);
  scope.SetTimeZoom(0.0);  // 0 .. 1000 ms: segments up to point 10
  Paint();
  const auto input = CurveLines(kInputCurveColor);
  // Point 10 lies at 10 * 100 = 1000 ms, exactly on the window's right edge, so the segment ending
  // there is still drawn and the one starting there is not.
  ASSERT_EQ(input.size(), 10u);
  EXPECT_EQ(input.front().x1, PlotLeft());
  EXPECT_EQ(input.back().x2, PlotRight());
}

TEST_F(ScopeTest, ScreenOffDrawsNothingAtAll) {
  scope.PushPoint(-20, -20, 0, 1);
  scope.PushPoint(-20, -20, 0, 1);
  // Switches off the overlay bitmap as well as the plot, so the log must be completely empty.
  scope.mScreenOn = 0;
  Paint();
  EXPECT_TRUE(graphics.log.empty());
  // The history keeps filling meanwhile.
  scope.PushPoint(-20, -20, 0, 1);
  EXPECT_EQ(scope.mCount.load(), 3);
}

TEST(ScopeSmallBitmapTest, TooSmallOrMissingBitmapKeepsTwoPlacesAndDrawsOnlyTheOverlay) {
  ControlRecordingGraphics graphics(nullptr);
  IBitmapInfo small = Plane(30, 8);
  // The cast is needed because the loop's braced list must have one element type, and a bare
  // nullptr would stop its deduction. A null bitmap has to behave like one too small for the
  // margins: 30 - 40 and 8 - 10 both end at 0.
  for (IBitmapInfo* bitmap : {&small, static_cast<IBitmapInfo*>(nullptr)}) {
    ILoudnessScope scope(nullptr, 10, 10, bitmap, 100.0);
    EXPECT_EQ(scope.mPlotWidth, 0);
    EXPECT_EQ(scope.mPlotHeight, 0);
    EXPECT_EQ(scope.mCapacity, 2);
    // Two places are the least that leave one gap between points, which keeps the time range above
    // zero; time positions are scaled by dividing by such a range.
    EXPECT_GT(scope.mTimeRange, 0.0);
    for (int i = 0; i < 5; ++i) scope.PushPoint(i, i, i, 1.0);
    EXPECT_EQ(scope.mCount.load(), 2);
    EXPECT_DOUBLE_EQ(scope.mInputHistory[1].load(), 4.0);
    // Both passes share one recorder, so without this the second would count two overlays.
    graphics.ClearDrawing();
    EXPECT_TRUE(scope.Paint(&graphics));
    EXPECT_TRUE(graphics.lines.empty());
    EXPECT_TRUE(graphics.texts.empty());
    EXPECT_EQ(graphics.parts.size(), 1u);
  }
}

}  // namespace
