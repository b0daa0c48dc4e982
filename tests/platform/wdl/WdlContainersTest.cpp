/*
 * Checks the container and lock classes at their edges: growth and refused sizes, who frees list
 * items, cut strings and nested locking. A refused resize must keep size and contents, so callers
 * can carry on with the old buffer. The tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>

#include "WDL_HeapBuf.h"
#include "WDL_Mutex.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace {

TEST(WdlHeapBuf, GrowsByGranularityAndLosesNothingOnFailure) {
  WDL_HeapBuf buf(4096);
  ASSERT_TRUE(buf.Resize(10));
  std::memcpy(buf.Get(), "0123456789", 10);
  void* first = buf.Get();
  ASSERT_TRUE(buf.Resize(4000));  // within the first 4096 bytes: no move
  EXPECT_EQ(buf.Get(), first);
  ASSERT_TRUE(buf.Resize(3));
  ASSERT_TRUE(buf.Resize(10));
  EXPECT_EQ(std::memcmp(buf.Get(), "0123456789", 10), 0);

  EXPECT_FALSE(buf.Resize(-1));
  // Rounding INT_MAX up to a multiple of 4096 gives 2147483648, one more than an int holds.
  EXPECT_FALSE(buf.Resize(INT_MAX));  // rounding up to the granularity passes the size limit
  EXPECT_EQ(buf.GetSize(), 10);
  EXPECT_EQ(std::memcmp(buf.Get(), "0123456789", 10), 0);
}

TEST(WdlTypedBuf, ResizeAddAndZero) {
  WDL_TypedBuf<double> values;
  EXPECT_EQ(values.GetSize(), 0);
  ASSERT_TRUE(values.Add(1.5));
  ASSERT_TRUE(values.Add(-2.5));
  // The element count fits an int, but at 8 bytes each it needs about 4 GB.
  EXPECT_FALSE(values.Resize(INT_MAX / 4));
  ASSERT_EQ(values.GetSize(), 2);
  EXPECT_EQ(values.Get()[1], -2.5);
  values.Zero();
  EXPECT_EQ(values.Get()[0], 0.0);
}

struct Counted {
  explicit Counted(int* deaths) : mDeaths(deaths) {}
  ~Counted() { ++*mDeaths; }
  int* mDeaths;
};

TEST(WdlPtrList, DeletingFreesItsItems) {
  int deaths = 0;
  WDL_PtrList<Counted> list;
  for (int i = 0; i < 4; ++i) list.Add(new Counted(&deaths));
  Counted* kept = list.Get(1);
  list.Delete(0, true);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(list.Get(0), kept);
  // Passing false only unlinks the item, which the test must then delete itself. Two items remain
  // for Empty(true), making four deaths in all.
  list.Delete(0, false);
  EXPECT_EQ(deaths, 1);
  delete kept;
  list.Delete(7, true);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Get(2), nullptr);
  list.Empty(true);
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(WdlString, SetAppendFormatAndCut) {
  WDL_String text("abc");
  text.Append("defgh", 2);
  EXPECT_STREQ(text.Get(), "abcde");
  text.Set("xyz", 1);
  EXPECT_STREQ(text.Get(), "x");
  // The limit counts characters of the result: "42-long tail" is cut to five.
  text.SetFormatted(5, "%d-%s", 42, "long tail");
  EXPECT_STREQ(text.Get(), "42-lo");
  text.Set(nullptr);
  EXPECT_EQ(text.GetLength(), 0);
  EXPECT_STREQ(WDL_String().Get(), "");
}

TEST(WdlMutex, IsRecursiveAndReleasedByTheLock) {
  WDL_Mutex mutex;
  {
    WDL_MutexLock outer(&mutex);
    // A lock that is not recursive would block here for ever.
    WDL_MutexLock inner(&mutex);
  }
  bool entered = false;
  std::thread other([&] {
    WDL_MutexLock lock(&mutex);
    entered = true;
  });
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
