// The host's audio file reader on any bytes: an accepted file gives finite samples at a rate the
// host rides, and encoded again in its own format it reads back to the same samples.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  WavAudio audio;
  std::string error;
  if (!WavFile::Parse(bytes, &audio, &error)) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  FUZZ_CHECK(audio.mSampleRate >= WavFile::kMinSampleRate &&
                 audio.mSampleRate <= WavFile::kMaxSampleRate,
             "rate %d", audio.mSampleRate);
  FUZZ_CHECK(audio.mFileChannels >= 1, "%d channels", audio.mFileChannels);
  for (float sample : audio.mSamples) FUZZ_CHECK(std::isfinite(sample), "sample %g", sample);

  const std::vector<uint8_t> encoded =
      WavFile::Encode(audio.mSamples, audio.mSampleRate, audio.mFormat);
  WavAudio again;
  FUZZ_CHECK(WavFile::Parse(encoded, &again, &error), "its own encoding is refused: %s",
             error.c_str());
  FUZZ_CHECK(again.mSampleRate == audio.mSampleRate && again.mFormat == audio.mFormat &&
                 again.mSamples == audio.mSamples,
             "encoded again it reads back differently");
  return 0;
}
