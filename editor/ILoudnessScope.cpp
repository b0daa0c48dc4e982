#include "ILoudnessScope.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "IChannelBlend.h"
#include "IGraphics.h"
#include "IText.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Label texts are short numbers ("-84", "0", "300"); the buffer is local to each paint.
constexpr int kLabelSize = 32;
// Labels are drawn into 10 by 10 boxes; the font's size sets where the box sits.
constexpr int kLabelBox = 10;
// Half the height of a second tick on the 0 dB line.
constexpr int kTickHalf = 5;

// Truncation toward zero as the coordinate formulas ask; a quotient beyond the int range (a view
// window of zero span, which a paint can see while a writer updates the window) or NaN gives a
// coordinate far off the bitmap instead of an undefined conversion.
int TruncToInt(double value) {
  constexpr double kLimit = 1 << 30;
  if (!(value == value)) return 0;
  if (value > kLimit) return 1 << 30;
  if (value < -kLimit) return -(1 << 30);
  return static_cast<int>(value);
}

// Into [low, high]; written out so a window that is momentarily inverted cannot trip std::clamp.
double ClampTo(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

std::atomic<double>* NewHistory(int places) {
  auto* history = new (std::nothrow) std::atomic<double>[static_cast<size_t>(places)];
  return history;
}

}  // namespace

ILoudnessScope::ILoudnessScope(IPlugBase* plug, int x, int y, IBitmapInfo* bitmap,
                               double msPerPoint)
    : IBitmapControl(plug, x, y, bitmap, IChannelBlend::kBlendAlpha),
      mOverlay(bitmap ? *bitmap : IBitmapInfo()),
      mMsPerPoint(msPerPoint),
      mPlotArea(mArea.left + kPlotInsetX, mArea.top + kPlotInsetY, mArea.right - kPlotInsetX,
                mArea.bottom - kPlotInsetY),
      mPlotHeight(std::max(0, mPlotArea.H())),
      mPlotWidth(std::max(0, mPlotArea.W())),
      mColors{
          kColorWhite,        // kLabelColor
          kColorDarkGray,     // kGrid3DbColor
          kColorGray,         // kGrid6DbColor
          kColorWhite,        // kZeroDbColor
          kColorWhite,        // kReferenceEdgeColor
          kColorGreen,        // kTargetColor
          kColorWhite,        // kNoiseColor
          kColorRed,          // kRangeMinColor
          kColorBlue,         // kRangeMaxColor
          kColorYellow,       // kIdleGainColor
          kColorLightRed,     // kInputCurveColor
          kColorPaleBlue,     // kOutputCurveColor
          kColorLightGreen,   // kGainCurveColor
          kColorLightYellow,  // kRideCurveColor
      } {
  // A bitmap too small for a plot (or none) still gets a history of two places, so a push always
  // lands inside the arrays and the time range stays positive.
  mCapacity = std::max(2, mPlotWidth);
  mInputHistory.reset(NewHistory(mCapacity));
  mOutputHistory.reset(NewHistory(mCapacity));
  mGainHistory.reset(NewHistory(mCapacity));
  mRideHistory.reset(NewHistory(mCapacity));
  if (!mInputHistory || !mOutputHistory || !mGainHistory || !mRideHistory) {
    mInputHistory.reset();
    mOutputHistory.reset();
    mGainHistory.reset();
    mRideHistory.reset();
    mCapacity = 0;
  }
  mLastIndex = mCapacity - 1;
  mTimeRange = (std::max(2, mPlotWidth) - 1) * mMsPerPoint;
  mTimeViewEnd.store(mTimeRange, kRelaxed);
}

ILoudnessScope::~ILoudnessScope() = default;

