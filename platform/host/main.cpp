// malvoren-host: loads the plug-in bundle as the host does and rides an audio file, or the
// built-in demo programme, through it, block by block. See --help.

#include <malloc.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "AppliedGain.h"
#include "AudioFile.h"
#include "Biquad.h"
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
#include "RidePipeline.h"
#include "RideProgress.h"
#include "TruePeak.h"

namespace {

constexpr int kDemoSampleRate = 48000;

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

// The demo's folder, made, and its paths in job.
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
  return true;
}

// The demo's programme and side chain, written to its inputs' paths.
bool WriteDemoProgramme(const Job& job, std::string* error) {
  const AudioFormat format;
  if (!AudioFileWriter::WriteFile(
          job.mInput, DemoProgramme::Speech(kDemoSampleRate, DemoProgramme::kDefaultSeconds),
          kDemoSampleRate, format, error) ||
      !AudioFileWriter::WriteFile(
          job.mSideChain, DemoProgramme::SideChain(kDemoSampleRate, DemoProgramme::kDefaultSeconds),
          kDemoSampleRate, format, error))
    return false;
  std::printf("demo programme: %s (side chain %s)\n", job.mInput.c_str(), job.mSideChain.c_str());
  return true;
}

// The files a ride writes, each made (as a temporary file beside its target) before anything is
// read, so a path that cannot be written fails before the ride; put in place together, once all
// of them are complete.
struct OutputFiles {
  explicit OutputFiles(const Job& job) : mRidden(job.mOutput) {
    if (!job.mPng.empty()) mPicture = std::make_unique<ReplacingFile>(job.mPng);
  }
  bool Open(std::string* error) {
    if (!mRidden.Open(error)) return false;
    if (mPicture && !mPicture->Open(error)) {
      *error = "no editor snapshot: " + *error;
      return false;
    }
    return true;
  }
  bool Commit(std::string* error) {
    return mRidden.Complete(error) && (!mPicture || mPicture->Complete(error)) &&
           mRidden.Commit(error) && (!mPicture || mPicture->Commit(error));
  }

  ReplacingFile mRidden;
  std::unique_ptr<ReplacingFile> mPicture;  // null when no snapshot is written
};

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

// A pair the plug-in keeps in order, the lower at or below the upper, by pushing a value set past
// the other to it.
struct OrderedPair {
  const char* mLower;
  const char* mUpper;
  double mTakenLower, mTakenUpper;
  const char* mDoes;  // what the plug-in does between them
  const char* mUnit;
};

// Says so when the values asked for last are not the pair the plug-in took: they crossed, or one
// was set past the other as it then stood.
void WarnAboutReorderedPair(const OrderedPair& pair, const std::vector<ParamSetting>& settings) {
  double askedLower = pair.mTakenLower, askedUpper = pair.mTakenUpper;
  bool asked = false;
  for (const ParamSetting& setting : settings) {
    double value = 0.0;
    if (std::sscanf(setting.mValue.c_str(), "%lf", &value) != 1) continue;
    if (strcasecmp(setting.mName.c_str(), pair.mLower) == 0) {
      askedLower = value;
      asked = true;
    } else if (strcasecmp(setting.mName.c_str(), pair.mUpper) == 0) {
      askedUpper = value;
      asked = true;
    }
  }
  if (!asked) return;
  // A value comes back from its host control on the control's grid, a little off what was asked.
  const auto moved = [](double askedValue, double taken) {
    return std::fabs(askedValue - taken) > 1e-4 * std::max(1.0, std::fabs(askedValue));
  };
  const std::string taken = ": the plug-in put them in order and " + std::string(pair.mDoes) +
                            " between " + pair.mLower + "=" + Number(pair.mTakenLower) + " and " +
                            pair.mUpper + "=" + Number(pair.mTakenUpper) + " " + pair.mUnit;
  if (askedLower > askedUpper)
    Warn(std::string(pair.mLower) + "=" + Number(askedLower) + " is above " + pair.mUpper + "=" +
         Number(askedUpper) + taken);
  else if (moved(askedLower, pair.mTakenLower))
    Warn(std::string(pair.mLower) + "=" + Number(askedLower) + " was set above " + pair.mUpper +
         " as it stood then" + taken);
  else if (moved(askedUpper, pair.mTakenUpper))
    Warn(std::string(pair.mUpper) + "=" + Number(askedUpper) + " was set below " + pair.mLower +
         " as it stood then" + taken);
}

