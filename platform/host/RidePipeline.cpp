#include "RidePipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BlockQueue.h"
#include "ReplacingFile.h"
#include "RideProgress.h"
#include "StageThread.h"

void RideOutput::Measure(const float* samples, const float* input, size_t count) {
  // The applied gain's sums in the loudness filters' pass, window by window.
  while (count > 0) {
    const size_t run = std::min(count, mGain.Room());
    mLoudness.AddWithSquares(samples, input, run, &mGain.OutSum(), &mGain.InSum());
    mGain.Advance(run);
    input += run;
    samples += run;
    count -= run;
  }
}

namespace {

// A block of the programme as read: its first channel and the side chain's, cut or padded with
// silence to the programme's length. The samples are left unset until a stage writes them, so
// blocks never used cost no memory and the others are first touched by the stage that fills them.
struct InputBlock {
  explicit InputBlock(size_t frames) : mMain(new float[frames]), mSide(new float[frames]) {}
  std::unique_ptr<float[]> mMain;
  std::unique_ptr<float[]> mSide;
  size_t mFrames = 0;
};

// A block of the ride's output.
struct OutputBlock {
  explicit OutputBlock(size_t frames) : mOutput(new float[frames]) {}
  std::unique_ptr<float[]> mOutput;
  size_t mFrames = 0;
};

// The blocks of one side of the ride and the queues that send them round its stages. The
// queues have room for the most blocks the round may have, so the round can take more blocks
// while it runs.
template <class Block>
struct BlockRound {
  // batch: the empty and the filled blocks' queues'; laterBatch: the two after them.
  BlockRound(const RidePipelineShape& shape, size_t batch, size_t laterBatch)
      : mFrames(shape.mBlockFrames),
        mMaxBlocks(shape.mMaxBlocks),
        mEmpty(mMaxBlocks, batch),
        mFirst(mMaxBlocks, batch),
        mSecond(mMaxBlocks, laterBatch),
        mThird(mMaxBlocks, laterBatch) {
    for (size_t i = 0; i < shape.mBlocksInFlight; ++i) Add();
  }
  /**
   * One more block, empty, to the stage that fills them; throws when the round has all it may
   * have. [the thread that made the round]
   */
  void Add() {
    if (mBlocks.size() >= mMaxBlocks)
      throw std::length_error("the ride needs more than " + std::to_string(mMaxBlocks) +
                              " blocks of " + std::to_string(mFrames) +
                              " frames in flight (the plug-in's latency is too long)");
    mBlocks.push_back(std::make_unique<Block>(mFrames));
    mEmpty.Push(mBlocks.back().get());
  }
  size_t Count() const { return mBlocks.size(); }
  void Cancel() {
    mEmpty.Cancel();
    mFirst.Cancel();
    mSecond.Cancel();
    mThird.Cancel();
  }

