#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** How the samples of a WAV file are stored. */
enum class WavSampleFormat {
  kPcm16,
  kPcm24,
  kFloat32,
};

/** "16-bit PCM", "24-bit PCM" or "32-bit float". */
const char* WavSampleFormatName(WavSampleFormat format);

/** One channel of audio as the host rides it, with the format it came in. */
struct WavAudio {
  int mSampleRate = 0;
  WavSampleFormat mFormat = WavSampleFormat::kFloat32;
  /** Channels the file held; only the first is kept. */
  int mFileChannels = 1;
  /** Samples of the first channel, full scale 1.0. */
  std::vector<float> mSamples;
  /** Samples that were not finite numbers in the file and are 0 here. */
  int64_t mReplacedSamples = 0;
};

/**
 * Reading and writing WAV files: mono 16-bit or 24-bit PCM or 32-bit float, plain or in the
 * extensible format. A file with more channels gives its first one. Every field is checked
 * against the bytes the file really holds, so a damaged or truncated file gives an error text and
 * never reads outside the file. [any thread]
 */
class WavFile {
 public:
  /** Sample rates the host rides, in Hz. */
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 384000;

  /** Reads the file at path; false with *error set when it cannot be read or is not valid. */
  static bool Read(const std::string& path, WavAudio* audio, std::string* error);
  /** Parses a whole file already in memory; the same checks as Read. */
  static bool Parse(const std::vector<uint8_t>& bytes, WavAudio* audio, std::string* error);

  /**
   * The file bytes of a mono file holding samples at rate Hz in format. PCM samples are limited
   * to full scale and rounded; a sample that is not a finite number is written as 0.
   */
  static std::vector<uint8_t> Encode(const std::vector<float>& samples, int rate,
                                     WavSampleFormat format);
  /** Writes Encode's bytes to path (replacing a file there); false with *error set on failure. */
  static bool Write(const std::string& path, const std::vector<float>& samples, int rate,
                    WavSampleFormat format, std::string* error);
};
