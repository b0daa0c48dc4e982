#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** The containers the host reads and writes (a BWF file is a WAV file with a broadcast chunk). */
enum class AudioContainer { kWav, kRf64, kW64, kAiff, kFlac };

/** How the samples are stored. */
enum class AudioSampleFormat { kPcm8, kPcm16, kPcm24, kPcm32, kFloat32, kFloat64 };

struct AudioFormat {
  AudioContainer mContainer = AudioContainer::kWav;
  AudioSampleFormat mSample = AudioSampleFormat::kFloat32;

  bool IsPcm() const {
    return mSample != AudioSampleFormat::kFloat32 && mSample != AudioSampleFormat::kFloat64;
  }
  /** "WAV, 24-bit PCM" */
  std::string Name() const;
  bool operator==(const AudioFormat&) const = default;
};

/** Where a reader opened on bytes in memory is in them. */
struct AudioMemoryView {
  const uint8_t* mBytes = nullptr;
  int64_t mSize = 0;
  int64_t mAt = 0;
};

/**
 * Reads an audio file block by block through libsndfile, giving its first channel as floats at
 * full scale 1.0, so a file of any length is read in the same memory. The header is checked when
 * the file is opened: a file that is not audio, a container or sample format outside AudioFormat,
 * a rate outside kMinSampleRate..kMaxSampleRate, no channels or no samples gives an error text and
 * reads nothing. Samples that are not finite numbers read as 0 and are counted. PCM samples come
 * back exactly (n-bit value / 2^(n-1)). [any thread; one reader per thread]
 */
class AudioFileReader {
 public:
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 384000;

  AudioFileReader() = default;
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  /** Opens the file at path; false with *error (naming the path). */
  bool OpenPath(const std::string& path, std::string* error);
  /**
   * Opens a whole file held in memory; the bytes are read in place and must outlive the reader.
   * False with *error.
   */
  bool OpenMemory(const uint8_t* bytes, size_t size, std::string* error);

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  AudioFormat Format() const { return mFormat; }
  /** The frames the header declares; -1 when it does not say (a stream from a pipe). */
  int64_t Frames() const { return mFrames; }

  /**
   * Reads up to frames frames of the first channel into out; the count read, 0 at the end. After a
   * read error it returns 0 and Error() says why.
   */
  size_t Read(float* out, size_t frames);
  /** Samples read so far that were not finite numbers. */
  int64_t ReplacedSamples() const { return mReplaced; }
  /** Empty, or why the last Read stopped early. */
  const std::string& Error() const { return mError; }

 private:
  bool Check(const std::string& name, std::string* error);
  void Close();

  SNDFILE* mFile = nullptr;
  AudioMemoryView mMemory;
  std::string mName;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = -1;
  AudioFormat mFormat;
  int64_t mReplaced = 0;
  std::string mError;
  std::vector<int32_t> mInterleavedPcm;
  std::vector<float> mInterleavedFloat;
};

/**
 * Writes a mono audio file block by block through libsndfile into an open, empty, seekable file
 * descriptor (a ReplacingFile's). PCM samples are rounded and limited to full scale, and each one
 * limited is counted; a sample that is not a finite number is written as 0. A WAV container is
 * begun as RF64 and stays plain WAV unless it grows past what a WAV header can count (4 GiB).
 * [any thread; one writer per thread]
 */
class AudioFileWriter {
 public:
  AudioFileWriter() = default;
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  /** name is for messages. False with *error when the format cannot hold rate or the fd fails. */
  bool Open(int descriptor, const std::string& name, int rate, AudioFormat format,
            std::string* error);
  bool Write(const float* samples, size_t frames, std::string* error);
  /** Finishes the header; false with *error. */
  bool Close(std::string* error);
  /** PCM samples limited to full scale so far. */
  int64_t ClippedSamples() const { return mClipped; }
  /** The format as written: after Close, a WAV file that grew past 4 GiB says RF64. */
  AudioFormat Written() const { return mFormat; }

  /** The whole file at once, replacing path only when complete (for the demo and the tests). */
  static bool WriteFile(const std::string& path, const std::vector<float>& samples, int rate,
                        AudioFormat format, std::string* error, int64_t* clipped = nullptr);

 private:
  /** An 8-bit AIFF of an odd length: the frame count and sound chunk size libsndfile wrote. */
  bool MendOddByteAiff(std::string* error);

  SNDFILE* mFile = nullptr;
  int mDescriptor = -1;
  std::string mName;
  AudioFormat mFormat;
  int mPcmBits = 0;
  int64_t mClipped = 0;
  int64_t mFrames = 0;  // written so far
  std::vector<int32_t> mPcm;
  std::vector<float> mFloats;
};

/** Reads a whole file (for tests and tools); false with *error. */
struct AudioFileContents {
  int mSampleRate = 0;
  int mChannels = 0;
  AudioFormat mFormat;
  std::vector<float> mSamples;
  int64_t mReplacedSamples = 0;
};
bool ReadWholeAudioFile(const std::string& path, AudioFileContents* contents, std::string* error);
bool ParseWholeAudioFile(const std::vector<uint8_t>& bytes, AudioFileContents* contents,
                         std::string* error);
