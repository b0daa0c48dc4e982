// The GUI timer reads the published gain and the automation mode without the plug-in mutex while
// the audio thread rides; run under ThreadSanitizer this shows that those reads are race-free.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "RideProcessor.h"
#include "RideTestSignals.h"

namespace {

TEST(RideThreads, PublishedGainIsReadableWhileRiding) {
  RideProcessor ride;
  ride.mAutomation = kAutomationWrite;
  const int frames = 44100;
  auto main =
      ride_test::Programme({{0.3, -30}, {0.3, -200}, {0.3, -10}}, 997.0, 44100.0, frames, 3);
  std::vector<double> out(main.size());

  std::atomic<bool> done{false};
  double lastSeen = 0.0;
  int reads = 0;
  std::thread timer([&] {
    // At least one read even when the ride finishes before this thread gets a core.
    do {
      if (ride.mAutomation.load(std::memory_order_relaxed) != kAutomationOff) {
        lastSeen = ride.mCurrentGain.load(std::memory_order_relaxed);
        ++reads;
      }
      std::this_thread::yield();
    } while (!done.load(std::memory_order_acquire));
  });
  for (int start = 0; start < frames; start += 256) {
    double* inputs[2] = {main.data() + start, main.data() + start};
    double* outputs[1] = {out.data() + start};
    ride.RideSamples(inputs, outputs, std::min(256, frames - start), 1, 1);
  }
  done.store(true, std::memory_order_release);
  timer.join();

  EXPECT_GT(reads, 0);
  EXPECT_TRUE(std::isfinite(lastSeen));
  EXPECT_GE(lastSeen, -144.0);
}

}  // namespace
