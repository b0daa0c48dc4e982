// The editor as a host opens it: in a window of its own, through the view calls, cold (before any
// audio) and warm (after a ride, parameters moved from the host while it was closed); and whole
// instances made, used and dropped again and again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Carbon.h"
#include "IControl.h"
#include "IGraphics.h"
#include "IParam.h"
#include "ValidationHost.h"

namespace {

class EditorLifecycleTest : public MalvorenHostTest {
 protected:
  // The Carbon stand-in keeps what the editor's panes made until it is reset.
  void TearDown() override {
    MalvorenHostTest::TearDown();
    carbon::Reset();
  }
};

/** Every control bound to a parameter shows the parameter's value. */
void ExpectControlsShowTheParameters(Malvoren& plug, const std::string& where) {
  IGraphics* editor = plug.mAttachedGraphics;
  ASSERT_NE(editor, nullptr);
  int compared = 0;
  for (int c = 0; c < editor->mControlList.GetSize(); ++c) {
    IControl* control = editor->mControlList.Get(c);
    const int param = control->mParamIndex;
    if (param < 0 || param == kCurrentGain || param >= kNumConfiguredParams) continue;
    EXPECT_NEAR(control->GetNormValue(), plug.GetParam(param)->CurrentNormalized(), 1e-6)
        << where << ": control " << c << " of parameter " << param;
    ++compared;
  }
  EXPECT_GE(compared, kNumConfiguredParams - 2) << where;
}

TEST_F(EditorLifecycleTest, OpensColdAndWarmShowingTheCurrentValues) {
  HostDriver driver(48000);
  HostWindow window(driver.Process());
  ASSERT_TRUE(window.Open());  // cold: before any audio
  carbon::FireTimers();
  EXPECT_TRUE(driver.Plug().mAttachedGraphics->HasOpenView());
  ExpectControlsShowTheParameters(driver.Plug(), "cold");
  const size_t panes = window.Panes();
  window.Close();
  EXPECT_FALSE(driver.Plug().mAttachedGraphics->HasOpenView());

  std::mt19937 random(2);
  std::vector<float> main = MakeSignal(GridSignal::kNoise, 48000, random);
  std::vector<float> out(main.size());
  driver.Render(main.data(), main.data(), out.data(), static_cast<int>(main.size()));
  driver.HostSet(kTargetLevel, -23.0);
  driver.HostSet(kLowCut, 120.0);
  driver.HostSet(kInputmode, kModeSideChain1);
  driver.HostSet(kPreDelay, 250.0);
  ASSERT_TRUE(window.Open());  // warm
  carbon::FireTimers();
  EXPECT_TRUE(driver.Plug().mAttachedGraphics->HasOpenView());
  ExpectControlsShowTheParameters(driver.Plug(), "warm");
  EXPECT_EQ(window.Panes(), panes);
}

TEST_F(EditorLifecycleTest, InstancesMadeUsedAndDroppedAHundredTimesLeaveNothingBehind) {
  std::mt19937 random(4);
  const std::vector<float> main = MakeSignal(GridSignal::kNoise, 2048, random);
  std::vector<float> out(main.size());
  for (int n = 0; n < 100; ++n) {
    {
      HostDriver driver(44100);
      driver.ConnectSideChain(n % 2 == 0);
      driver.HostSet(kPreDelay, static_cast<double>(n));
      for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(driver.Render(main.data(), main.data(), out.data(), 512));
      const std::vector<uint8_t> saved = driver.Save();
      driver.HostSet(kPreDelay, 0.0);
      ASSERT_EQ(driver.Restore(saved), kRtasNoErr);
      EXPECT_NEAR(driver.Plug().GetParam(kPreDelay)->mCurrent, n, 1e-3) << "instance " << n;
    }
    EXPECT_EQ(rtaslib::LiveMidiClientCount(), 0) << "instance " << n;
  }
}

}  // namespace