void ILoudnessScope::PushPoint(double input, double output, double gain, double ride) {
  if (mCapacity < 1) return;
  std::atomic<double>* histories[] = {mInputHistory.get(), mOutputHistory.get(), mGainHistory.get(),
                                      mRideHistory.get()};
  const double values[] = {input, output, gain, ride};
  const int i = mWriteIndex.load(kRelaxed);
  for (int h = 0; h < 4; ++h) histories[h][i].store(values[h], kRelaxed);
  if (i == mLastIndex) {
    // Full: scroll toward index 0. The newest point stays at the last index too, where the next
    // point overwrites it before the next scroll.
    for (std::atomic<double>* history : histories) {
      for (int k = 0; k + 1 < mCapacity; ++k)
        history[k].store(history[k + 1].load(kRelaxed), kRelaxed);
    }
  } else {
    mWriteIndex.store(i + 1, kRelaxed);
  }
  const int count = mCount.load(kRelaxed);
  // Release: a painter that sees the new count also sees the point it counts.
  if (count < mCapacity) mCount.store(count + 1, std::memory_order_release);
}

void ILoudnessScope::ClearHistory() {
  mWriteIndex.store(0, kRelaxed);
  mCount.store(0, std::memory_order_release);
}

void ILoudnessScope::SetReferences(double target, double noise, double rangeMin, double rangeMax,
                                   double idleGain, int mode) {
  mTargetLevelDb.store(target, kRelaxed);
  mNoiseLevelDb.store(noise, kRelaxed);
  mRangeMinDb.store(rangeMin, kRelaxed);
  mRangeMaxDb.store(rangeMax, kRelaxed);
  mIdleGainDb.store(idleGain, kRelaxed);
  mDetectorMode.store(mode, kRelaxed);
}

void ILoudnessScope::SetTimeZoom(double value) {
  mTimeZoom = value;
  UpdateTimeWindow();
}

void ILoudnessScope::SetTimeOffset(double value) {
  mTimeOffset = value;
  UpdateTimeWindow();
}

void ILoudnessScope::SetDbZoom(double value) {
  mDbZoom = value;
  UpdateDbWindow();
}

void ILoudnessScope::SetDbOffset(double value) {
  mDbOffset = value;
  UpdateDbWindow();
}

void ILoudnessScope::UpdateTimeWindow() {
  const double span = mTimeMinRange + (mTimeRange - mTimeMinRange) * mTimeZoom;
  const double shift = (mTimeRange - span) * mTimeOffset;
  mTimeViewStart.store(mTimeMin + shift, kRelaxed);
  mTimeViewEnd.store(mTimeMin + shift + span, kRelaxed);
}

void ILoudnessScope::UpdateDbWindow() {
  const double range = mDbMinRange + (mDbRange - mDbMinRange) * mDbZoom;
  const double shift = (mDbRange - range) * mDbOffset;
  mDbViewBottom.store(mDbMin + shift, kRelaxed);
  mDbViewTop.store(mDbMin + shift + range, kRelaxed);
}

ILoudnessScope::ViewWindow ILoudnessScope::CurrentWindow() const {
  return {mDbViewBottom.load(kRelaxed), mDbViewTop.load(kRelaxed), mTimeViewStart.load(kRelaxed),
          mTimeViewEnd.load(kRelaxed)};
}

int ILoudnessScope::DbToY(const ViewWindow& view, double db) const {
  return mPlotArea.bottom -
         TruncToInt(mPlotHeight * (db - view.dbBottom) / (view.dbTop - view.dbBottom));
}

int ILoudnessScope::TimeToX(const ViewWindow& view, double ms) const {
  return mPlotArea.left +
         TruncToInt(mPlotWidth * (ms - view.timeStart) / (view.timeEnd - view.timeStart));
}

int ILoudnessScope::DbToY(double db) const { return DbToY(CurrentWindow(), db); }

int ILoudnessScope::TimeToX(double ms) const { return TimeToX(CurrentWindow(), ms); }

