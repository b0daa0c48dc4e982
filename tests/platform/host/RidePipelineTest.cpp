// The host's ride pipeline: the queues that pass blocks between threads, the threads that run
// the stages, and the whole pipeline driven through an instance of its own making.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AppliedGain.h"
#include "AudioFile.h"
#include "BlockQueue.h"
#include "ProgrammeLoudness.h"
#include "ReplacingFile.h"
#include "RidePipeline.h"
#include "RideProgress.h"
#include "StageThread.h"
#include "TruePeak.h"
#include "support/ScratchFolder.h"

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

TEST(BlockQueueTest, APushBeyondTheQueuesRoomThrowsAndLosesNoBlockAlreadyThere) {
  Numbered blocks[3];
  BlockQueue<Numbered> queue(2, 1);
  queue.Push(&blocks[0]);
  queue.Push(&blocks[1]);
  EXPECT_THROW(queue.Push(&blocks[2]), std::length_error);
  queue.Close();
  EXPECT_EQ(queue.Pop(), &blocks[0]);
  EXPECT_EQ(queue.Pop(), &blocks[1]);
  EXPECT_EQ(queue.Pop(), nullptr);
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

// An instance as the host's is seen from the pipeline: it renders fixed blocks, its plug-in's
// output is late by a latency, and the late start is dropped and made up with silence rendered
// past the end, so the sink gets the programme's length aligned with it. Its plug-in takes the
// programme times a gain (a half unless said) and adds a quarter of the side chain; blocks go out
// through the sink's room and its copy by turns.
class LateInstance final : public RideInstance {
 public:
  LateInstance(size_t latency, size_t blockSize, float gain = 0.5f)
      : mLatency(latency), mBlockSize(blockSize), mGain(gain) {}

  void StartRide(bool sideChain) override {
    mSideChain = sideChain;
    mStarted = true;
  }
  void RideFrames(const float* main, const float* side, size_t frames,
                  const RideSink& sink) override {
    EXPECT_TRUE(mStarted);
    EXPECT_EQ(side != nullptr, mSideChain);
    for (size_t i = 0; i < frames; ++i) {
      mLine.push_back(mGain * main[i] + (side ? 0.25f * side[i] : 0.0f));
      ++mTaken;
      if (++mInBlock == mBlockSize) RenderBlock(sink);
    }
  }
  RideOutcome FinishRide(const RideSink& sink) override {
    while (mEmitted < mTaken) {
      mLine.push_back(0.0f);
      if (++mInBlock == mBlockSize) RenderBlock(sink);
    }
    RideOutcome outcome;
    outcome.mLatencySamples = int(mLatency);
    outcome.mBlocks = int64_t(mBlocks);
    return outcome;
  }

 private:
  void RenderBlock(const RideSink& sink) {
    mInBlock = 0;
    ++mBlocks;
    // What the plug-in gave back up to now, less the latency, less what already went out.
    const uint64_t rendered = mBlocks * mBlockSize;
    if (rendered <= mLatency) return;
    const size_t count = size_t(std::min<uint64_t>(rendered - mLatency, mTaken) - mEmitted);
    std::vector<float> out(mLine.begin(), mLine.begin() + long(count));
    mLine.erase(mLine.begin(), mLine.begin() + long(count));
    mEmitted += count;
    float* room = mBlocks % 2 == 0 && sink.mRoom ? sink.mRoom(count) : nullptr;
    if (room) {
      std::copy(out.begin(), out.end(), room);
      sink.mTook(count);
    } else {
      sink.mTake(out.data(), count);
    }
  }

  size_t mLatency, mBlockSize;
  float mGain;
  bool mSideChain = false;
  bool mStarted = false;
  std::deque<float> mLine;  // the plug-in's output not yet handed out
  size_t mInBlock = 0;
  uint64_t mTaken = 0, mEmitted = 0, mBlocks = 0;
};

std::vector<float> Programme(size_t frames, double frequency, double amplitude) {
  std::vector<float> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = float(amplitude * std::sin(0.001 * frequency * double(i)) *
                       (1.0 + 0.5 * std::sin(0.00037 * double(i))));
  return samples;
}

// A ride that stalls ends the test with a message rather than at the runner's time limit.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : mThread([this, seconds] {
          std::unique_lock lock(mMutex);
          if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mEnded; })) {
            std::fprintf(stderr, "the ride stalled: no end after %d s\n", seconds);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mMutex);
      mEnded = true;
    }
    mDone.notify_all();
    mThread.join();
  }

 private:
  std::mutex mMutex;
  std::condition_variable mDone;
  bool mEnded = false;
  std::thread mThread;  // last: it starts once the rest is in place
};

class RidePipelineTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 48000;
  Watchdog watchdog{60};

  void WriteInput(const std::string& name, const std::vector<float>& samples) {
    std::string error;
    ASSERT_TRUE(AudioFileWriter::WriteFile(files.Path(name), samples, kRate, AudioFormat(), &error))
        << error;
  }

  // Rides input.wav (and side.wav, when there) through instance into output.wav.
  RideTotals Ride(RideInstance& instance, bool sideChain, const RidePipelineShape& shape,
                  RideOutput* output, AudioFormat format = AudioFormat()) {
    std::string error;
    RideSources sources;
    EXPECT_TRUE(sources.mMain.OpenPath(files.Path("input.wav"), &error)) << error;
    sources.mHasSideChain = sideChain;
    if (sideChain) {
      EXPECT_TRUE(sources.mSide.OpenPath(files.Path("side.wav"), &error)) << error;
    }
    ReplacingFile file(files.Path("output.wav"));
    EXPECT_TRUE(file.Open(&error)) << error;
    EXPECT_TRUE(output->mWriter.Open(file.Descriptor(), "output.wav", kRate, format, &error))
        << error;
    RideProgress progress(stderr, false, sources.mMain.Frames(), kRate);
    const RideTotals totals = RideThrough(instance, sources, *output, file, progress, shape);
    EXPECT_TRUE(output->mError.empty()) << output->mError;
    EXPECT_TRUE(output->mWriter.Close(&error)) << error;
    EXPECT_TRUE(file.Commit(&error)) << error;
    return totals;
  }

  ScratchFolder files{"ride_pipeline"};
};

TEST_F(RidePipelineTest, TheOutputIsTheInputRiddenAlignedWhateverTheLatencyAndBlockSizes) {
  struct Case {
    size_t frames, latency, blockSize, pipelineFrames, sideFrames;
  };
  // Latencies of many pipeline blocks (the round must grow while they are held back), none, and
  // longer than the programme; plug-in blocks that do not divide the pipeline's or the file's; a
  // side chain shorter and longer than the programme.
  const Case cases[] = {
      {200003, 50000, 977, 1009, 0},    {200003, 0, 512, 4096, 150001},
      {65536, 70001, 4097, 999, 80000}, {1, 3, 7, 1009, 0},
      {100000, 33333, 1, 2048, 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, latency " << c.latency
                                    << ", blocks of " << c.blockSize << " in pipeline blocks of "
                                    << c.pipelineFrames << ", side chain " << c.sideFrames);
    const std::vector<float> main = Programme(c.frames, 31.0, 0.4);
    const std::vector<float> side = Programme(c.sideFrames, 7.0, 0.8);
    WriteInput("input.wav", main);
    if (c.sideFrames > 0) WriteInput("side.wav", side);
    LateInstance instance(c.latency, c.blockSize);
    RidePipelineShape shape;
    shape.mBlockFrames = c.pipelineFrames;
    RideOutput output(kRate);
    const RideTotals totals = Ride(instance, c.sideFrames > 0, shape, &output);
    EXPECT_TRUE(totals.mInputsEnded);
    EXPECT_EQ(totals.mFrames, int64_t(c.frames));
    EXPECT_EQ(totals.mOutcome.mLatencySamples, int(c.latency));

    std::vector<float> expected(c.frames);
    for (size_t i = 0; i < c.frames; ++i)
      expected[i] = 0.5f * main[i] + (i < c.sideFrames ? 0.25f * side[i] : 0.0f);
    AudioFileContents written;
    std::string error;
    ASSERT_TRUE(ReadWholeAudioFile(files.Path("output.wav"), &written, &error)) << error;
    ASSERT_EQ(written.mSamples.size(), expected.size());
    size_t differ = 0;
    for (size_t i = 0; i < expected.size(); ++i) differ += written.mSamples[i] != expected[i];
    EXPECT_EQ(differ, 0u);

    // The figures are those of the samples written, measured against the input they came from.
    TruePeak peak;
    peak.Add(expected.data(), expected.size());
    EXPECT_EQ(output.mPeak.Peak(), peak.Peak());
    const GainRange gain = AppliedGain::Measure(main, expected, kRate);
    const GainRange measured = output.mGain.Range();
    EXPECT_EQ(measured.mValid, gain.mValid);
    EXPECT_DOUBLE_EQ(measured.mMinDb, gain.mMinDb);
    EXPECT_DOUBLE_EQ(measured.mMaxDb, gain.mMaxDb);
    if (c.sideFrames == 0 && gain.mValid) {
      EXPECT_NEAR(measured.mMaxDb, -6.02, 0.01);
    }
  }
}