// Says so for each setting or input that does nothing with this programme, or is not taken as
// given. The demo brings its own side chain, heard only in a side-chain mode, as --help says.
void WarnAboutIdleSettings(const TakenSettings& taken, const std::vector<ParamSetting>& settings,
                           const RideSources& inputs, bool demo, int rate) {
  if (IsSideChainMode(taken) && !inputs.mHasSideChain)
    Warn("Mode=" + taken.mMode +
         " does nothing without --sidechain: the side-chain input is silent");
  if (!demo && !taken.mMode.empty() && !IsSideChainMode(taken) && inputs.mHasSideChain)
    Warn("--sidechain does nothing with Mode=" + taken.mMode +
         ": the plug-in rides on the input alone (Mode=SideChain1 or SideChain2 listens to it)");
  // Each is read up to the input's length; a length a stream does not declare is not known.
  const int64_t mainFrames = inputs.mMain.Frames(), sideFrames = inputs.mSide.Frames();
  if (IsSideChainMode(taken) && inputs.mHasSideChain && mainFrames >= 0 && sideFrames >= 0) {
    if (sideFrames < mainFrames)
      Warn("the side chain, " + Duration(sideFrames, rate) + ", is shorter than the input, " +
           Duration(mainFrames, rate) + ": it is padded with " +
           Duration(mainFrames - sideFrames, rate) + " of silence");
    else if (sideFrames > mainFrames)
      Warn("the side chain, " + Duration(sideFrames, rate) + ", is longer than the input, " +
           Duration(mainFrames, rate) + ": its last " + Duration(sideFrames - mainFrames, rate) +
           " are not heard");
  }
  const double highest = kMaxCornerFraction * rate;
  if (taken.mFilter) {
    for (const auto& [name, corner] :
         {std::pair{"LowCut", taken.mLowCut}, std::pair{"HighCut", taken.mHighCut}}) {
      if (corner >= highest)
        Warn(std::string(name) + "=" + Number(corner) + " Hz is at or above " +
             Number(kMaxCornerFraction) + " times the sample rate: the band filter is " +
             "designed at " + Number(highest) + " Hz");
    }
  }
  WarnAboutReorderedPair({"RangeMin", "RangeMax", taken.mRangeMin, taken.mRangeMax, "rides", "dB"},
                         settings);
  WarnAboutReorderedPair({"LowCut", "HighCut", taken.mLowCut, taken.mHighCut, "filters", "Hz"},
                         settings);
}

