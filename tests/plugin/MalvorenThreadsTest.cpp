// The plug-in's threads together: the host's audio thread riding and feeding the level scope
// while the main thread runs the editor's redraw ticks (the timer hook, then a redraw of what is
// dirty, the scope among it), makes the host's idle call and changes parameters from the host;
// and constructions on two threads at once. Meant for ThreadSanitizer.
#include <atomic>
#include <thread>

#include "IGraphics.h"
#include "ILoudnessScope.h"
#include "MalvorenHost.h"
#include "PlugInstanceFactory.h"

namespace {

class MalvorenThreadsTest : public MalvorenHostTest {};

TEST_F(MalvorenThreadsTest, AudioThreadRidesWhileTheMainThreadAutomatesAndIdles) {
  MalvorenHost host;
  host.Initialize(44100);
  Malvoren& plug = *host.plug;
  IGraphics* editor = plug.mAttachedGraphics;
  ILoudnessScope* scope = plug.mScope;
  ASSERT_NE(scope, nullptr);
  ASSERT_GE(plug.mGainDisplayControl, 0);
  host.HostSet(kAutomation, kAutomationWrite);
  host.HostSet(kPreDelay, 20.0);

  const std::vector<float> in = Tone(512, 0.3);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int block = 0; block < 400; ++block) host.RenderBlock(in.data(), nullptr, 512);
    done.store(true);
  });
  int changes = 0;
  int redraws = 0;
  while (!done.load()) {
    // One redraw-timer tick of an open view, as the front-ends run it.
    editor->RunPlugTimerHook();
    IRECT dirty;
    if (editor->CollectDirtyArea(&dirty)) {
      editor->RedrawArea(&dirty);
      ++redraws;
    }
    plug.OnHostIdle();
    host.HostSet(kTargetLevel, -18.0 - (changes % 6));
    host.HostSet(kYScale, (changes++ % 10) / 10.0);
    std::this_thread::yield();
  }
  audio.join();
  EXPECT_GT(changes, 0);
  EXPECT_GT(redraws, 0);
  EXPECT_GT(scope->mCount.load(), 0);
  EXPECT_GE(plug.GetParam(kCurrentGain)->mCurrent, -24.0);
  EXPECT_LE(plug.GetParam(kCurrentGain)->mCurrent, 24.0);
}

TEST_F(MalvorenThreadsTest, ConstructionsOnTwoThreadsAtOnce) {
  auto build = [] {
    for (int i = 0; i < 4; ++i) delete CreatePlugInstance();
  };
  std::thread first(build), second(build);
  first.join();
  second.join();
}

}  // namespace
