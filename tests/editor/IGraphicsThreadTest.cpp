#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "EditorPlug.h"

namespace {

using Clock = std::chrono::steady_clock;

/**
 * A plug-in whose tick hook records when it ran and touches one of its own members, so a hook
 * running on a half-destroyed plug-in would show up under ThreadSanitizer.
 */
class TickPlug : public FakeHostPlug {
 public:
  TickPlug() : FakeHostPlug(1, "1-1", 1) {
    mEditor = new RecordingGraphics(this);
    AdoptGraphics(mEditor);
  }
  // Stopped before anything of the plug-in is torn down.
  ~TickPlug() override { mEditor->StopTickThread(); }

  void OnGraphicsThreadTick() override {
    std::lock_guard<std::mutex> lock(mTickMutex);
    mTickTimes.push_back(Clock::now());
  }

  size_t Ticks() {
    std::lock_guard<std::mutex> lock(mTickMutex);
    return mTickTimes.size();
  }
  std::vector<Clock::time_point> TickTimes() {
    std::lock_guard<std::mutex> lock(mTickMutex);
    return mTickTimes;
  }

  RecordingGraphics* mEditor;

 private:
  std::mutex mTickMutex;
  std::vector<Clock::time_point> mTickTimes;
};

void WaitForTicks(TickPlug& plug, size_t ticks) {
  // Bounded so a thread that never ticks fails the test instead of hanging it.
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  while (plug.Ticks() < ticks && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(TickThreadTest, TicksAtLeast10MsApartAndStopsWithinATick) {
  TickPlug plug;
  WaitForTicks(plug, 5);
  const std::vector<Clock::time_point> times = plug.TickTimes();
  ASSERT_GE(times.size(), 5u);
  for (size_t i = 1; i < times.size(); ++i) {
    // The thread sleeps 10 ms between hooks; allow for the clock's granularity.
    EXPECT_GE(times[i] - times[i - 1], std::chrono::microseconds(9500)) << "tick " << i;
  }

  const auto stopStart = Clock::now();
  plug.mEditor->StopTickThread();
  const auto stopTime = Clock::now() - stopStart;
  const size_t ticksAfterStop = plug.Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(plug.Ticks(), ticksAfterStop);  // no hook once the stop returned
  // One sleep of 10 ms at most; the bound is loose so a loaded machine does not fail it.
  EXPECT_LT(stopTime, std::chrono::milliseconds(500));
  plug.mEditor->StopTickThread();  // a second stop does nothing
}

TEST(TickThreadTest, EditorsComeAndGoWhileTicking) {
  for (int round = 0; round < 5; ++round) {
    TickPlug plug;
    WaitForTicks(plug, 1);
    EXPECT_GE(plug.Ticks(), 1u);
  }
}

// The audio thread marks the scope dirty, and the host marks controls, while the main thread
// collects dirty areas and redraws; a mark is never lost for good.
TEST(PaintFlagThreadTest, MarksFromOtherThreadsDuringRedraws) {
  EditorPlug plug;
  RecordingGraphics& editor = plug.Editor();
  auto* scope = new RecordingControl(&plug, IRECT(10, 10, 200, 100));
  auto* other = new RecordingControl(&plug, IRECT(300, 10, 400, 100));
  editor.AddControl(scope);
  editor.AddControl(other);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (!done.load()) scope->MarkDirty(true);  // unbound: only marks
  });
  std::thread host([&] {
    while (!done.load()) other->MarkDirty(false);
  });
  int redraws = 0;
  for (int tick = 0; tick < 2000; ++tick) {
    IRECT area;
    if (editor.CollectDirtyArea(&area)) {
      editor.RedrawArea(&area);
      ++redraws;
    }
  }
  done = true;
  audio.join();
  host.join();
  EXPECT_GT(redraws, 0);
  EXPECT_GT(scope->paints, 0);

  // A mark made after the last redraw is still there for the next one.
  scope->MarkDirty(false);
  IRECT area;
  EXPECT_TRUE(editor.CollectDirtyArea(&area));
  EXPECT_TRUE(area.Overlaps(scope->mArea));
}

// The user drags a knob on the main thread while host automation of its parameter reaches it on
// the host's thread, under the plug-in mutex as the host adapter delivers it, and the change
// handler there reads the editor's mouse state.
TEST(ControlValueThreadTest, ADragWhileTheHostAutomatesTheSameParameter) {
  EditorPlug plug;
  RecordingGraphics& editor = plug.Editor();
  RecordingControl* knob = plug.AddControl(IRECT(0, 0, 100, 100), FixturePlug::kGain);

  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int step = 0; !done.load(); ++step) {
      WDL_MutexLock lock(&plug.mPlugMutex);
      editor.UpdateParamControls(FixturePlug::kGain, (step % 100) / 100.0, true);
      // What it sees depends on the interleaving; that it reads is what matters here.
      const bool shiftDrag = editor.mMouseIsDown && editor.mLastMods.load().shift;
      (void)shiftDrag;
    }
  });
  IMouseMod left;
  left.left = true;
  for (int round = 0; round < 300; ++round) {
    editor.DispatchMouseDown(50, 50, &left);
    for (int y = 49; y > 40; --y) editor.DispatchMouseDrag(50, y, &left);
    editor.DispatchMouseUp(50, 40, &left);
  }
  done = true;
  host.join();
  EXPECT_FALSE(editor.mMouseIsDown);
  EXPECT_GE(knob->GetNormValue(), 0.0);
  EXPECT_LE(knob->GetNormValue(), 1.0);
}

}  // namespace
