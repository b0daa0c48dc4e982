#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

/**
 * A fixed set of blocks passed from one thread to another, in order, and back again empty: the
 * producer fills a block and sends it, the consumer receives it and returns it when done. Only
 * as many blocks as the pipe holds are ever in flight, so a fast producer waits for a slow
 * consumer and the memory stays what it was when the pipe was made. The producer closes the pipe
 * after its last block; either side cancels it to stop the other. [two threads]
 */
template <class Block>
class BlockPipe {
 public:
  /** count blocks (at least one), each a copy of prototype. */
  BlockPipe(size_t count, const Block& prototype)
      : mBlocks(count > 0 ? count : 1, prototype), mEmpty(mBlocks.size()), mFull(mBlocks.size()) {
    for (Block& block : mBlocks) mEmpty.Put(&block);
  }
  BlockPipe(const BlockPipe&) = delete;
  BlockPipe& operator=(const BlockPipe&) = delete;

  /** An empty block to fill, waiting for one; null once cancelled. [producer] */
  Block* Fill() {
    std::unique_lock lock(mMutex);
    mReturned.wait(lock, [this] { return mCancelled || !mEmpty.Empty(); });
    return mCancelled ? nullptr : mEmpty.Take();
  }
  /** Hands a filled block to the consumer; dropped once cancelled. [producer] */
  void Send(Block* block) {
    const std::lock_guard lock(mMutex);
    if (mCancelled) return;
    mFull.Put(block);
    mSent.notify_one();
  }
  /** No more blocks after those sent. [producer] */
  void Close() {
    const std::lock_guard lock(mMutex);
    if (mCancelled) return;
    mClosed = true;
    mSent.notify_one();
  }
  /**
   * The next block sent, waiting for it; null when the pipe is closed and every block sent has
   * been received, or once cancelled. [consumer]
   */
  Block* Receive() {
    std::unique_lock lock(mMutex);
    mSent.wait(lock, [this] { return mCancelled || mClosed || !mFull.Empty(); });
    return mCancelled || mFull.Empty() ? nullptr : mFull.Take();
  }
  /** Gives a received block back to be filled again. [consumer] */
  void Return(Block* block) {
    const std::lock_guard lock(mMutex);
    mEmpty.Put(block);
    mReturned.notify_one();
  }
  /** Stops both sides: every wait ends, and nothing more passes. [either side] */
  void Cancel() {
    const std::lock_guard lock(mMutex);
    mCancelled = true;
    mSent.notify_all();
    mReturned.notify_all();
  }
  /**
   * The producer closed the pipe before it was cancelled, and every block it sent was received:
   * the consumer saw the whole stream. [either side]
   */
  bool Drained() const {
    const std::lock_guard lock(mMutex);
    return mClosed && mFull.Empty();
  }

 private:
  // Block pointers in order, in room for every block, so passing one never allocates.
  class Ring {
   public:
    explicit Ring(size_t capacity) : mSlots(capacity) {}
    bool Empty() const { return mCount == 0; }
    void Put(Block* block) {
      mSlots[(mFirst + mCount) % mSlots.size()] = block;
      ++mCount;
    }
    Block* Take() {
      Block* block = mSlots[mFirst];
      mFirst = (mFirst + 1) % mSlots.size();
      --mCount;
      return block;
    }

   private:
    std::vector<Block*> mSlots;
    size_t mFirst = 0;
    size_t mCount = 0;
  };

  std::vector<Block> mBlocks;
  mutable std::mutex mMutex;
  std::condition_variable mSent;      // a block was sent, or the pipe closed or was cancelled
  std::condition_variable mReturned;  // a block came back empty, or the pipe was cancelled
  Ring mEmpty;
  Ring mFull;
  bool mClosed = false;
  bool mCancelled = false;
};
