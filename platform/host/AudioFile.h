#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** The containers the host reads and writes (a BWF file is a WAV file with a broadcast chunk). */
enum class AudioContainer { kWav, kRf64, kW64, kAiff, kFlac };

/** How the samples are stored. */
enum class AudioSampleFormat { kPcm8, kPcm16, kPcm24, kPcm32, kFloat32, kFloat64 };

/** "2.00 s (96000 frames)": a length in frames at rate Hz, for messages. */
std::string Duration(int64_t frames, int rate);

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

/**
 * The bytes libsndfile reads through the reader's own I/O: a whole file in memory, or an open
 * file. Two bytes at mPatchAt read as mPatch, so a header libsndfile would misread is read as the
 * file means it.
 */
struct AudioByteSource {
  const uint8_t* mBytes = nullptr;  // the file in memory, or null to read mDescriptor
  int mDescriptor = -1;
  int64_t mSize = 0;
  int64_t mAt = 0;
  int64_t mPatchAt = -1;
  uint8_t mPatch[2] = {};
};

/**
 * What a file carries besides its samples that libsndfile reads and writes: the broadcast chunk
 * of a BWF file (description, originator, time reference, coding history) and text chunks
 * (title, comment, ...).
 */
struct AudioMetadata {
  /** An SF_BROADCAST_INFO_VAR of kBroadcastHistory bytes of coding history; empty for none. */
  std::vector<uint8_t> mBroadcast;
  /** libsndfile's SF_STR_* kind and the text. */
  std::vector<std::pair<int, std::string>> mTexts;

  static constexpr size_t kBroadcastHistory = 16384;
};

/**
 * The format an output named path is written in: the container its extension names (.wav, .w64,
 * .rf64, .aif, .aiff, .flac; case ignored) with 32-bit float samples, 24-bit PCM for FLAC, which
 * holds no float; a 32-bit float WAV file for any other name.
 */
AudioFormat OutputFormatForName(const std::string& path);

/**
 * Reads an audio file block by block through libsndfile, giving its first channel as floats at
 * full scale 1.0, so a file of any length is read in the same memory. The header is checked when
 * the file is opened: a file that is not audio, a container or sample format outside AudioFormat,
 * a rate outside kMinSampleRate..kMaxSampleRate, no channels or no samples gives an error text and
 * reads nothing, and so does a file that holds fewer frames than its header declares (cut short).
 * A read that ends before the declared frames, at a damaged frame of a FLAC stream or wherever the
 * file gives out, is an error that says how far it got. Samples that are not finite numbers read
 * as 0 and are counted. PCM samples come back exactly (n-bit value / 2^(n-1)). A W64 file in the
 * extensible format with float samples is read as float, though libsndfile takes it for PCM.
 * [any thread; one reader per thread]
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
  /**
   * The frames the header declares, and so the frames Read gives; -1 when it does not say (a
   * stream from a pipe).
   */
  int64_t Frames() const { return mFrames; }
  /** The broadcast chunk and text chunks the file carries. */
  const AudioMetadata& Metadata() const { return mMetadata; }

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
  /** Opens mSource through libsndfile's virtual I/O; false with *error. */
  bool OpenSource(const std::string& name, std::string* error);
  /** declaredBytes, declaredFrames: the sample data's length and the frame count as the header
   *  says them, as the host reads it; -1 where it does not say. */
  bool Check(const std::string& name, int64_t declaredBytes, int64_t declaredFrames,
             std::string* error);
  void ReadMetadata();
  void Close();

  SNDFILE* mFile = nullptr;
  AudioByteSource mSource;
  std::string mName;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = -1;
  int64_t mRead = 0;  // frames read so far
  AudioMetadata mMetadata;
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
 * Samples are gathered and written kWriteFrames at a time, so a write failure may be reported by
 * a later Write or by Close. [any thread; one writer per thread]
 */
class AudioFileWriter {
 public:
  /** Frames gathered before they go to the file: few large writes cost the system less. */
  static constexpr size_t kWriteFrames = 65536;

  AudioFileWriter() = default;
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  /** name is for messages. False with *error when the format cannot hold rate or the fd fails. */
  bool Open(int descriptor, const std::string& name, int rate, AudioFormat format,
            std::string* error);
  /**
   * Carries metadata into the file, as far as its container holds it; before the first Write.
   * The kinds kept go into *kept, those the container cannot hold into *dropped ("broadcast
   * chunk", "title", ...).
   */
  void Carry(const AudioMetadata& metadata, std::vector<std::string>* kept,
             std::vector<std::string>* dropped);
  bool Write(const float* samples, size_t frames, std::string* error);
  /** Write, and samples left as the file holds them: a value that is not a number as 0, PCM
   *  rounded and limited to full scale, each as a reader of the file gets it back. */
  bool WriteAndKeepWritten(float* samples, size_t frames, std::string* error);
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
  bool Flush(std::string* error);
  // written, when not null, takes the samples as the file holds them.
  bool WriteSamples(const float* samples, float* written, size_t frames, std::string* error);
  /** An 8-bit AIFF of an odd length: the frame count and sound chunk size libsndfile wrote. */
  bool MendOddByteAiff(std::string* error);

  SNDFILE* mFile = nullptr;
  int mDescriptor = -1;
  std::string mName;
  AudioFormat mFormat;
  int mPcmBits = 0;
  int64_t mClipped = 0;
  int64_t mFrames = 0;        // written so far
  std::vector<int32_t> mPcm;  // the gathered samples, as written
  std::vector<float> mFloats;
  size_t mHeld = 0;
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
