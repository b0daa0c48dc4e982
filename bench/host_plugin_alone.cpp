// The plug-in's own part of a host ride, for bench/host_ride.sh: the bundle loaded and an instance
// made as the host makes it, then the whole file, read into memory beforehand, ridden through it
// in the host's blocks and in the pieces the host's reader hands over, into memory. No file is
// read or written and nothing is measured while the clock runs, so what a whole-process ride takes
// beyond these two times is what the host adds around the plug-in.
//   host_plugin_alone FILE [BLOCK]     prints "creation_seconds ride_seconds"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "HostedInstance.h"
#include "PlugInBundle.h"

namespace {

constexpr size_t kPieceFrames = 32768;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [BLOCK]\n", argv[0]);
    return 2;
  }
  const int blockSize = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 10)) : 512;
  AudioFileContents contents;
  std::string error;
  if (!ReadWholeAudioFile(argv[1], &contents, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The first channel, as the host rides it.
  std::vector<float> input(contents.mSamples.size() / size_t(std::max(1, contents.mChannels)));
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = contents.mSamples[i * size_t(contents.mChannels)];
  contents.mSamples = {};
  std::vector<float> output(input.size() + kPieceFrames);
  size_t written = 0;
  const RideSink sink{
      [&](const float* samples, size_t count) {
        std::copy(samples, samples + count, output.begin() + long(written));
        written += count;
      },
      [&](size_t count) { return written + count <= output.size() ? &output[written] : nullptr; },
      [&](size_t count) { written += count; }};

  const auto created = std::chrono::steady_clock::now();
  PlugInBundle bundle;
  HostedInstance instance(bundle);
  if (!bundle.Open(MALVOREN_BUNDLE_PATH, &error) || !bundle.Load(&error) ||
      !instance.Create(contents.mSampleRate, blockSize, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double creation = Since(created);

  const auto rode = std::chrono::steady_clock::now();
  instance.StartRide(false);
  for (size_t at = 0; at < input.size(); at += kPieceFrames)
    instance.RideFrames(&input[at], nullptr, std::min(kPieceFrames, input.size() - at), sink);
  instance.FinishRide(sink);
  const double ride = Since(rode);
  if (written != input.size()) {
    std::fprintf(stderr, "rode %zu of %zu samples\n", written, input.size());
    return 1;
  }
  std::printf("%.3f %.3f\n", creation, ride);
  return 0;
}
