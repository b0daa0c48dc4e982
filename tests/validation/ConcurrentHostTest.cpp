// The host's threads at once: the audio thread renders blocks of random sizes while the host's
// main thread writes random control codes, toggles the bypass and the side chain, saves and
// restores, opens and closes the editor, and the editor's tick thread runs throughout. Bounded in
// operations and in time; meant for ThreadSanitizer as much as for the values it checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "Carbon.h"
#include "IGraphics.h"
#include "IParam.h"
#include "ValidationHost.h"

namespace {

constexpr int kHostMaximumBlock = 1024;

class ConcurrentHostTest : public MalvorenHostTest {
 protected:
  void SetUp() override {
    MalvorenHostTest::SetUp();
    ResetHost(kHostMaximumBlock);
  }
  // The Carbon stand-in keeps what the editor's panes made until it is reset.
  void TearDown() override {
    MalvorenHostTest::TearDown();
    carbon::Reset();
  }
};

/** The audio thread: random block sizes of noise on main and side until stopped. */
class AudioThread {
 public:
  explicit AudioThread(HostDriver& driver)
      : mThread([this, &driver] {
          std::mt19937 random(99);
          const std::vector<float> main = MakeSignal(GridSignal::kNoise, kHostMaximumBlock, random);
          const std::vector<float> side =
              MakeSignal(GridSignal::kQuietNoise, kHostMaximumBlock, random);
          std::vector<float> out(kHostMaximumBlock);
          std::uniform_int_distribution<int> size(1, kHostMaximumBlock);
          while (!mStop.load()) {
            const int frames = size(random);
            if (!driver.Render(main.data(), side.data(), out.data(), frames)) ++mFailures;
            for (int i = 0; i < frames; ++i) mNonFinite += std::isfinite(out[i]) ? 0 : 1;
            mBlocks.fetch_add(1);
          }
        }) {}
  ~AudioThread() { Stop(); }
  void Stop() {
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
  }
  int Blocks() const { return mBlocks.load(); }
  /** Waits (a second at most) until count more blocks than seen so far have been rendered. */
  void AwaitBlocks(int count) {
    const int target = Blocks() + count;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (Blocks() < target && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }

  int mFailures = 0;  // read after Stop
  int mNonFinite = 0;

 private:
  std::atomic<bool> mStop{false};
  std::atomic<int> mBlocks{0};
  std::thread mThread;
};

void ExpectValuesInRangeAndPairsInOrder(Malvoren& plug) {
  for (int i = 0; i < kNumConfiguredParams; ++i) {
    const IParam* p = plug.GetParam(i);
    const double v = p->mCurrent;
    EXPECT_TRUE(std::isfinite(v) && v >= p->mLowest && v <= p->mHighest) << i << " = " << v;
  }
  const double step = 22000.0 / 1e9;
  EXPECT_LE(plug.GetParam(kLowCut)->mCurrent, plug.GetParam(kHighCut)->mCurrent + step);
  EXPECT_LE(plug.GetParam(kRangeMin)->mCurrent, plug.GetParam(kRangeMax)->mCurrent + 1e-6);
}

TEST_F(ConcurrentHostTest, TheEditorOpensAndClosesAHundredTimesWhileAudioRenders) {
  HostDriver driver(48000);
  driver.ConnectSideChain(true);
  HostWindow window(driver.Process());
  AudioThread audio(driver);
  for (int cycle = 0; cycle < 100; ++cycle) {
    audio.AwaitBlocks(1);
    window.Open();
    ASSERT_TRUE(window.IsOpen()) << "cycle " << cycle;
    EXPECT_TRUE(driver.Plug().mAttachedGraphics->HasOpenView());
    carbon::FireTimers();
    audio.AwaitBlocks(1);
    window.Close();
    EXPECT_FALSE(driver.Plug().mAttachedGraphics->HasOpenView());
  }
  audio.Stop();
  EXPECT_GE(audio.Blocks(), 200);
  EXPECT_EQ(audio.mFailures, 0);
  EXPECT_EQ(audio.mNonFinite, 0);
}

TEST_F(ConcurrentHostTest, RandomHostTrafficWhileAudioRendersAndTheEditorTicks) {
  constexpr int kOperations = 4000;
  constexpr auto kTimeLimit = std::chrono::seconds(10);
  HostDriver driver(44100);
  IPlugProcessRTAS& process = driver.Process();
  HostWindow window(process);
  window.Open();
  std::mt19937 random(17);
  const int controls = process.GetNumControls();
  const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
  std::vector<uint8_t> saved = driver.Save();

  AudioThread audio(driver);
  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  for (; done < kOperations && std::chrono::steady_clock::now() - start < kTimeLimit; ++done) {
    if (done % 8 == 0) audio.AwaitBlocks(1);  // the two threads take turns often
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:  // the master bypass
        process.HostSetControl(1, std::uniform_int_distribution<int>(0, 1)(random) ? INT32_MAX : 0);
        break;
      case 1:
        driver.ConnectSideChain(std::uniform_int_distribution<int>(0, 1)(random) == 1);
        break;
      case 2:
        saved = driver.Save();
        break;
      case 3:
        driver.Restore(saved);
        break;
      case 4:  // the view's timer and the host's idle call
        carbon::FireTimers();
        process.Idle();
        break;
      case 5:
        if (std::uniform_int_distribution<int>(0, 20)(random) == 0) {
          if (window.IsOpen())
            window.Close();
          else
            window.Open();
        }
        break;
      default: {
        const int index = std::uniform_int_distribution<int>(1, controls)(random);
        const int32_t code = std::uniform_int_distribution<int>(0, 1)(random)
                                 ? extremes[std::uniform_int_distribution<size_t>(0, 6)(random)]
                                 : static_cast<int32_t>(random());
        process.HostSetControl(index, code);
        break;
      }
    }
  }
  audio.Stop();
  window.Close();
  EXPECT_GT(done, 100);
  EXPECT_GE(audio.Blocks(), done / 8);
  EXPECT_EQ(audio.mFailures, 0);
  EXPECT_EQ(audio.mNonFinite, 0);
  ExpectValuesInRangeAndPairsInOrder(driver.Plug());
}

}  // namespace