  size_t mFrames;
  size_t mMaxBlocks;
  std::vector<std::unique_ptr<Block>> mBlocks;
  BlockQueue<Block> mEmpty;   // back to the stage that fills them
  BlockQueue<Block> mFirst;   // filled, to the next stage
  BlockQueue<Block> mSecond;  // on to the stage after that
  BlockQueue<Block> mThird;   // on to the last stage
};

// The reader's stage: the inputs block by block, until they end or a read fails (the reader
// then says why).
void ReadInputs(RideSources& inputs, BlockRound<InputBlock>& round) {
  bool sideEnded = false;
  while (InputBlock* block = round.mEmpty.Pop()) {
    const size_t got = inputs.mMain.Read(block->mMain.get(), round.mFrames);
    if (got == 0) break;
    if (inputs.mHasSideChain) {
      const size_t sideGot = sideEnded ? 0 : inputs.mSide.Read(block->mSide.get(), got);
      if (sideGot < got) {
        sideEnded = true;
        std::fill(block->mSide.get() + sideGot, block->mSide.get() + got, 0.0f);
      }
    }
    block->mFrames = got;
    round.mFirst.Push(block);
  }
  round.mFirst.Close();
}

// The input measurer's stage: the loudness of every input block, in order, each passed on to be
// measured against the output made from it.
void MeasureInput(BlockRound<InputBlock>& read, RideOutput& output) {
  while (InputBlock* block = read.mSecond.Pop()) {
    output.mInputLoudness.Add(block->mMain.get(), block->mFrames);
    read.mThird.Push(block);
  }
  read.mThird.Close();
}

// The writer's stage: every block written, in order, left as written and passed on to be
// measured; a failed write stops the ride (stop).
void WriteOutput(BlockRound<OutputBlock>& round, RideOutput& output,
                 const ReplacingFile& outputFile, int writebackBlocks,
                 const std::function<void()>& stop) {
  int blocks = 0;
  while (OutputBlock* block = round.mFirst.Pop()) {
    if (!output.Write(block->mOutput.get(), block->mFrames)) {
      stop();
      return;
    }
    round.mSecond.Push(block);
    if (++blocks % writebackBlocks == 0) outputFile.StartWriteback();
  }
  round.mSecond.Close();
}

// The output measurer's stage: every block written measured against the input blocks it was
// made from, in order (the output is as long as the input and aligned with it), and passed on to
// the peak's stage; every input block given back to be filled once measured.
void MeasureOutput(BlockRound<InputBlock>& read, BlockRound<OutputBlock>& ridden,
                   RideOutput& output) {
  InputBlock* input = nullptr;
  size_t inputAt = 0;  // the first of input's frames not yet measured
  while (OutputBlock* block = ridden.mSecond.Pop()) {
    const float* samples = block->mOutput.get();
    for (size_t count = block->mFrames; count > 0;) {
      if (input && inputAt == input->mFrames) {
        read.mEmpty.Push(input);
        input = nullptr;
      }
      if (!input) {
        input = read.mThird.Pop();
        inputAt = 0;
        if (!input) {  // stopped
          ridden.mThird.Close();
          return;
        }
      }
      const size_t run = std::min(count, input->mFrames - inputAt);
      output.Measure(samples, input->mMain.get() + inputAt, run);
      samples += run;
      inputAt += run;
      count -= run;
    }
    ridden.mThird.Push(block);
  }
  if (input) read.mEmpty.Push(input);
  ridden.mThird.Close();
}

// The peak's stage: the true peak of every block written, in order, and every block given back
// to be filled.
void MeasurePeak(BlockRound<OutputBlock>& ridden, RideOutput& output) {
  while (OutputBlock* block = ridden.mThird.Pop()) {
    output.mPeak.Add(block->mOutput.get(), block->mFrames);
    ridden.mEmpty.Push(block);
  }
}

}  // namespace

