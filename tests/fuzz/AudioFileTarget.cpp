// The host's audio file reader on any bytes: an accepted file gives finite samples at a rate the
// host rides, no more than its header declares, and written again in its own format it reads
// back to the same samples.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "FuzzCheck.h"

namespace {

/** The first channel of an open reader, block by block, as the host reads it. */
std::vector<float> ReadAll(AudioFileReader& reader) {
  std::vector<float> samples;
  std::vector<float> block(4096);
  while (size_t count = reader.Read(block.data(), block.size()))
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<long>(count));
  return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AudioFileReader reader;
  std::string error;
  if (!reader.OpenMemory(data, size, &error)) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  FUZZ_CHECK(reader.SampleRate() >= AudioFileReader::kMinSampleRate &&
                 reader.SampleRate() <= AudioFileReader::kMaxSampleRate,
             "rate %d", reader.SampleRate());
  FUZZ_CHECK(reader.Channels() >= 1, "%d channels", reader.Channels());
  const std::vector<float> samples = ReadAll(reader);
  for (float sample : samples) FUZZ_CHECK(std::isfinite(sample), "sample %g", sample);
  FUZZ_CHECK(reader.Frames() < 0 || static_cast<int64_t>(samples.size()) <= reader.Frames(),
             "%zu samples where the header declares %lld", samples.size(),
             static_cast<long long>(reader.Frames()));
  if (samples.empty() || !reader.Error().empty()) return 0;

  static const std::string path = "/tmp/malvoren-fuzz-audio-" + std::to_string(getpid());
  if (!AudioFileWriter::WriteFile(path, samples, reader.SampleRate(), reader.Format(), &error))
    return 0;
  AudioFileReader again;
  FUZZ_CHECK(again.OpenPath(path, &error), "its own file is refused: %s", error.c_str());
  FUZZ_CHECK(again.SampleRate() == reader.SampleRate() && again.Format() == reader.Format(),
             "written again it opens as another format");
  FUZZ_CHECK(ReadAll(again) == samples, "written again it reads back differently");
  std::remove(path.c_str());
  return 0;
}
