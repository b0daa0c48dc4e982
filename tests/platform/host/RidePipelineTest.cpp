// The pieces the host's ride runs its stages on: the queues that pass blocks between threads and
// the threads that run the stages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BlockQueue.h"
#include "StageThread.h"

namespace {

struct Numbered {
  int mValue = -1;
};

// A round of blocks as the host sends them: filled by the first stage, changed by the second,
// read by the third, which gives them back empty.
struct Round {
  Round(size_t count, size_t batch)
      : mBlocks(count), mEmpty(count, batch), mFilled(count, batch), mChanged(count, batch) {
    for (Numbered& block : mBlocks) mEmpty.Push(&block);
  }
  void Cancel() {
    mEmpty.Cancel();
    mFilled.Cancel();
    mChanged.Cancel();
  }
  std::vector<Numbered> mBlocks;
  BlockQueue<Numbered> mEmpty, mFilled, mChanged;
};

TEST(BlockQueueTest, BlocksGoRoundThreeStagesInOrderAndAllArriveWhateverTheBatch) {
  constexpr int kValues = 5000;
  // Batches of one, of a few, and as big as the rule for progress allows.
  for (size_t batch : {size_t{1}, size_t{3}, size_t{4}}) {
    SCOPED_TRACE(testing::Message() << "batches of " << batch);
    Round round(3 * (batch - 1) + 4, batch);
    std::vector<int> seen;
    std::thread first([&] {
      for (int value = 0; value < kValues; ++value) {
        Numbered* block = round.mEmpty.Pop();
        if (!block) {
          ADD_FAILURE() << "no empty block for " << value;
          break;
        }
        block->mValue = value;
        round.mFilled.Push(block);
      }
      round.mFilled.Close();
    });
    std::thread second([&] {
      while (Numbered* block = round.mFilled.Pop()) {
        block->mValue *= 2;
        round.mChanged.Push(block);
      }
      EXPECT_TRUE(round.mFilled.Drained());
      round.mChanged.Close();
    });
    while (Numbered* block = round.mChanged.Pop()) {
      seen.push_back(block->mValue);
      round.mEmpty.Push(block);
    }
    first.join();
    second.join();
    ASSERT_EQ(seen.size(), size_t{kValues});
    for (int value = 0; value < kValues; ++value) ASSERT_EQ(seen[size_t(value)], 2 * value);
    EXPECT_TRUE(round.mChanged.Drained());
  }
}

TEST(BlockQueueTest, AWaitingStageIsWokenForABatchAndForTheRestWhenTheQueueCloses) {
  Numbered blocks[6];
  BlockQueue<Numbered> queue(8, 4);
  std::atomic<int> taken{0};
  std::vector<Numbered*> got;
  std::thread after([&] {
    while (Numbered* block = queue.Pop()) {
      got.push_back(block);
      ++taken;
    }
  });
  // Pushed once the stage is (almost surely) waiting on the empty queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 4; ++i) queue.Push(&blocks[i]);
  // A whole batch wakes the stage without a close (given a few seconds: a failure, not a hang).
  for (int waited = 0; taken.load() < 4 && waited < 5000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(taken.load(), 4);
  queue.Push(&blocks[4]);
  queue.Push(&blocks[5]);
  queue.Close();
  after.join();
  ASSERT_EQ(got.size(), size_t{6});
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], &blocks[i]);
  EXPECT_TRUE(queue.Drained());
}

TEST(BlockQueueTest, CancellingEndsEveryWaitAndNothingMorePassesOrCountsAsTheWholeStream) {
  Numbered block;
  BlockQueue<Numbered> waitedFor(4, 1), pushedTo(4, 1);
  std::atomic<int> ended{0};
  std::thread waiting([&] {
    EXPECT_EQ(waitedFor.Pop(), nullptr);
    ++ended;
  });
  pushedTo.Push(&block);
  waitedFor.Cancel();
  pushedTo.Cancel();
  waiting.join();
  EXPECT_EQ(ended.load(), 1);
  waitedFor.Close();
  EXPECT_FALSE(waitedFor.Drained());
  // A block pushed before the cancel is not given out after it, nor one pushed after it; a
  // close after the cancel does not make the stream whole.
  EXPECT_EQ(pushedTo.Pop(), nullptr);
  pushedTo.Push(&block);
  pushedTo.Close();
  EXPECT_EQ(pushedTo.Pop(), nullptr);
  EXPECT_FALSE(pushedTo.Drained());
}

TEST(StageThreadTest, WhatAStageThrowsStopsThePipelineAndIsThrownAgainOnJoin) {
  BlockQueue<Numbered> queue(4, 1);
  const auto stop = [&queue] { queue.Cancel(); };
  // The other stage waits for a block that will never come: the failure's stop ends the wait.
  StageThread waiting([&queue] { EXPECT_EQ(queue.Pop(), nullptr); }, stop);
  StageThread failing([] { throw std::bad_alloc(); }, stop);
  EXPECT_THROW(failing.Join(), std::bad_alloc);
  EXPECT_NO_THROW(waiting.Join());
  EXPECT_NO_THROW(failing.Join());  // thrown once
}

TEST(StageThreadTest, AStageStillWaitingWhenItsOwnerLeavesIsStoppedAndJoined) {
  BlockQueue<Numbered> queue(4, 1);
  std::atomic<bool> returned{false};
  try {
    StageThread waiting(
        [&] {
          queue.Pop();
          returned = true;
        },
        [&queue] { queue.Cancel(); });
    throw std::runtime_error("the owner fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(returned.load());
}

}  // namespace