RideTotals RideThrough(RideInstance& instance, RideSources& inputs, RideOutput& output,
                       const ReplacingFile& outputFile, RideProgress& progress,
                       const RidePipelineShape& shape) {
  const size_t frames = shape.mBlockFrames;
  const size_t batch = shape.mBlocksInBatch;
  if (frames == 0 || batch == 0 || shape.mWritebackBlocks <= 0 ||
      shape.mBlocksInFlight <= 4 * (batch - 1) + 4 || shape.mMaxBlocks < shape.mBlocksInFlight)
    throw std::invalid_argument("the ride's pipeline cannot run with these sizes");
  // The measurers are woken for each input block: they wait for one only when they have caught up
  // with the plug-in, and then for the block the plug-in is about to pass on.
  BlockRound<InputBlock> read(shape, batch, 1);
  BlockRound<OutputBlock> ridden(shape, batch, batch);
  const std::function<void()> stop = [&read, &ridden] {
    read.Cancel();
    ridden.Cancel();
  };
  OutputBlock* gathering = nullptr;
  uint64_t framesSent = 0;  // output frames passed on to the writer
  // The block being gathered, a new one when there is none; null once the writer stopped.
  const auto gatheringBlock = [&]() -> OutputBlock* {
    if (!gathering) {
      gathering = ridden.mEmpty.Pop();
      if (gathering) gathering->mFrames = 0;
    }
    return gathering;
  };
  const auto gathered = [&](size_t count) {
    gathering->mFrames += count;
    if (gathering->mFrames == frames) {
      ridden.mFirst.Push(gathering);
      framesSent += frames;
      gathering = nullptr;
    }
  };
  RideSink sink;
  sink.mTake = [&](const float* samples, size_t count) {
    while (count > 0) {
      if (!gatheringBlock()) return;  // the writer stopped: the output is dropped
      const size_t at = gathering->mFrames;
      const size_t run = std::min(count, frames - at);
      std::copy(samples, samples + run, gathering->mOutput.get() + at);
      samples += run;
      count -= run;
      gathered(run);
    }
  };
  // A whole plug-in block is rendered straight into the gathering block when it fits there.
  sink.mRoom = [&](size_t count) -> float* {
    if (!gatheringBlock() || frames - gathering->mFrames < count) return nullptr;
    return gathering->mOutput.get() + gathering->mFrames;
  };
  sink.mTook = gathered;

  StageThread reader([&inputs, &read] { ReadInputs(inputs, read); }, stop);
  StageThread writer(
      [&ridden, &output, &outputFile, &shape, &stop] {
        WriteOutput(ridden, output, outputFile, shape.mWritebackBlocks, stop);
      },
      stop);
  StageThread inputMeasurer([&read, &output] { MeasureInput(read, output); }, stop);
  StageThread measurer([&read, &ridden, &output] { MeasureOutput(read, ridden, output); }, stop);
  StageThread peak([&ridden, &output] { MeasurePeak(ridden, output); }, stop);
  RideTotals totals;
  // The input blocks are passed on to the measurers before they are ridden (the plug-in is done
  // reading a block before any output made from its last frame exists, so the output measurer
  // never gives one back early). Where they end: a block waits at the measurers until the output
  // made from it has gone on to the writer and, past the writer's and the output measurer's
  // batches, needs no more riding to reach the output measurer; those that still need the
  // plug-in to ride further, as many as its latency makes them, are not there for the reader to
  // fill, so the round takes more blocks when they would leave too few for the reader, the
  // plug-in and the input measurer to go on.
  std::deque<uint64_t> waitingEnds;
  const uint64_t inBatches = 2 * (batch - 1) * frames;
  instance.StartRide(inputs.mHasSideChain);
  while (true) {
    const uint64_t through = framesSent > inBatches ? framesSent - inBatches : 0;
    while (!waitingEnds.empty() && waitingEnds.front() <= through) waitingEnds.pop_front();
    while (waitingEnds.size() + 2 * (batch - 1) + 4 > read.Count()) read.Add();
    InputBlock* block = read.mFirst.Pop();
    if (!block) break;
    totals.mFrames += static_cast<int64_t>(block->mFrames);
    waitingEnds.push_back(static_cast<uint64_t>(totals.mFrames));
    read.mSecond.Push(block);
    instance.RideFrames(block->mMain.get(), inputs.mHasSideChain ? block->mSide.get() : nullptr,
                        block->mFrames, sink);
    progress.Update(totals.mFrames);
  }
  totals.mInputsEnded = read.mFirst.Drained();
  read.mSecond.Close();
  totals.mOutcome = instance.FinishRide(sink);
  if (gathering) ridden.mFirst.Push(gathering);
  ridden.mFirst.Close();
  writer.Join();
  inputMeasurer.Join();
  measurer.Join();
  peak.Join();
  read.Cancel();  // a reader stopped by the writer may still be waiting for an empty block
  reader.Join();
  progress.Finish();
  return totals;
}
