// malvoren-host: loads the plug-in bundle as the host does and rides a WAV file, or the built-in
// demo programme, through it. See --help.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AppliedGain.h"
#include "CEffectGroup.h"
#include "CEffectProcessRTAS.h"
#include "DemoProgramme.h"
#include "EditorSnapshot.h"
#include "HostOptions.h"
#include "HostedInstance.h"
#include "PlugInBundle.h"
#include "ProgrammeLoudness.h"
#include "WavFile.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kDemoSampleRate = 48000;

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which the plug-in's text drawing loads, loses a few hundred bytes while parsing its
// configuration, once per process; the leak checker is told so that it reports only ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "malvoren-host: %s\n", message.c_str());
  return status;
}

// Integrated loudness and loudness range of a programme.
std::string LoudnessText(const std::vector<float>& samples, int rate) {
  const double lufs = ProgrammeLoudness::Integrated(samples, rate);
  if (lufs <= ProgrammeLoudness::kSilent) return "silent";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f LUFS, range %.1f LU", lufs,
                ProgrammeLoudness::Range(samples, rate));
  return text;
}

// What the host rides and where the results go.
struct Job {
  WavAudio mInput;
  std::vector<float> mSideChain;
  bool mHasSideChain = false;
  std::string mOutput;
  std::string mPng;
  WavSampleFormat mOutputFormat = WavSampleFormat::kFloat32;
};

bool PrepareFileJob(const HostOptions& options, Job* job, std::string* error) {
  if (!WavFile::Read(options.mInput, &job->mInput, error)) return false;
  if (!options.mSideChain.empty()) {
    WavAudio side;
    if (!WavFile::Read(options.mSideChain, &side, error)) return false;
    if (side.mSampleRate != job->mInput.mSampleRate) {
      *error = "the side chain runs at " + std::to_string(side.mSampleRate) + " Hz, the input at " +
               std::to_string(job->mInput.mSampleRate) + " Hz";
      return false;
    }
    job->mSideChain = std::move(side.mSamples);
    job->mHasSideChain = true;
  }
  job->mOutput = options.mOutput;
  job->mPng = options.mPng;
  job->mOutputFormat = options.mKeepInputFormat ? job->mInput.mFormat : WavSampleFormat::kFloat32;
  return true;
}

bool PrepareDemoJob(const HostOptions& options, Job* job, std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(options.mOutDir, failure);
  if (failure) {
    *error = "cannot make the folder '" + options.mOutDir + "': " + failure.message();
    return false;
  }
  const std::string folder = options.mOutDir + "/";
  job->mInput.mSampleRate = kDemoSampleRate;
  job->mInput.mFormat = WavSampleFormat::kFloat32;
  job->mInput.mSamples = DemoProgramme::Speech(kDemoSampleRate, DemoProgramme::kDefaultSeconds);
  job->mSideChain = DemoProgramme::SideChain(kDemoSampleRate, DemoProgramme::kDefaultSeconds);
  job->mHasSideChain = true;
  job->mOutput = folder + "demo-ridden.wav";
  job->mPng = folder + "demo-editor.png";
  if (!WavFile::Write(folder + "demo-input.wav", job->mInput.mSamples, kDemoSampleRate,
                      WavSampleFormat::kFloat32, error) ||
      !WavFile::Write(folder + "demo-sidechain.wav", job->mSideChain, kDemoSampleRate,
                      WavSampleFormat::kFloat32, error))
    return false;
  std::printf("demo programme: %s (side chain %s)\n", (folder + "demo-input.wav").c_str(),
              (folder + "demo-sidechain.wav").c_str());
  return true;
}

// Inserts one instance, rides the job through it, writes and reports; the exit status.
int RideWith(PlugInBundle& bundle, const HostOptions& options, const Job& job, bool demo) {
  std::string error;
  const int rate = job.mInput.mSampleRate;
  HostedInstance instance(bundle);
  if (!instance.Create(rate, options.mBlockSize, &error)) return Fail(error);
  std::vector<std::string> applied;
  if (!instance.Apply(options.mSettings, &applied, &error)) return Fail(error, kExitUsage);

  const RideOutcome ride =
      instance.Ride(job.mInput.mSamples, job.mHasSideChain ? &job.mSideChain : nullptr);
  if (!WavFile::Write(job.mOutput, ride.mOutput, rate, job.mOutputFormat, &error))
    return Fail(error);

  const CEffectGroup* group = bundle.Group();
  const double seconds = double(job.mInput.mSamples.size()) / rate;
  std::printf("%s by %s: rode %.2f s at %d Hz in blocks of %d frames%s\n",
              group->PlugInName().c_str(), group->ManufacturerName().c_str(), seconds, rate,
              options.mBlockSize, job.mHasSideChain ? ", with side chain" : "");
  for (const std::string& setting : applied) std::printf("  set %s\n", setting.c_str());
  if (job.mInput.mFileChannels > 1)
    std::printf("  input has %d channels: rode the first\n", job.mInput.mFileChannels);
  if (job.mInput.mReplacedSamples > 0)
    std::printf("  input held %lld samples that are not numbers: read as silence\n",
                static_cast<long long>(job.mInput.mReplacedSamples));
  std::printf("  input loudness   %s\n", LoudnessText(job.mInput.mSamples, rate).c_str());
  std::printf("  output loudness  %s\n", LoudnessText(ride.mOutput, rate).c_str());
  const GainRange gain = AppliedGain::Measure(job.mInput.mSamples, ride.mOutput, rate);
  if (gain.mValid)
    std::printf("  gain applied     %+.1f to %+.1f dB\n", gain.mMinDb, gain.mMaxDb);
  else
    std::printf("  gain applied     unknown (the input is too quiet to tell)\n");
  std::printf("  latency          %d samples (%.1f ms), compensated\n", ride.mLatencySamples,
              1000.0 * ride.mLatencySamples / rate);
  if (ride.mFailedBlocks > 0)
    std::printf("  %d of %d blocks failed to render and are silent\n", ride.mFailedBlocks,
                ride.mBlocks);
  std::printf("  wrote %s (%s)\n", job.mOutput.c_str(), WavSampleFormatName(job.mOutputFormat));

  // After the ride, so the scope shows its history.
  if (job.mPng.empty()) return 0;
  if (EditorSnapshot::Write(bundle.Windows(), instance, job.mPng, &error)) {
    std::printf("  wrote %s (the editor after the ride)\n", job.mPng.c_str());
    return 0;
  }
  // The demo goes without its picture; a picture asked for by name is a failure.
  if (demo) {
    std::printf("  no editor snapshot: %s\n", error.c_str());
    return 0;
  }
  return Fail("no editor snapshot: " + error);
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!HostOptions::Parse(args, MALVOREN_BUNDLE_PATH, MALVOREN_DEMO_DIR, &options, &error))
    return Fail(error + " (see --help)", kExitUsage);
  if (options.mHelp) {
    std::fputs(HostOptions::Usage("malvoren-host").c_str(), stdout);
    return 0;
  }

  Job job;
  const bool demo = options.mInput.empty();
  if (!(demo ? PrepareDemoJob(options, &job, &error) : PrepareFileJob(options, &job, &error)))
    return Fail(error);

  PlugInBundle bundle;
  if (!bundle.Open(options.mBundle, &error) || !bundle.Load(&error))
    return Fail(options.mBundle + ": " + error);
  const int status = RideWith(bundle, options, job, demo);
  // The host is done with its windows; the instance and its editor are gone.
  if (bundle.Windows().mReset) bundle.Windows().mReset();
  return status;
}