TEST_F(RidePipelineTest, TheFiguresAreThoseOfTheSamplesAsWritten) {
  // Four times a programme that peaks at 0.6: clipped in every PCM width. Four times a float's
  // largest is not a number a float holds, and the file holds 0 in its place.
  std::vector<float> main = Programme(30011, 31.0, 0.4);
  for (size_t i = 100; i < main.size(); i += 1000) main[i] = i % 2000 == 100 ? 3e38f : -3e38f;
  WriteInput("input.wav", main);
  using S = AudioSampleFormat;
  for (S sample : {S::kPcm8, S::kPcm16, S::kPcm24, S::kPcm32, S::kFloat32}) {
    const AudioFormat format{AudioContainer::kWav, sample};
    SCOPED_TRACE(format.Name());
    LateInstance instance(777, 64, 4.0f);
    RidePipelineShape shape;
    shape.mBlockFrames = 1001;
    RideOutput output(kRate);
    Ride(instance, false, shape, &output, format);
    AudioFileContents written;
    std::string error;
    ASSERT_TRUE(ReadWholeAudioFile(files.Path("output.wav"), &written, &error)) << error;
    ASSERT_EQ(written.mSamples.size(), main.size());
    TruePeak peak;
    peak.Add(written.mSamples.data(), written.mSamples.size());
    EXPECT_EQ(output.mPeak.Peak(), peak.Peak());
    if (format.IsPcm()) {
      EXPECT_LE(output.mPeak.Peak(), 1.3);  // 4 x 0.6 clipped to 1, with its overshoot
      EXPECT_GT(output.mWriter.ClippedSamples(), 0);
    }
    ProgrammeLoudness loudness(kRate);
    loudness.Add(written.mSamples.data(), written.mSamples.size());
    EXPECT_DOUBLE_EQ(output.mLoudness.Integrated(), loudness.Integrated());
    const GainRange gain = AppliedGain::Measure(main, written.mSamples, kRate);
    EXPECT_DOUBLE_EQ(output.mGain.Range().mMinDb, gain.mMinDb);
    EXPECT_DOUBLE_EQ(output.mGain.Range().mMaxDb, gain.mMaxDb);
  }
}

TEST_F(RidePipelineTest, ALatencyLongerThanTheRoundMayGrowToFailsLoudlyInsteadOfHanging) {
  WriteInput("input.wav", Programme(100000, 31.0, 0.4));
  WriteInput("output.wav", Programme(10, 31.0, 0.4));
  // Held back: 40 blocks of 1000 frames; the round may have 30.
  LateInstance instance(40000, 1000);
  RidePipelineShape shape;
  shape.mBlockFrames = 1000;
  shape.mMaxBlocks = 30;
  std::string error;
  RideSources sources;
  ASSERT_TRUE(sources.mMain.OpenPath(files.Path("input.wav"), &error)) << error;
  {
    ReplacingFile file(files.Path("output.wav"));
    ASSERT_TRUE(file.Open(&error)) << error;
    RideOutput output(kRate);
    ASSERT_TRUE(output.mWriter.Open(file.Descriptor(), "output.wav", kRate, AudioFormat(), &error));
    RideProgress progress(stderr, false, sources.mMain.Frames(), kRate);
    try {
      RideThrough(instance, sources, output, file, progress, shape);
      ADD_FAILURE() << "the ride ended without a word";
    } catch (const std::length_error& failure) {
      EXPECT_NE(std::string(failure.what()).find("more than 30 blocks"), std::string::npos)
          << failure.what();
    }
  }
  // The output that was there is as it was.
  AudioFileContents kept;
  ASSERT_TRUE(ReadWholeAudioFile(files.Path("output.wav"), &kept, &error)) << error;
  EXPECT_EQ(kept.mSamples.size(), 10u);
}

}  // namespace