bool OpenInputs(const Job& job, RideSources* inputs, std::string* error) {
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

// The hosted instance as the ride's pipeline drives it.
class HostedRide final : public RideInstance {
 public:
  explicit HostedRide(HostedInstance& instance) : mInstance(instance) {}
  void StartRide(bool sideChain) override { mInstance.StartRide(sideChain); }
  void RideFrames(const float* main, const float* side, size_t frames,
                  const RideSink& sink) override {
    mInstance.RideFrames(main, side, frames, sink);
  }
  RideOutcome FinishRide(const RideSink& sink) override { return mInstance.FinishRide(sink); }

 private:
  HostedInstance& mInstance;
};

// What the summary tells besides the measurements in the output stage.
struct RideReport {
  const CEffectGroup* mGroup = nullptr;
  int mRate = 0;
  int mBlockSize = 0;
  bool mSideChainHeard = false;
  std::vector<std::string> mApplied;
  AudioFormat mFormat;
  std::string mOutput;
  // The input's broadcast chunk and texts the output carries, and those its container cannot.
  std::vector<std::string> mKept, mDropped;
};

// "FLAC" of "FLAC, 24-bit PCM"
std::string ContainerName(const AudioFormat& format) {
  const std::string name = format.Name();
  return name.substr(0, name.find(','));
}

std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

void PrintSummary(const RideReport& report, const RideSources& inputs, const RideOutput& output,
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
  if (!report.mKept.empty()) std::printf("  kept the input's %s\n", Listed(report.mKept).c_str());
  if (!report.mDropped.empty())
    std::printf("  dropped the input's %s: %s holds none\n", Listed(report.mDropped).c_str(),
                ContainerName(output.mWriter.Written()).c_str());
}

// Inserts one instance of the loaded bundle, rides the inputs through it into outputs, puts
// them in place and reports; the exit status.
int RideWith(PlugInBundle& bundle, const HostOptions& options, const Job& job, RideSources& inputs,
             OutputFiles& outputs) {
  std::string error;
  RideReport report;
  report.mGroup = bundle.Group();
  report.mRate = inputs.mMain.SampleRate();
  report.mBlockSize = options.mBlockSize;
  report.mFormat =
      options.mKeepInputFormat ? inputs.mMain.Format() : OutputFormatForName(job.mOutput);
  report.mOutput = job.mOutput;
  const int rate = report.mRate;

  HostedInstance instance(bundle);
  if (!instance.Create(rate, options.mBlockSize, &error)) return Fail(error);
  if (!instance.Apply(options.mSettings, &report.mApplied, &error))
    return Fail(error, HostOptions::kExitUsage);
  const TakenSettings taken = ReadBack(*instance.Process());
  WarnAboutIdleSettings(taken, options.mSettings, inputs, job.mDemo, rate);
  report.mSideChainHeard = inputs.mHasSideChain && IsSideChainMode(taken);

  ReplacingFile& outputFile = outputs.mRidden;
  RideOutput output(rate);
  if (!output.mWriter.Open(outputFile.Descriptor(), job.mOutput, rate, report.mFormat, &error))
    return Fail(error);
  output.mWriter.Carry(inputs.mMain.Metadata(), &report.mKept, &report.mDropped);
  RideProgress progress(stderr, !options.mQuiet && ::isatty(STDERR_FILENO) == 1,
                        inputs.mMain.Frames(), rate);
  HostedRide ride(instance);
  const RideTotals totals = RideThrough(ride, inputs, output, outputFile, progress);
  // A read error counts once the ride reached it; the reader may have read past a failed write.
  if (totals.mInputsEnded && !inputs.mMain.Error().empty()) return Fail(inputs.mMain.Error());
  if (totals.mInputsEnded && !inputs.mSide.Error().empty()) return Fail(inputs.mSide.Error());
  if (!output.mError.empty()) return Fail(output.mError);
  if (!output.mWriter.Close(&error)) return Fail(error);

  // After the ride, so the scope shows its history. The demo goes without its picture when the
  // bundle has no window system to show its editor in; a picture that cannot be made otherwise
  // is a failure, and nothing is put in place.
  std::string skipped;
  if (outputs.mPicture && job.mDemo && !bundle.Windows().Complete()) {
    skipped = "the bundle brings no window system to show its editor in";
    outputs.mPicture.reset();
  }
  if (outputs.mPicture &&
      !EditorSnapshot::Write(bundle.Windows(), instance, *outputs.mPicture, &error))
    return Fail("no editor snapshot: " + error);
  if (!outputs.Commit(&error)) return Fail(error);
  PrintSummary(report, inputs, output, totals);
  if (outputs.mPicture)
    std::printf("  wrote %s (the editor after the ride)\n", job.mPng.c_str());
  else if (!skipped.empty())
    std::printf("  no editor snapshot: %s\n", skipped.c_str());
  return HostOptions::kExitWritten;
}

int RunJob(const HostOptions& options, const Job& job, OutputFiles& outputs) {
  std::string error;
  RideSources inputs;
  if (!OpenInputs(job, &inputs, &error)) return Fail(error);
  PlugInBundle bundle;
  if (!bundle.Open(options.mBundle, &error) || !bundle.Load(&error))
    return Fail(options.mBundle + ": " + error);
  const int status = RideWith(bundle, options, job, inputs, outputs);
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
  OutputFiles outputs(job);
  if (!outputs.Open(&error)) return Fail(error);
  if (job.mDemo && !WriteDemoProgramme(job, &error)) return Fail(error);
  return RunJob(options, job, outputs);
}

}  // namespace

int main(int argc, char** argv) {
  // A signal that ends the host mid-ride takes its temporary files with it.
  ReplacingFile::RemoveTemporariesOnEndingSignals();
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
