// malvoren-host: loads the plug-in bundle as the host does and rides an audio file, or the
// built-in demo programme, through it, block by block. See --help.

#include <malloc.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "AppliedGain.h"
#include "AudioFile.h"
#include "BlockQueue.h"
#include "CEffectGroup.h"
#include "CEffectProcessRTAS.h"
#include "DemoProgramme.h"
#include "EditorSnapshot.h"
#include "FileIdentity.h"
#include "HostControlSettings.h"
#include "HostOptions.h"
#include "HostedInstance.h"
#include "PlugInBundle.h"
#include "ProgrammeLoudness.h"
#include "ReplacingFile.h"
#include "RideProgress.h"
#include "StageThread.h"
#include "TruePeak.h"

namespace {

constexpr int kDemoSampleRate = 48000;
// Frames read from the input at a time: large enough that the file reads cost little, small
// enough that the memory a ride needs does not depend on the file.
constexpr size_t kReadFrames = 32768;
// Blocks written between two nudges to the disk to write what the output holds so far.
constexpr int kWritebackBlocks = 8;
// The blocks each side of the ride starts with (the input's, read, ridden, measured and measured
// against the output; the output's, ridden, written, measured and peak-measured), and the blocks
// a waiting stage is woken for: the reader may run this many ahead of the plug-in, the plug-in
// this many ahead of the writer. Each side has four queues and four stages (see BlockQueue).
constexpr size_t kBlocksInFlight = 20;
constexpr size_t kBlocksInBatch = 4;
static_assert(kBlocksInFlight > 4 * (kBlocksInBatch - 1) + 4);

#if defined(MALVOREN_ADDRESS_SANITIZER)
// fontconfig, which the plug-in's text drawing loads, loses a few hundred bytes while parsing its
// configuration, once per process; the leak checker is told so that it reports only ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int Fail(const std::string& message, int status = HostOptions::kExitFileFailure) {
  std::fprintf(stderr, "malvoren-host: %s\n", message.c_str());
  return status;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "malvoren-host: warning: %s\n", message.c_str());
}