struct ILoudnessScope::PaintPass {
  IGraphics* graphics;
  ViewWindow view;  // read once per paint
  const IChannelBlend* blend;
  float left, right;  // the plot's horizontal extent
  int half;           // half the label font size
  IText text;
  char label[kLabelSize];

  void Horizontal(int y, const IColor* color, bool antialias) {
    graphics->StrokeLine(color, left, static_cast<float>(y), right, static_cast<float>(y), blend,
                         antialias);
  }
  /** Draws `label` into the label box at (labelLeft, labelTop). */
  void DrawLabel(int labelLeft, int labelTop) {
    IRECT box(labelLeft, labelTop, labelLeft + kLabelBox, labelTop + kLabelBox);
    graphics->RenderText(&text, label, &box, false);
  }
};

bool ILoudnessScope::Paint(IGraphics* graphics) {
  if (mScreenOn.load(kRelaxed) == 0) return true;

  // Only the overlay when the bitmap leaves no room for a plot.
  if (mPlotWidth > 0 && mPlotHeight > 0) {
    PaintPass pass{};
    pass.graphics = graphics;
    pass.view = CurrentWindow();
    pass.blend = &mChannelBlend;
    pass.left = static_cast<float>(mPlotArea.left);
    pass.right = static_cast<float>(mPlotArea.left + mPlotWidth);
    pass.half = mLabelFontSize / 2;
    pass.text.size = mLabelFontSize;
    pass.text.color = mColors[kLabelColor];
    pass.text.style = IText::kTextPlain;
    pass.text.align = IText::kJustifyTrailing;
    pass.text.vAlign = IText::kVertTop;
    pass.text.orientation = 0;
    pass.text.quality = 0;

    PaintDbGrid(pass);
    PaintTimeAxis(pass);
    PaintReferenceLines(pass);
    PaintCurves(pass);
  }

  graphics->CopyBitmapPart(&mOverlay, &mArea, 0, 0, &mChannelBlend);
  return true;
}

void ILoudnessScope::PaintDbGrid(PaintPass& pass) const {
  // The lines follow u, which starts at the window's bottom and need not be a whole dB value;
  // the tests and the label use its truncation.
  const ViewWindow& view = pass.view;
  if (!(view.dbTop >= view.dbBottom)) return;
  for (double u = view.dbBottom; u <= view.dbTop; u += 1.0) {
    const int v = TruncToInt(u);
    const int y = DbToY(view, u);
    if (v % 3 == 0) pass.Horizontal(y, &mColors[kGrid3DbColor], true);
    if (v % 6 == 0) pass.Horizontal(y, &mColors[kGrid6DbColor], true);
    if (v % 12 == 0 && v != 0) {
      std::snprintf(pass.label, sizeof pass.label, "%d", v);
      pass.DrawLabel(mPlotArea.left - mLabelFontSize, y - pass.half);
    }
  }
}

void ILoudnessScope::PaintTimeAxis(PaintPass& pass) const {
  // The 0 dB line and the time axis on it, only while 0 dB lies strictly inside the window.
  const ViewWindow& view = pass.view;
  if (!(view.dbBottom < 0.0 && 0.0 < view.dbTop)) return;
  const int y0 = DbToY(view, 0.0);
  pass.Horizontal(y0, &mColors[kZeroDbColor], true);
  std::snprintf(pass.label, sizeof pass.label, "%.0lf", 0.0);
  pass.DrawLabel(mPlotArea.left - mLabelFontSize, y0 - pass.half);

  pass.text.align = IText::kJustifyCenter;
  pass.text.color = mColors[kLabelColor];
  if (!(view.timeEnd >= view.timeStart)) return;
  // Every millisecond of the window: a tick each second, a label each 5 s, counted from history
  // index 0.
  for (double u = view.timeStart; u <= view.timeEnd; u += 1.0) {
    const int v = TruncToInt(u);
    if (v % 1000 != 0) continue;
    const int x = TimeToX(view, u);
    pass.graphics->StrokeLine(&mColors[kZeroDbColor], static_cast<float>(x),
                              static_cast<float>(y0 - kTickHalf), static_cast<float>(x),
                              static_cast<float>(y0 + kTickHalf), pass.blend, true);
    if (v % 5000 == 0) {
      std::snprintf(pass.label, sizeof pass.label, "%.0lf", u / 1000.0);
      pass.DrawLabel(x - mLabelFontSize / 3, y0 - kTickHalf - mLabelFontSize);
    }
  }
}

