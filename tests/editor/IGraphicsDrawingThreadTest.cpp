#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "BitmapCache.h"
#include "CanvasGraphics.h"

namespace {

// Editors on several threads miss the caches at once: each gets a usable bitmap and font, the
// caches stay consistent, and from then on everyone finds the first entry.
TEST(DrawingCacheThreadTest, SimultaneousMissesEachLoadAndThenShareTheFirst) {
  constexpr int kThreads = 6;
  constexpr int kIds = 8;
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CanvasGraphics editor(20, 20);
      for (int id = 0; id < kIds; ++id)
        editor.makers[7000 + id] = [id] { return new LICE_MemBitmap(id + 1, 2); };
      IText style;
      style.size = 17;
      std::snprintf(style.face, sizeof style.face, "Thread Face");
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int id = 0; id < kIds; ++id) {
        const IBitmapInfo bitmap = editor.AcquireBitmap(7000 + id, "t.png");
        if (!bitmap.data || bitmap.width != id + 1) failures.fetch_add(1);
      }
      IText copy = style;
      if (!editor.FindOrCreateFont(&copy)) failures.fetch_add(1);
      (void)t;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  CanvasGraphics later(20, 20);
  for (int id = 0; id < kIds; ++id) {
    EXPECT_EQ(later.AcquireBitmap(7000 + id, "t.png").data,
              BitmapCache::Instance().Find(7000 + id));
  }
  EXPECT_TRUE(later.loads.empty());
}

}  // namespace
