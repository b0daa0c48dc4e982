// The plug-in's threads together: the host's audio thread riding and feeding the level scope
// while the main thread runs the editor's timer hook, paints the scope, makes the host's idle call
// and changes parameters from the host; and constructions on two threads at once. Meant for
// ThreadSanitizer.
#include <atomic>
#include <thread>

#include "ILoudnessScope.h"
#include "PlugInstanceFactory.h"
#include "editor/RecordingGraphics.h"
#include "malvoren_host.h"

namespace {

class StandInControl : public IControl {
 public:
  StandInControl(IPlugBase* plug, int paramIdx)
      : IControl(plug, IRECT(0, 200, 100, 300), paramIdx) {}
  bool Paint(IGraphics*) override { return true; }
};

class MalvorenThreadsTest : public MalvorenHostTest {};

TEST_F(MalvorenThreadsTest, AudioThreadRidesWhileTheMainThreadAutomatesAndIdles) {
  MalvorenHost host;
  host.Initialize(44100);
  Malvoren& plug = *host.plug;
  auto* editor = new RecordingGraphics(&plug);
  plug.AdoptGraphics(editor);
  plug.mGainDisplayControl = editor->AddControl(new StandInControl(&plug, kCurrentGain));
  IBitmapInfo plate;
  plate.width = 240;
  plate.height = 160;
  auto* scope = new ILoudnessScope(&plug, 0, 200, &plate, 100.0);
  plug.mScope = scope;
  plug.mScopeControl = editor->AddControl(scope);
  host.HostSet(kAutomation, kAutomationWrite);
  host.HostSet(kPreDelay, 20.0);

  const std::vector<float> in = Tone(512, 0.3);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int block = 0; block < 400; ++block) host.RenderBlock(in.data(), nullptr, 512);
    done.store(true);
  });
  int changes = 0;
  while (!done.load()) {
    plug.OnGuiTimer();
    scope->Paint(editor);
    plug.OnHostIdle();
    host.HostSet(kTargetLevel, -18.0 - (changes % 6));
    host.HostSet(kYScale, (changes++ % 10) / 10.0);
    std::this_thread::yield();
  }
  audio.join();
  EXPECT_GT(changes, 0);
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