void ILoudnessScope::PaintReferenceLines(PaintPass& pass) const {
  // Labelled to the right of the plot; strictly inside the window only.
  const ViewWindow& view = pass.view;
  pass.text.align = IText::kJustifyTrailing;
  pass.text.color = mColors[kLabelColor];
  const bool targetShown = mDetectorMode.load(kRelaxed) != 2;
  const struct {
    double level;
    ColorRole color;
    bool shown;
  } references[] = {
      {mTargetLevelDb.load(kRelaxed), kTargetColor, targetShown},
      {mNoiseLevelDb.load(kRelaxed), kNoiseColor, true},
      {mRangeMinDb.load(kRelaxed), kRangeMinColor, true},
      {mRangeMaxDb.load(kRelaxed), kRangeMaxColor, true},
      {mIdleGainDb.load(kRelaxed), kIdleGainColor, true},
  };
  for (const auto& reference : references) {
    if (!reference.shown) continue;
    if (!(view.dbBottom < reference.level && reference.level < view.dbTop)) continue;
    const int y = DbToY(view, reference.level);
    pass.Horizontal(y, &mColors[kReferenceEdgeColor], false);
    pass.Horizontal(y + 1, &mColors[reference.color], false);
    std::snprintf(pass.label, sizeof pass.label, "%.0lf", reference.level);
    pass.DrawLabel(mPlotArea.left + mPlotWidth + pass.half, y - pass.half);
  }
}

void ILoudnessScope::PaintCurves(PaintPass& pass) const {
  // The count is read once and never exceeds the arrays; a push running meanwhile may move the
  // values under this loop, which only mixes old and new points.
  const ViewWindow& view = pass.view;
  const int count = std::min(mCount.load(std::memory_order_acquire), mCapacity);
  if (count < 2) return;
  const struct {
    const std::atomic<double>* history;
    const std::atomic<int>* shown;
    ColorRole color;
    double scale;
  } curves[] = {
      {mInputHistory.get(), &mShowInput, kInputCurveColor, 1.0},
      {mOutputHistory.get(), &mShowOutput, kOutputCurveColor, 1.0},
      {mGainHistory.get(), &mShowGain, kGainCurveColor, 1.0},
      // The ride state 1 is drawn at +10 dB, 0 at 0 dB.
      {mRideHistory.get(), &mShowRide, kRideCurveColor, 10.0},
  };
  for (const auto& curve : curves) {
    if (curve.shown->load(kRelaxed) == 0) continue;
    for (int i = 1; i < count; ++i) {
      const double t0 = (i - 1) * mMsPerPoint;
      const double t1 = i * mMsPerPoint;
      if (!(t0 >= view.timeStart && t0 <= view.timeEnd && t1 >= view.timeStart &&
            t1 <= view.timeEnd))
        continue;
      const double a =
          ClampTo(curve.history[i - 1].load(kRelaxed) * curve.scale, view.dbBottom, view.dbTop);
      const double b =
          ClampTo(curve.history[i].load(kRelaxed) * curve.scale, view.dbBottom, view.dbTop);
      pass.graphics->StrokeLine(&mColors[curve.color], static_cast<float>(TimeToX(view, t0)),
                                static_cast<float>(DbToY(view, a)),
                                static_cast<float>(TimeToX(view, t1)),
                                static_cast<float>(DbToY(view, b)), pass.blend, true);
    }
  }
}
