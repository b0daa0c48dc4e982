#pragma once

#include <atomic>
#include <memory>

#include "IBitmapControl.h"
#include "IBitmapInfo.h"
#include "IColor.h"
#include "IRECT.h"

class IGraphics;
class IPlugBase;

/**
 * The level scope: a scrolling history of four curves (two levels in dB, the ride gain in dB and
 * the ride state 0 or 1) over a dB grid, a time axis in seconds and five reference lines (target,
 * noise, range minimum, range maximum, idle gain), covered by its own bitmap as an overlay. Bound
 * to no parameter; takes no mouse or key input.
 *
 * Threads: the ride processor writes the history, the references and the switches on the audio
 * thread and in its parameter-change handler, always under the plug-in mutex, so the writers never
 * overlap one another. `Paint` reads all of it on the main thread without a lock while a writer
 * may run. The histories are fixed-size arrays allocated in the constructor and never reallocated;
 * every value shared with the painter is a relaxed atomic, and the painter reads the point count
 * once and keeps every index inside the arrays. A paint may show a mix of points from before and
 * after a concurrent push, or one frame drawn with a half-updated view window; never anything
 * outside the arrays. Nothing here blocks or allocates after construction.
 */
class ILoudnessScope : public IBitmapControl {
 public:
  /** What each entry of `mColors` draws. */
  enum ColorRole {
    kLabelColor,          // label text
    kGrid3DbColor,        // 3 dB grid
    kGrid6DbColor,        // 6 dB grid
    kZeroDbColor,         // 0 dB line and second ticks
    kReferenceEdgeColor,  // first line of every reference line
    kTargetColor,         // second line of the target reference
    kNoiseColor,          // ... of the noise reference
    kRangeMinColor,       // ... of the range minimum
    kRangeMaxColor,       // ... of the range maximum
    kIdleGainColor,       // ... of the idle gain
    kInputCurveColor,
    kOutputCurveColor,
    kGainCurveColor,
    kRideCurveColor,
  };
  static constexpr int kNumColors = kRideCurveColor + 1;
  /** The plot is inset into the control's area by these many pixels. */
  static constexpr int kPlotInsetX = 20;
  static constexpr int kPlotInsetY = 5;

  /**
   * At (x, y), one frame of bitmap, which is drawn over the plot as its overlay; msPerPoint is the
   * time between two history points. The history is as long as the plot is wide. [main thread]
   */
  ILoudnessScope(IPlugBase* plug, int x, int y, IBitmapInfo* bitmap, double msPerPoint);
  /** [main thread] */
  ~ILoudnessScope() override;

  /**
   * Appends one point to the four histories; once they are full, they scroll by one place (the
   * newest point then stands at the last two places until the next one overwrites the last).
   * The caller skips it while `mPaused` is set. [audio thread, plug-in mutex held]
   */
  void PushPoint(double input, double output, double gain, double ride);
  /** Empties the history; the old values stay in the arrays until overwritten.
   * [audio thread or main thread, plug-in mutex held] */
  void ClearHistory();
  /** The five reference levels in dB and the plug-in's detector mode.
   * [audio thread, plug-in mutex held] */
  void SetReferences(double target, double noise, double rangeMin, double rangeMax, double idleGain,
                     int mode);

  /** Zoom and offset of the time and dB axes, 0..1 each; each recomputes its window.
   * [main thread, plug-in mutex held] */
  void SetTimeZoom(double value);
  void SetTimeOffset(double value);
  void SetDbZoom(double value);
  void SetDbOffset(double value);

  /** Grid, time axis, reference lines, curves, then the overlay; always true. [main thread] */
  bool Paint(IGraphics* graphics) override;

  /** The y of a level in dB and the x of a time in ms, in the current view window. [any thread] */
  int DbToY(double db) const;
  int TimeToX(double ms) const;

  // ---- Members, in declaration order ----

  IBitmapInfo mOverlay;
  double mMsPerPoint;
  IRECT mPlotArea;
  int mPlotHeight;
  /** Also the length of each history. Both sizes are 0 when the bitmap is too small for a plot. */
  int mPlotWidth;
  double mDbMin = -90.0;
  /** Full dB range: the scale runs from -90 to +30 dB. */
  double mDbRange = 120.0;
  /** The range shown at zoom 0. */
  double mDbMinRange = 9.0;
  double mDbZoom = 1.0;
  double mDbOffset = 0.0;
  std::atomic<double> mDbViewTop{30.0};
  std::atomic<double> mDbViewBottom{-90.0};
  /** Time of history index 0 (the oldest point), ms. */
  double mTimeMin = 0.0;
  /** Full history span in ms. */
  double mTimeRange;
  /** The span shown at zoom 0, ms. */
  double mTimeMinRange = 1000.0;
  double mTimeZoom = 1.0;
  double mTimeOffset = 0.0;
  std::atomic<double> mTimeViewEnd;
  std::atomic<double> mTimeViewStart{0.0};
  /** Curve switches, written by the plug-in's handler; non-zero draws the curve. */
  std::atomic<int> mShowInput{1};
  std::atomic<int> mShowOutput{1};
  std::atomic<int> mShowGain{1};
  std::atomic<int> mShowRide{1};
  /** Non-zero: the processor adds no points. */
  std::atomic<int> mPaused{0};
  /** Zero: `Paint` draws nothing at all. */
  std::atomic<int> mScreenOn{1};
  int mLabelFontSize = 11;
  /** The histories, index 0 the oldest point, mCapacity places each. Levels and gain in dB; the
   * ride history holds 0.0 or 1.0. */
  std::unique_ptr<std::atomic<double>[]> mInputHistory;
  std::unique_ptr<std::atomic<double>[]> mOutputHistory;
  std::unique_ptr<std::atomic<double>[]> mGainHistory;
  std::unique_ptr<std::atomic<double>[]> mRideHistory;
  /** Where the next point goes: 0..mLastIndex. Only the writers use it. */
  std::atomic<int> mWriteIndex{0};
  int mLastIndex;
  /** Places in each history: mPlotWidth, but at least 2 (0 only when the arrays could not be
   * allocated, and then nothing is stored). */
  int mCapacity;
  /** Valid points, 0..mCapacity; published after the points it counts. */
  std::atomic<int> mCount{0};
  std::atomic<double> mTargetLevelDb{0.0};
  std::atomic<double> mNoiseLevelDb{0.0};
  std::atomic<double> mRangeMinDb{0.0};
  std::atomic<double> mRangeMaxDb{0.0};
  std::atomic<double> mIdleGainDb{0.0};
  /** Copy of the plug-in's Mode; in mode 2 the target line is not drawn. */
  std::atomic<int> mDetectorMode{0};
  IColor mColors[kNumColors];

 private:
  /** The view window as one paint reads it, once. */
  struct ViewWindow {
    double dbBottom;
    double dbTop;
    double timeStart;
    double timeEnd;
  };

  /** What the steps of one paint share (ILoudnessScope.cpp). */
  struct PaintPass;

  ViewWindow CurrentWindow() const;
  /** The steps of `Paint`, in drawing order; each line's label is drawn right after it. */
  void PaintDbGrid(PaintPass& pass) const;
  void PaintTimeAxis(PaintPass& pass) const;
  void PaintReferenceLines(PaintPass& pass) const;
  void PaintCurves(PaintPass& pass) const;
  int DbToY(const ViewWindow& view, double db) const;
  int TimeToX(const ViewWindow& view, double ms) const;
  void UpdateTimeWindow();
  void UpdateDbWindow();
};
