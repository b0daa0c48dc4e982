// The scope's hand-over: an audio-side writer pushes points, references, clears and view changes
// under a plug-in mutex while a painter draws without it. Under ThreadSanitizer this shows the
// hand-over race-free; in every build, that the painter never draws a curve outside the plot.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "IGraphics.h"
#include "ILoudnessScope.h"
#include "WDL_Mutex.h"

namespace {

/** An editor that checks every curve segment it is asked to draw against the scope's plot. */
class BoundsCheckingGraphics : public IGraphics {
 public:
  explicit BoundsCheckingGraphics(const ILoudnessScope* scope)
      : IGraphics(nullptr, 1008, 584), mScope(scope) {}
  ~BoundsCheckingGraphics() override { StopTickThread(); }

  bool StrokeLine(const IColor* color, float x1, float y1, float x2, float y2, const IChannelBlend*,
                  bool) override {
    bool curve = false;
    for (int i = ILoudnessScope::kInputCurveColor; i < ILoudnessScope::kNumColors; ++i)
      curve |= *color == mScope->mColors[i];
    if (!curve) return true;
    ++mCurveSegments;
    const IRECT& plot = mScope->mPlotArea;
    const float left = static_cast<float>(plot.left);
    const float right = static_cast<float>(plot.left + mScope->mPlotWidth);
    const float top = static_cast<float>(plot.bottom - mScope->mPlotHeight);
    const float bottom = static_cast<float>(plot.bottom);
    for (float x : {x1, x2}) mOutside += x < left || x > right;
    for (float y : {y1, y2}) mOutside += y < top || y > bottom;
    return true;
  }
  bool RenderText(IText*, const char*, IRECT*, bool) override { return true; }
  bool CopyBitmapPart(const IBitmapInfo*, const IRECT*, int, int, const IChannelBlend*) override {
    return true;
  }

  long mCurveSegments = 0;
  long mOutside = 0;

 private:
  const ILoudnessScope* mScope;
};

TEST(ScopeThreadTest, PainterReadsWhileTheAudioSideWritesUnderTheMutex) {
  IBitmapInfo plane;
  plane.width = 240;
  plane.height = 130;
  ILoudnessScope scope(nullptr, 0, 0, &plane, 100.0);
  BoundsCheckingGraphics graphics(&scope);
  WDL_Mutex plugMutex;
  std::atomic<bool> writerDone{false};

  constexpr int kBlocks = 20000;
  std::thread writer([&] {
    for (int block = 0; block < kBlocks; ++block) {
      WDL_MutexLock lock(&plugMutex);
      // Levels far outside the window too, so the clamp is exercised.
      const double level = (block % 400) - 250.0;
      if (scope.mPaused.load() == 0) scope.PushPoint(level, -level, level * 0.1, block % 2);
      scope.SetReferences(level, -40.0, -12.0, 12.0, -6.0, block % 3);
      if (block % 997 == 0) scope.ClearHistory();
      if (block % 301 == 0) {
        const double zoom = (block / 301) % 2 ? 0.3 : 1.0;
        scope.SetDbZoom(zoom);
        scope.SetTimeZoom(zoom);
        scope.SetTimeOffset(1.0 - zoom);
        scope.mShowGain = (block / 301) % 3 != 0;
      }
    }
    writerDone = true;
  });

  // Paints until the writer is done, and a fair number whatever the scheduling.
  int paints = 0;
  while (!writerDone.load() || paints < 200) {
    EXPECT_TRUE(scope.Paint(&graphics));
    ++paints;
  }
  writer.join();
  // One more with the whole history in view, so the check has seen curves however it ran.
  scope.SetTimeZoom(1.0);
  scope.SetDbZoom(1.0);
  EXPECT_TRUE(scope.Paint(&graphics));

  EXPECT_EQ(graphics.mOutside, 0);
  EXPECT_GT(graphics.mCurveSegments, 0);
  EXPECT_LE(scope.mCount.load(), scope.mCapacity);
  EXPECT_LE(scope.mWriteIndex.load(), scope.mLastIndex);
}

}  // namespace
