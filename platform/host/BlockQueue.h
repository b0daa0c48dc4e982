#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

/**
 * Blocks passed from one stage of a pipeline to the next, in order. The blocks belong to the
 * pipeline, which makes a fixed few and sends them round its stages, back to the first empty:
 * a fast stage then waits for a slow one, and the memory stays what it was when the pipeline
 * was made. The queue has room for every block of the pipeline, so a push never waits. The
 * stage before closes the queue after its last block; any stage cancels it to stop the others.
 *
 * A stage that finds its queue empty sleeps until a batch of blocks is there, so a fast stage
 * is woken once a batch, not once a block (waking a thread costs the waker, and on a virtual
 * machine much). No stage can wait for ever as long as each round of blocks has more blocks than
 * its queues can hold short of a batch, plus the blocks its stages hold:
 * blocks > queues x (batch - 1) + stages.
 * [the stage before and the stage after]
 */
template <class Block>
class BlockQueue {
 public:
  /**
   * capacity: the most blocks the pipeline may have (at least one); a push beyond it throws.
   * batch: the blocks a stage waiting for this queue is woken for, 1 to capacity.
   */
  BlockQueue(size_t capacity, size_t batch)
      : mSlots(capacity > 0 ? capacity : 1), mBatch(std::clamp<size_t>(batch, 1, mSlots.size())) {}
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;

  /**
   * Hands a block to the stage after; dropped once cancelled (the pipeline is stopping). Throws
   * std::length_error when the queue already holds capacity blocks: the pipeline has more blocks
   * than it said, and a block is never lost without a word. [the stage before]
   */
  void Push(Block* block) {
    bool batched = false;
    {
      const std::lock_guard lock(mMutex);
      if (mCancelled) return;
      if (mCount == mSlots.size())
        throw std::length_error("a queue of " + std::to_string(mSlots.size()) +
                                " blocks was given one more");
      mSlots[(mFirst + mCount) % mSlots.size()] = block;
      batched = ++mCount == mBatch;
    }
    // Woken after the lock is given up, the stage after does not wait for it again at once.
    if (batched) mPushed.notify_one();
  }
  /** No more blocks after those pushed. [the stage before] */
  void Close() {
    {
      const std::lock_guard lock(mMutex);
      if (mCancelled) return;
      mClosed = true;
    }
    mPushed.notify_one();
  }
  /**
   * The next block, waiting for a batch when there is none; null when the queue is closed and
   * every block pushed has been popped, or once cancelled. [the stage after]
   */
  Block* Pop() {
    std::unique_lock lock(mMutex);
    if (mCount == 0)
      mPushed.wait(lock, [this] { return mCancelled || mClosed || mCount >= mBatch; });
    if (mCancelled || mCount == 0) return nullptr;
    Block* block = mSlots[mFirst];
    mFirst = (mFirst + 1) % mSlots.size();
    --mCount;
    return block;
  }
  /** Stops both stages: a wait ends, and nothing more passes. [any stage] */
  void Cancel() {
    {
      const std::lock_guard lock(mMutex);
      mCancelled = true;
    }
    mPushed.notify_all();
  }
  /**
   * The stage before closed the queue before it was cancelled, and every block it pushed was
   * popped: the stage after saw the whole stream. [any stage]
   */
  bool Drained() const {
    const std::lock_guard lock(mMutex);
    return mClosed && mCount == 0;
  }

 private:
  mutable std::mutex mMutex;
  std::condition_variable mPushed;  // a block came, or the queue was closed or cancelled
  std::vector<Block*> mSlots;       // mCount blocks from mFirst on, in order
  size_t mBatch;
  size_t mFirst = 0;
  size_t mCount = 0;
  bool mClosed = false;
  bool mCancelled = false;
};
