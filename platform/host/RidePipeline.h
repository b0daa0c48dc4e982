#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "AppliedGain.h"
#include "AudioFile.h"
#include "HostedInstance.h"
#include "ProgrammeLoudness.h"
#include "TruePeak.h"

class ReplacingFile;
class RideProgress;

/**
 * What the ride drives: an instance that takes the programme in pieces of any length and hands
 * its output to a sink aligned with them, its latency already compensated (HostedInstance's ride
 * calls, behind an interface so the pipeline can be driven without a plug-in). [the ride thread]
 */
class RideInstance {
 public:
  virtual ~RideInstance() = default;
  virtual void StartRide(bool sideChain) = 0;
  /** side may be null (silence). */
  virtual void RideFrames(const float* main, const float* side, size_t frames,
                          const RideSink& sink) = 0;
  /** Renders what is left (the sink then has as many samples as the ride was given). */
  virtual RideOutcome FinishRide(const RideSink& sink) = 0;
};

/** The programme and its side chain, opened and checked. */
struct RideSources {
  AudioFileReader mMain;
  AudioFileReader mSide;
  bool mHasSideChain = false;
};

/**
 * Everything the ride's output goes through, each on a thread of its own so that none takes
 * longer than the plug-in's: the file on the writer's (mWriter, opened before the ride; every
 * figure is measured on the samples as it wrote them), the input's loudness on the input
 * measurer's, the output's loudness and the gain between the output and the input it was made
 * from on the output measurer's (measured there, where the two are aligned), the true peak on
 * the peak's.
 */
struct RideOutput {
  explicit RideOutput(int rate) : mInputLoudness(rate), mLoudness(rate), mGain(rate) {}

  AudioFileWriter mWriter;
  std::string mError;  // the first write failure; later output is dropped
  ProgrammeLoudness mInputLoudness;
  ProgrammeLoudness mLoudness;
  AppliedGain mGain;
  TruePeak mPeak;

  /** Writes samples and leaves them as the file holds them, for the figures measured after;
   *  false once a write failed. [the writer's thread] */
  bool Write(float* samples, size_t count) {
    return mError.empty() && mWriter.WriteAndKeepWritten(samples, count, &mError);
  }
  /** samples: the output; input: the input samples they were made from. [the output measurer] */
  void Measure(const float* samples, const float* input, size_t count);
};

struct RideTotals {
  int64_t mFrames = 0;
  RideOutcome mOutcome;
  /** The ride took the inputs to their end (or to a read error), not stopped by a failed write. */
  bool mInputsEnded = false;
};

/** The sizes the pipeline runs with; the defaults are the host's. */
struct RidePipelineShape {
  /**
   * Frames read from the input at a time, and frames of output in a block: large enough that the
   * file reads cost little, small enough that the memory a ride needs does not depend on the file.
   */
  size_t mBlockFrames = 32768;
  /**
   * The blocks each side of the ride starts with: the reader may run this many ahead of the
   * plug-in, the plug-in this many ahead of the writer. Each side has four queues and four
   * stages, so it must be more than 4 x (mBlocksInBatch - 1) + 4 (see BlockQueue).
   */
  size_t mBlocksInFlight = 20;
  /** The blocks a waiting stage is woken for. */
  size_t mBlocksInBatch = 4;
  /**
   * The most blocks a side may grow to, while a plug-in's latency holds input blocks back: room
   * for a latency of minutes at the highest rate. A ride that needs more fails (RideThrough).
   */
  size_t mMaxBlocks = 4096;
  /** Blocks written between two nudges to the disk to write what the output holds so far. */
  int mWritebackBlocks = 8;
};

/**
 * Rides sources block by block through instance into output, until the input ends or the output
 * fails. Reading, writing and measuring run on threads of their own beside the plug-in, a few
 * blocks ahead and behind, so the calling thread does little else; every stage takes the blocks
 * in order, so the output and the figures are those of one thread doing it all. outputFile is
 * the file output's writer writes to. Throws std::length_error when the ride would need more
 * blocks than shape.mMaxBlocks (or a queue more room than it has): a block is never dropped.
 * What a stage throws is thrown again here once every stage has stopped. [the ride thread]
 */
RideTotals RideThrough(RideInstance& instance, RideSources& sources, RideOutput& output,
                       const ReplacingFile& outputFile, RideProgress& progress,
                       const RidePipelineShape& shape = {});
