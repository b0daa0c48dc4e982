#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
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

// An editor whose bitmap files are the names themselves: a name "w x h" decodes to a bitmap of
// that size, any other to nothing; "none" has no file. Each decoding is recorded with its thread.
class FileGraphics : public CanvasGraphics {
 public:
  bool BitmapFilePath(const char* name, WDL_String* path) override {
    if (std::string(name) == "none") return false;
    path->Set(name);
    return true;
  }
  LICE_IBitmap* DecodeBitmapFile(const char* path) const override {
    int width = 0, height = 0;
    {
      const std::lock_guard lock(mMutex);
      mDecoded.push_back(path);
      mThreads.insert(std::this_thread::get_id());
    }
    if (std::sscanf(path, "%d x %d", &width, &height) != 2) return nullptr;
    return new LICE_MemBitmap(width, height);
  }

  mutable std::mutex mMutex;
  mutable std::vector<std::string> mDecoded;
  mutable std::set<std::thread::id> mThreads;
};

// Bitmaps decoded ahead on threads of their own are cached, each id once and none already cached;
// what does not decode, or has no file, is left for first use.
TEST(DrawingCacheThreadTest, BitmapsDecodedAheadAreFoundOnFirstUseAndTheRestLoadsThen) {
  FileGraphics editor;
  editor.makers[7103] = [] { return new LICE_MemBitmap(9, 9); };
  editor.makers[7104] = [] { return new LICE_MemBitmap(8, 8); };
  const IBitmapInfo cached = editor.AcquireBitmap(7105, "ignored");  // a maker-less miss
  EXPECT_EQ(cached.data, nullptr);
  editor.makers[7105] = [] { return new LICE_MemBitmap(1, 1); };
  editor.AcquireBitmap(7105, "ignored");
  editor.loads.clear();
  const int entries = BitmapCache::Instance().EntryCount();

  const IGraphics::BitmapRequest requests[] = {
      {7101, "3 x 4"},  {7102, "5 x 6"}, {7101, "3 x 4"},  // the same id twice
      {7103, "broken"},                                    // decodes to nothing
      {7104, "none"},                                      // no file
      {7105, "7 x 7"},                                     // cached already
  };
  editor.PreloadBitmaps(requests, static_cast<int>(std::size(requests)));
  // Side by side, so in any order.
  std::sort(editor.mDecoded.begin(), editor.mDecoded.end());
  EXPECT_EQ(editor.mDecoded, (std::vector<std::string>{"3 x 4", "5 x 6", "broken"}));
  EXPECT_FALSE(editor.mThreads.count(std::this_thread::get_id()));
  EXPECT_EQ(BitmapCache::Instance().EntryCount(), entries + 2);

  EXPECT_EQ(editor.AcquireBitmap(7101, "3 x 4").width, 3);
  EXPECT_EQ(editor.AcquireBitmap(7102, "5 x 6").height, 6);
  EXPECT_TRUE(editor.loads.empty());
  // The other two load on first use, as without decoding ahead; the cached one stays.
  EXPECT_EQ(editor.AcquireBitmap(7103, "broken").width, 9);
  EXPECT_EQ(editor.AcquireBitmap(7104, "none").width, 8);
  EXPECT_EQ(editor.AcquireBitmap(7105, "7 x 7").width, 1);
  ASSERT_EQ(editor.loads.size(), 2u);
  EXPECT_EQ(editor.loads[0].id, 7103);
  EXPECT_EQ(editor.loads[1].id, 7104);
}

}  // namespace