std::string LoudnessText(const ProgrammeLoudness& loudness) {
  const double lufs = loudness.Integrated();
  if (lufs <= ProgrammeLoudness::kSilent) return "silent";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f LUFS, LRA %.1f LU", lufs, loudness.Range());
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What the host rides and where the results go.
struct Job {
  std::string mInput;
  std::string mSideChain;
  std::string mOutput;
  std::string mPng;
  bool mDemo = false;
};

bool PrepareDemo(const HostOptions& options, Job* job, std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(options.mOutDir, failure);
  if (failure) {
    *error = "cannot make the folder '" + options.mOutDir + "': " + failure.message();
    return false;
  }
  const std::string folder = options.mOutDir + "/";
  job->mInput = folder + "demo-input.wav";
  job->mSideChain = folder + "demo-sidechain.wav";
  job->mOutput = folder + "demo-ridden.wav";
  job->mPng = folder + "demo-editor.png";
  job->mDemo = true;
  const AudioFormat format;
  if (!AudioFileWriter::WriteFile(
          job->mInput, DemoProgramme::Speech(kDemoSampleRate, DemoProgramme::kDefaultSeconds),
          kDemoSampleRate, format, error) ||
      !AudioFileWriter::WriteFile(
          job->mSideChain,
          DemoProgramme::SideChain(kDemoSampleRate, DemoProgramme::kDefaultSeconds),
          kDemoSampleRate, format, error))
    return false;
  std::printf("demo programme: %s (side chain %s)\n", job->mInput.c_str(), job->mSideChain.c_str());
  return true;
}

// The settings as the plug-in took them, read back from its host controls.
struct TakenSettings {
  std::string mMode;
  bool mFilter = false;
  double mLowCut = 0.0, mHighCut = 0.0;
  double mRangeMin = 0.0, mRangeMax = 0.0;
};

TakenSettings ReadBack(const CProcess& process) {
  TakenSettings taken;
  CurrentSetting current;
  if (HostControlSettings::Current(process, "Mode", &current)) taken.mMode = current.mText;
  if (HostControlSettings::Current(process, "FilterMode", &current))
    taken.mFilter = current.mValue != 0.0;
  if (HostControlSettings::Current(process, "LowCut", &current)) taken.mLowCut = current.mValue;
  if (HostControlSettings::Current(process, "HighCut", &current)) taken.mHighCut = current.mValue;
  if (HostControlSettings::Current(process, "RangeMin", &current)) taken.mRangeMin = current.mValue;
  if (HostControlSettings::Current(process, "RangeMax", &current)) taken.mRangeMax = current.mValue;
  return taken;
}

bool IsSideChainMode(const TakenSettings& taken) {
  return !taken.mMode.empty() && taken.mMode != "Internal";
}

// Says so for each setting that does nothing with this programme.
void WarnAboutIdleSettings(const TakenSettings& taken, const std::vector<ParamSetting>& settings,
                           bool hasSideChain, int rate) {
  if (IsSideChainMode(taken) && !hasSideChain)
    Warn("Mode=" + taken.mMode +
         " does nothing without --sidechain: the side-chain input is silent");
  const double nyquist = rate / 2.0;
  if (taken.mFilter) {
    for (const auto& [name, corner] :
         {std::pair{"LowCut", taken.mLowCut}, std::pair{"HighCut", taken.mHighCut}}) {
      if (corner >= nyquist)
        Warn(std::string(name) + "=" + Number(corner) + " Hz does nothing: it is at or above " +
             "half the sample rate (" + Number(nyquist) + " Hz)");
    }
  }
  // The values asked for last; the plug-in keeps RangeMin at or below RangeMax.
  double askedMin = taken.mRangeMin, askedMax = taken.mRangeMax;
  bool asked = false;
  for (const ParamSetting& setting : settings) {
    double value = 0.0;
    if (std::sscanf(setting.mValue.c_str(), "%lf", &value) != 1) continue;
    if (strcasecmp(setting.mName.c_str(), "RangeMin") == 0) {
      askedMin = value;
      asked = true;
    } else if (strcasecmp(setting.mName.c_str(), "RangeMax") == 0) {
      askedMax = value;
      asked = true;
    }
  }
  if (asked && askedMin > askedMax)
    Warn("RangeMin=" + Number(askedMin) + " is above RangeMax=" + Number(askedMax) +
         ": the plug-in put them in order and rides between RangeMin=" + Number(taken.mRangeMin) +
         " and RangeMax=" + Number(taken.mRangeMax) + " dB");
}

// Everything the ride's output goes through, each on a thread of its own so that none takes
// longer than the plug-in's: the file on the writer's, the input's loudness on the input
// measurer's, the output's loudness and the gain between the output and the input it was made
// from on the output measurer's (measured there, where the two are aligned), the true peak on
// the peak's.
struct OutputStage {
  explicit OutputStage(int rate) : mInputLoudness(rate), mLoudness(rate), mGain(rate) {}

  AudioFileWriter mWriter;
  std::string mError;  // the first write failure; later output is dropped
  ProgrammeLoudness mInputLoudness;
  ProgrammeLoudness mLoudness;
  AppliedGain mGain;
  TruePeak mPeak;

  // False once a write failed. [the writer's thread]
  bool Write(const float* samples, size_t count) {
    return mError.empty() && mWriter.Write(samples, count, &mError);
  }
  // samples: the output; input: the input samples they were made from. [the output measurer]
  void Measure(const float* samples, const float* input, size_t count) {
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
};

// The programme and its side chain, opened and checked.
struct Inputs {
  AudioFileReader mMain;
  AudioFileReader mSide;
  bool mHasSideChain = false;
};

bool OpenInputs(const Job& job, Inputs* inputs, std::string* error) {
  if (!inputs->mMain.OpenPath(job.mInput, error)) return false;
  inputs->mHasSideChain = !job.mSideChain.empty();
  if (!inputs->mHasSideChain) return true;
  if (!inputs->mSide.OpenPath(job.mSideChain, error)) return false;
  if (inputs->mSide.SampleRate() != inputs->mMain.SampleRate()) {
    *error = "the side chain runs at " + std::to_string(inputs->mSide.SampleRate()) +
             " Hz, the input at " + std::to_string(inputs->mMain.SampleRate()) + " Hz";
    return false;
  }
  return true;
}

struct RideTotals {
  int64_t mFrames = 0;
  RideOutcome mOutcome;
  // The ride took the inputs to their end (or to a read error), not stopped by a failed write.
  bool mInputsEnded = false;
};

// A block of the programme as read: its first channel and the side chain's, cut or padded with
// silence to the programme's length. The samples are left unset until a stage writes them, so
// blocks never used cost no memory and the others are first touched by the stage that fills them.
struct InputBlock {
  std::unique_ptr<float[]> mMain{new float[kReadFrames]};
  std::unique_ptr<float[]> mSide{new float[kReadFrames]};
  size_t mFrames = 0;
};

// A block of the ride's output.
struct OutputBlock {
  std::unique_ptr<float[]> mOutput{new float[kReadFrames]};
  size_t mFrames = 0;
};

// The blocks of one side of the ride and the queues that send them round its stages. The
// queues have room for kMaxBlocks, so the round can take more blocks while it runs.
template <class Block>
struct BlockRound {
  // Room enough for a latency of minutes at the highest rate.
  static constexpr size_t kMaxBlocks = 4096;

  // batch: the empty and the filled blocks' queues'; laterBatch: the two after them.
  BlockRound(size_t count, size_t batch, size_t laterBatch)
      : mEmpty(kMaxBlocks, batch),
        mFirst(kMaxBlocks, batch),
        mSecond(kMaxBlocks, laterBatch),
        mThird(kMaxBlocks, laterBatch) {
    for (size_t i = 0; i < count; ++i) Add();
  }
  /** One more block, empty, to the stage that fills them. [the thread that made the round] */
  void Add() {
    if (mBlocks.size() == kMaxBlocks) return;
    mBlocks.push_back(std::make_unique<Block>());
    mEmpty.Push(mBlocks.back().get());
  }
  size_t Count() const { return mBlocks.size(); }
  void Cancel() {
    mEmpty.Cancel();
    mFirst.Cancel();
    mSecond.Cancel();
    mThird.Cancel();
  }

  std::vector<std::unique_ptr<Block>> mBlocks;
  BlockQueue<Block> mEmpty;   // back to the stage that fills them
  BlockQueue<Block> mFirst;   // filled, to the next stage
  BlockQueue<Block> mSecond;  // on to the stage after that
  BlockQueue<Block> mThird;   // on to the last stage
};

// The reader's stage: the inputs block by block, until they end or a read fails (the reader
// then says why).
void ReadInputs(Inputs& inputs, BlockRound<InputBlock>& round) {
  bool sideEnded = false;
  while (InputBlock* block = round.mEmpty.Pop()) {
    const size_t got = inputs.mMain.Read(block->mMain.get(), kReadFrames);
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
void MeasureInput(BlockRound<InputBlock>& read, OutputStage& output) {
  while (InputBlock* block = read.mSecond.Pop()) {
    output.mInputLoudness.Add(block->mMain.get(), block->mFrames);
    read.mThird.Push(block);
  }
  read.mThird.Close();
}

// The writer's stage: every block written, in order, and passed on to be measured; a failed
// write stops the ride (stop).
void WriteOutput(BlockRound<OutputBlock>& round, OutputStage& output,
                 const ReplacingFile& outputFile, const std::function<void()>& stop) {
  int blocks = 0;
  while (OutputBlock* block = round.mFirst.Pop()) {
    if (!output.Write(block->mOutput.get(), block->mFrames)) {
      stop();
      return;
    }
    round.mSecond.Push(block);
    if (++blocks % kWritebackBlocks == 0) outputFile.StartWriteback();
  }
  round.mSecond.Close();
}

// The output measurer's stage: every block written measured against the input blocks it was
// made from, in order (the output is as long as the input and aligned with it), and passed on to
// the peak's stage; every input block given back to be filled once measured.
void MeasureOutput(BlockRound<InputBlock>& read, BlockRound<OutputBlock>& ridden,
                   OutputStage& output) {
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
void MeasurePeak(BlockRound<OutputBlock>& ridden, OutputStage& output) {
  while (OutputBlock* block = ridden.mThird.Pop()) {
    output.mPeak.Add(block->mOutput.get(), block->mFrames);
    ridden.mEmpty.Push(block);
  }
}

// Rides the inputs block by block through instance into output, until the input ends or the
// output fails. Reading, writing and measuring run on threads of their own beside the plug-in,
// a few blocks ahead and behind, so the plug-in's thread does little else; every stage takes the
// blocks in order, so the output and the figures are those of one thread doing it all.
RideTotals RideInputs(HostedInstance& instance, Inputs& inputs, OutputStage& output,
                      const ReplacingFile& outputFile, RideProgress& progress) {
  // The measurers are woken for each input block: they wait for one only when they have caught up
  // with the plug-in, and then for the block the plug-in is about to pass on.
  BlockRound<InputBlock> read(kBlocksInFlight, kBlocksInBatch, 1);
  BlockRound<OutputBlock> ridden(kBlocksInFlight, kBlocksInBatch, kBlocksInBatch);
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
    if (gathering->mFrames == kReadFrames) {
      ridden.mFirst.Push(gathering);
      framesSent += kReadFrames;
      gathering = nullptr;
    }
  };
  RideSink sink;
  sink.mTake = [&](const float* samples, size_t count) {
    while (count > 0) {
      if (!gatheringBlock()) return;  // the writer stopped: the output is dropped
      const size_t at = gathering->mFrames;
      const size_t run = std::min(count, kReadFrames - at);
      std::copy(samples, samples + run, gathering->mOutput.get() + at);
      samples += run;
      count -= run;
      gathered(run);
    }
  };
  // A whole plug-in block is rendered straight into the gathering block when it fits there.
  sink.mRoom = [&](size_t count) -> float* {
    if (!gatheringBlock() || kReadFrames - gathering->mFrames < count) return nullptr;
    return gathering->mOutput.get() + gathering->mFrames;
  };
  sink.mTook = gathered;

  StageThread reader([&inputs, &read] { ReadInputs(inputs, read); }, stop);
  StageThread writer([&ridden, &output, &outputFile, &stop] {
    WriteOutput(ridden, output, outputFile, stop);
  }, stop);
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
  const uint64_t inBatches = 2 * (kBlocksInBatch - 1) * kReadFrames;
  instance.StartRide(inputs.mHasSideChain);
  while (true) {
    const uint64_t through = framesSent > inBatches ? framesSent - inBatches : 0;
    while (!waitingEnds.empty() && waitingEnds.front() <= through) waitingEnds.pop_front();
    while (waitingEnds.size() + 2 * (kBlocksInBatch - 1) + 4 > read.Count() &&
           read.Count() < read.kMaxBlocks)
      read.Add();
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

// What the summary tells besides the measurements in the output stage.
struct RideReport {
  const CEffectGroup* mGroup = nullptr;
  int mRate = 0;
  int mBlockSize = 0;
  bool mSideChainHeard = false;
  std::vector<std::string> mApplied;
  AudioFormat mFormat;
  std::string mOutput;
};

void PrintSummary(const RideReport& report, const Inputs& inputs, const OutputStage& output,
                  const RideTotals& totals) {
  const int rate = report.mRate;
  std::printf("%s by %s: rode %.2f s at %d Hz in blocks of %d frames%s\n",
              report.mGroup->PlugInName().c_str(), report.mGroup->ManufacturerName().c_str(),
              double(totals.mFrames) / rate, rate, report.mBlockSize,
              report.mSideChainHeard ? ", with side chain" : "");
  for (const std::string& setting : report.mApplied) std::printf("  set %s\n", setting.c_str());
  const AudioFileReader& input = inputs.mMain;
  if (input.Channels() > 1)
    std::printf("  input has %d channels: rode the first\n", input.Channels());
  if (input.ReplacedSamples() > 0)
    std::printf("  input held %lld samples that are not numbers: read as silence\n",
                static_cast<long long>(input.ReplacedSamples()));
  std::printf("  input loudness   %s\n", LoudnessText(output.mInputLoudness).c_str());
  std::printf("  output loudness  %s\n", LoudnessText(output.mLoudness).c_str());
  if (output.mPeak.Peak() > 0.0)
    std::printf("  output peak      %.1f dBTP\n", output.mPeak.Dbtp());
  else
    std::printf("  output peak      silent\n");
  const GainRange gain = output.mGain.Range();
  if (gain.mValid)
    std::printf("  gain applied     %+.1f to %+.1f dB\n", gain.mMinDb, gain.mMaxDb);
  else
    std::printf("  gain applied     unknown (the input is too quiet to tell)\n");
  const RideOutcome& ride = totals.mOutcome;
  std::printf("  latency          %d samples (%.1f ms), compensated\n", ride.mLatencySamples,
              1000.0 * ride.mLatencySamples / rate);
  if (ride.mFailedBlocks > 0)
    std::printf("  %lld of %lld blocks failed to render and are silent\n",
                static_cast<long long>(ride.mFailedBlocks), static_cast<long long>(ride.mBlocks));
  if (report.mFormat.IsPcm())
    std::printf("  clipped          %lld samples limited to full scale\n",
                static_cast<long long>(output.mWriter.ClippedSamples()));
  std::printf("  wrote %s (%s)\n", report.mOutput.c_str(), output.mWriter.Written().Name().c_str());
}

// Inserts one instance of the loaded bundle, rides the inputs through it, writes and reports;
// the exit status.
int RideWith(PlugInBundle& bundle, const HostOptions& options, const Job& job, Inputs& inputs) {
  std::string error;
  RideReport report;
  report.mGroup = bundle.Group();
  report.mRate = inputs.mMain.SampleRate();
  report.mBlockSize = options.mBlockSize;
  report.mFormat = options.mKeepInputFormat ? inputs.mMain.Format() : AudioFormat();
  report.mOutput = job.mOutput;
  const int rate = report.mRate;

  HostedInstance instance(bundle);
  if (!instance.Create(rate, options.mBlockSize, &error)) return Fail(error);
  if (!instance.Apply(options.mSettings, &report.mApplied, &error))
    return Fail(error, HostOptions::kExitUsage);
  const TakenSettings taken = ReadBack(*instance.Process());
  WarnAboutIdleSettings(taken, options.mSettings, inputs.mHasSideChain, rate);
  report.mSideChainHeard = inputs.mHasSideChain && IsSideChainMode(taken);

  ReplacingFile outputFile(job.mOutput);
  OutputStage output(rate);
  if (!outputFile.Open(&error) ||
      !output.mWriter.Open(outputFile.Descriptor(), job.mOutput, rate, report.mFormat, &error))
    return Fail(error);
  RideProgress progress(stderr, !options.mQuiet && ::isatty(STDERR_FILENO) == 1,
                        inputs.mMain.Frames(), rate);
  const RideTotals totals = RideInputs(instance, inputs, output, outputFile, progress);
  // A read error counts once the ride reached it; the reader may have read past a failed write.
  if (totals.mInputsEnded && !inputs.mMain.Error().empty()) return Fail(inputs.mMain.Error());
  if (totals.mInputsEnded && !inputs.mSide.Error().empty()) return Fail(inputs.mSide.Error());
  if (!output.mError.empty()) return Fail(output.mError);
  if (!output.mWriter.Close(&error) || !outputFile.Commit(&error)) return Fail(error);
  PrintSummary(report, inputs, output, totals);

  // After the ride, so the scope shows its history.
  if (job.mPng.empty()) return HostOptions::kExitWritten;
  if (EditorSnapshot::Write(bundle.Windows(), instance, job.mPng, &error)) {
    std::printf("  wrote %s (the editor after the ride)\n", job.mPng.c_str());
    return HostOptions::kExitWritten;
  }
  // The demo goes without its picture; a picture asked for by name is a failure.
  if (job.mDemo) {
    std::printf("  no editor snapshot: %s\n", error.c_str());
    return HostOptions::kExitWritten;
  }
  return Fail("no editor snapshot: " + error);
}

int RunJob(const HostOptions& options, const Job& job) {
  std::string error;
  Inputs inputs;
  if (!OpenInputs(job, &inputs, &error)) return Fail(error);
  PlugInBundle bundle;
  if (!bundle.Open(options.mBundle, &error) || !bundle.Load(&error))
    return Fail(options.mBundle + ": " + error);
  const int status = RideWith(bundle, options, job, inputs);
  // The host is done with its windows; the instance and its editor are gone.
  if (bundle.Windows().mReset) bundle.Windows().mReset();
  return status;
}

int Run(const std::vector<std::string>& args) {
  HostOptions options;
  std::string error;
  if (!HostOptions::Parse(args, MALVOREN_BUNDLE_PATH, MALVOREN_DEMO_DIR, &options, &error))
    return Fail(error + " (see --help)", HostOptions::kExitUsage);
  if (options.mHelp) {
    std::fputs(HostOptions::Usage("malvoren-host").c_str(), stdout);
    return HostOptions::kExitWritten;
  }
  Job job;
  if (options.mInput.empty()) {
    if (!PrepareDemo(options, &job, &error)) return Fail(error);
  } else {
    job.mInput = options.mInput;
    job.mSideChain = options.mSideChain;
    job.mOutput = options.mOutput;
    job.mPng = options.mPng;
  }
  if (!FileIdentity::OutputsAreSeparate(
          {{"the input", job.mInput}, {"the side chain", job.mSideChain}},
          {{"the output", job.mOutput}, {"the snapshot", job.mPng}}, &error))
    return Fail(error, HostOptions::kExitUsage);
  return RunJob(options, job);
}

}  // namespace

int main(int argc, char** argv) {
  // The plug-in makes its long delay lines for one rate and makes them again for the file's.
  // Served from the heap rather than each from a mapping of its own, the memory the first ones
  // free is used again for the second, instead of being unmapped (the mapping flushed on every
  // core the process's threads ran on) and faulted in anew.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Whatever goes wrong, the host ends with a message and its documented status; an output not
  // yet complete is removed as its file object goes.
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", HostOptions::kExitInternal);
  } catch (const std::system_error& failure) {
    // A thread of the ride that could not be started: short of memory for its stack.
    if (failure.code() == std::errc::resource_unavailable_try_again)
      return Fail("out of memory (a thread of the ride could not start)",
                  HostOptions::kExitInternal);
    return Fail(std::string("internal error: ") + failure.what(), HostOptions::kExitInternal);
  } catch (const std::exception& failure) {
    return Fail(std::string("internal error: ") + failure.what(), HostOptions::kExitInternal);
  } catch (...) {
    return Fail("internal error", HostOptions::kExitInternal);
  }
}
