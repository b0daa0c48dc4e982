#include "AudioFile.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ReplacingFile.h"

namespace {

// std::isfinite by the exponent's bits.
inline bool IsFinite(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7f800000u) != 0x7f800000u;
}

// The samples among count that are not finite numbers, four at a time: nearly every block read
// has none, and is then left as it is.
size_t CountNonFinite(const float* samples, size_t count) {
  using Uint4 = uint32_t __attribute__((vector_size(16)));
  const Uint4 exponent = {0x7f800000u, 0x7f800000u, 0x7f800000u, 0x7f800000u};
  Uint4 found = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Uint4 four;
    std::memcpy(&four, samples + i, sizeof four);
    // A lane's comparison is all ones where the exponent is: subtracting it counts one.
    found -= reinterpret_cast<Uint4>((four & exponent) == exponent);
  }
  size_t total = size_t(found[0]) + found[1] + found[2] + found[3];
  for (; i < count; ++i) total += !IsFinite(samples[i]);
  return total;
}

// count samples into out, each that is not a finite number as 0, four at a time in one pass.
void CopyFinite(const float* samples, size_t count, float* out) {
  using Uint4 = uint32_t __attribute__((vector_size(16)));
  const Uint4 exponent = {0x7f800000u, 0x7f800000u, 0x7f800000u, 0x7f800000u};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Uint4 four;
    std::memcpy(&four, samples + i, sizeof four);
    // All ones in the lanes whose exponent is not all ones: those keep their bits.
    four &= reinterpret_cast<Uint4>((four & exponent) != exponent);
    std::memcpy(out + i, &four, sizeof four);
  }
  for (; i < count; ++i) out[i] = IsFinite(samples[i]) ? samples[i] : 0.0f;
}

// Interleaved samples read at once, whatever the channel count.
constexpr size_t kChunkSamples = 16384;

struct ContainerCode {
  int mCode;
  AudioContainer mContainer;
  const char* mName;
};
constexpr ContainerCode kContainers[] = {
    {SF_FORMAT_WAV, AudioContainer::kWav, "WAV"},
    {SF_FORMAT_WAVEX, AudioContainer::kWav, "WAV"},
    {SF_FORMAT_RF64, AudioContainer::kRf64, "RF64"},
    {SF_FORMAT_W64, AudioContainer::kW64, "W64"},
    {SF_FORMAT_AIFF, AudioContainer::kAiff, "AIFF"},
    {SF_FORMAT_FLAC, AudioContainer::kFlac, "FLAC"},
};

struct SampleCode {
  int mCode;
  AudioSampleFormat mSample;
  int mBits;  // of a PCM format; 0 for floating point
  const char* mName;
};
constexpr SampleCode kSamples[] = {
    {SF_FORMAT_PCM_U8, AudioSampleFormat::kPcm8, 8, "8-bit PCM"},
    {SF_FORMAT_PCM_S8, AudioSampleFormat::kPcm8, 8, "8-bit PCM"},
    {SF_FORMAT_PCM_16, AudioSampleFormat::kPcm16, 16, "16-bit PCM"},
    {SF_FORMAT_PCM_24, AudioSampleFormat::kPcm24, 24, "24-bit PCM"},
    {SF_FORMAT_PCM_32, AudioSampleFormat::kPcm32, 32, "32-bit PCM"},
    {SF_FORMAT_FLOAT, AudioSampleFormat::kFloat32, 0, "32-bit float"},
    {SF_FORMAT_DOUBLE, AudioSampleFormat::kFloat64, 0, "64-bit float"},
};

const ContainerCode& ContainerEntry(AudioContainer container) {
  for (const ContainerCode& entry : kContainers)
    if (entry.mContainer == container) return entry;
  return kContainers[0];
}

const SampleCode& SampleEntry(AudioSampleFormat sample) {
  for (const SampleCode& entry : kSamples)
    if (entry.mSample == sample) return entry;
  return kSamples[0];
}

// libsndfile's format code for writing a mono file in format. 8-bit WAV is unsigned, the others
// signed, as each container defines it.
int WriteCode(AudioFormat format) {
  int container = ContainerEntry(format.mContainer).mCode;
  // Begun as RF64, a WAV file that stays under 4 GiB is turned back into plain WAV on close.
  if (format.mContainer == AudioContainer::kWav) container = SF_FORMAT_RF64;
  int sample = SampleEntry(format.mSample).mCode;
  if (format.mSample == AudioSampleFormat::kPcm8)
    sample =
        (format.mContainer == AudioContainer::kWav || format.mContainer == AudioContainer::kRf64 ||
         format.mContainer == AudioContainer::kW64)
            ? SF_FORMAT_PCM_U8
            : SF_FORMAT_PCM_S8;
  return container | sample;
}

// ---- libsndfile's virtual I/O over a buffer in memory ----
sf_count_t MemoryLength(void* user) { return static_cast<AudioMemoryView*>(user)->mSize; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* view = static_cast<AudioMemoryView*>(user);
  sf_count_t at = offset;
  if (whence == SEEK_CUR) at += view->mAt;
  if (whence == SEEK_END) at += view->mSize;
  if (at < 0 || at > view->mSize) return -1;
  view->mAt = at;
  return at;
}

sf_count_t MemoryRead(void* into, sf_count_t count, void* user) {
  auto* view = static_cast<AudioMemoryView*>(user);
  const sf_count_t got = std::max<sf_count_t>(0, std::min(count, view->mSize - view->mAt));
  if (got > 0) std::memcpy(into, view->mBytes + view->mAt, static_cast<size_t>(got));
  view->mAt += got;
  return got;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return static_cast<AudioMemoryView*>(user)->mAt; }

SF_VIRTUAL_IO kMemoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

// Why libsndfile could not open a file, in the host's words where libsndfile's are its own.
std::string NotReadable() {
  std::string why = sf_strerror(nullptr);
  // A header with a zero rate or channel count leaves libsndfile's description incomplete.
  if (why.find("SF_INFO struct incomplete") != std::string::npos)
    why = "the header declares no sample rate or no channels";
  if (why.find("Channel count is zero") != std::string::npos) why = "the file declares no channels";
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return "not an audio file the host can read (" + why + ")";
}

// The data chunk's size as declared and as the file holds it, from libsndfile's account of the
// header ("data : 800 (should be 500)"); false when the account shows no such difference.
bool DeclaredDataLonger(SNDFILE* file, unsigned long long* declared, unsigned long long* held) {
  char log[8192] = "";
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  const char* line = std::strstr(log, "\ndata : ");
  if (!line) return false;
  if (std::sscanf(line, "\ndata : %llu (should be %llu)", declared, held) != 2) return false;
  // A declared length of 0 or all ones is how a stream writer says it did not know the length.
  return *held < *declared && *declared != 0xFFFFFFFFull && *declared != 0;
}

}  // namespace

std::string AudioFormat::Name() const {
  return std::string(ContainerEntry(mContainer).mName) + ", " + SampleEntry(mSample).mName;
}

// ---------------------------------------------------------------------------------------------
// Reading

AudioFileReader::~AudioFileReader() { Close(); }

void AudioFileReader::Close() {
  if (mFile) sf_close(mFile);
  mFile = nullptr;
}

bool AudioFileReader::OpenPath(const std::string& path, std::string* error) {
  Close();
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    const int failure = sf_error(nullptr);
    const std::string name = "'" + path + "'";
    *error = failure == SF_ERR_SYSTEM ? "cannot open " + name + ": " + sf_strerror(nullptr)
                                      : name + ": " + NotReadable();
    return false;
  }
  return Check("'" + path + "'", error);
}

bool AudioFileReader::OpenMemory(const uint8_t* bytes, size_t size, std::string* error) {
  Close();
  mMemory = AudioMemoryView{bytes, static_cast<int64_t>(size), 0};
  SF_INFO info{};
  mFile = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &mMemory);
  if (!mFile) {
    *error = "the file: " + NotReadable();
    return false;
  }
  return Check("the file", error);
}

bool AudioFileReader::Check(const std::string& name, std::string* error) {
  SF_INFO info{};
  sf_command(mFile, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  mName = name;
  mReplaced = 0;
  mError.clear();
  const int container = info.format & SF_FORMAT_TYPEMASK;
  const int sample = info.format & SF_FORMAT_SUBMASK;
  const ContainerCode* containerEntry = nullptr;
  for (const ContainerCode& entry : kContainers)
    if (entry.mCode == container) containerEntry = &entry;
  const SampleCode* sampleEntry = nullptr;
  for (const SampleCode& entry : kSamples)
    if (entry.mCode == sample) sampleEntry = &entry;

  std::string why;
  if (!containerEntry) {
    why = "unsupported container; the host reads WAV, BWF, RF64, W64, AIFF and FLAC";
  } else if (!sampleEntry) {
    why =
        "unsupported sample format; the host reads 8, 16, 24 and 32-bit PCM and 32 and 64-bit "
        "float";
  } else if (info.channels < 1) {
    why = "the file declares no channels";
  } else if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    why = "unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
          std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz)";
  } else if (info.frames == 0) {
    why = "the file holds no samples";
  } else if (unsigned long long declared = 0, held = 0;
             DeclaredDataLonger(mFile, &declared, &held)) {
    why = "truncated file: the header says " + std::to_string(declared) +
          " bytes of samples, the file holds " + std::to_string(held);
  }
  if (!why.empty()) {
    Close();
    *error = name + ": " + why;
    return false;
  }
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  // libsndfile counts SF_COUNT_MAX frames for a stream whose length it cannot know.
  mFrames = (info.frames < 0 || info.frames == SF_COUNT_MAX) ? -1 : info.frames;
  mFormat = AudioFormat{containerEntry->mContainer, sampleEntry->mSample};
  if (mFormat.IsPcm()) {
    mInterleavedPcm.resize(kChunkSamples / size_t(mChannels) * size_t(mChannels) +
                           size_t(mChannels));
  } else {
    mInterleavedFloat.resize(kChunkSamples / size_t(mChannels) * size_t(mChannels) +
                             size_t(mChannels));
  }
  return true;
}

size_t AudioFileReader::Read(float* out, size_t frames) {
  if (!mFile) return 0;
  const size_t channels = static_cast<size_t>(mChannels);
  const size_t chunkFrames = std::max<size_t>(1, kChunkSamples / channels);
  size_t done = 0;
  while (done < frames) {
    const size_t want = std::min(chunkFrames, frames - done);
    sf_count_t got = 0;
    if (mFormat.IsPcm()) {
      // Whole-scale integers, scaled here so every PCM width comes back exactly.
      got = sf_readf_int(mFile, mInterleavedPcm.data(), static_cast<sf_count_t>(want));
      for (sf_count_t i = 0; i < got; ++i)
        out[done + size_t(i)] =
            static_cast<float>(double(mInterleavedPcm[size_t(i) * channels]) / 2147483648.0);
    } else if (channels == 1) {
      // Straight into out: a mono float file needs no gathering of its first channel.
      float* into = out + done;
      const size_t all = frames - done;
      got = sf_readf_float(mFile, into, static_cast<sf_count_t>(all));
      if (got > 0 && CountNonFinite(into, size_t(got)) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
          if (!IsFinite(into[i])) {
            into[i] = 0.0f;
            ++mReplaced;
          }
        }
      }
    } else {
      got = sf_readf_float(mFile, mInterleavedFloat.data(), static_cast<sf_count_t>(want));
      for (sf_count_t i = 0; i < got; ++i) {
        const float value = mInterleavedFloat[size_t(i) * channels];
        if (std::isfinite(value)) {
          out[done + size_t(i)] = value;
        } else {
          out[done + size_t(i)] = 0.0f;
          ++mReplaced;
        }
      }
    }
    if (got <= 0) {
      if (sf_error(mFile) != SF_ERR_NO_ERROR)
        mError = mName + ": cannot read: " + sf_strerror(mFile);
      break;
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

// ---------------------------------------------------------------------------------------------
// Writing

AudioFileWriter::~AudioFileWriter() {
  if (mFile) sf_close(mFile);
}

bool AudioFileWriter::Open(int descriptor, const std::string& name, int rate, AudioFormat format,
                           std::string* error) {
  mName = name;
  mDescriptor = descriptor;
  mFormat = format;
  mPcmBits = format.IsPcm() ? SampleEntry(format.mSample).mBits : 0;
  mClipped = 0;
  mFrames = 0;
  mHeld = 0;
  if (mPcmBits > 0)
    mPcm.resize(kWriteFrames);
  else
    mFloats.resize(kWriteFrames);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = WriteCode(format);
  // The header's lengths are filled in last, so the writer must be able to go back to it.
  if (::lseek(descriptor, 0, SEEK_CUR) < 0) {
    *error = "cannot write '" + name + "': it is a pipe, and an audio file's header is " +
             "completed only once its samples are written";
    return false;
  }
  if (!sf_format_check(&info)) {
    *error = "cannot write '" + name + "': " + format.Name() + " cannot hold a mono file at " +
             std::to_string(rate) + " Hz";
    return false;
  }
  mFile = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  if (!mFile) {
    *error = "cannot write '" + name + "': " + sf_strerror(nullptr);
    return false;
  }
  if (format.mContainer == AudioContainer::kWav)
    sf_command(mFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  // FLAC is always PCM; a float file is written as given.
  return true;
}

bool AudioFileWriter::Write(const float* samples, size_t frames, std::string* error) {
  while (frames > 0) {
    const size_t run = std::min(frames, kWriteFrames - mHeld);
    if (mPcmBits > 0) {
      // Left-justified in 32 bits, as libsndfile's integer interface takes every PCM width.
      const double scale = std::ldexp(1.0, mPcmBits - 1);
      const double largest = scale - 1.0;
      const int shift = 32 - mPcmBits;
      int32_t* into = mPcm.data() + mHeld;
      for (size_t i = 0; i < run; ++i) {
        const float value = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        double scaled = std::nearbyint(double(value) * scale);
        if (scaled > largest || scaled < -scale) {
          ++mClipped;
          scaled = std::clamp(scaled, -scale, largest);
        }
        into[i] = static_cast<int32_t>(static_cast<int64_t>(scaled) * (int64_t{1} << shift));
      }
    } else {
      CopyFinite(samples, run, mFloats.data() + mHeld);
    }
    mHeld += run;
    samples += run;
    frames -= run;
    if (mHeld == kWriteFrames && !Flush(error)) return false;
  }
  return true;
}

bool AudioFileWriter::Flush(std::string* error) {
  if (mHeld == 0) return true;
  const sf_count_t count = static_cast<sf_count_t>(mHeld);
  const sf_count_t written = mPcmBits > 0 ? sf_write_int(mFile, mPcm.data(), count)
                                          : sf_write_float(mFile, mFloats.data(), count);
  mHeld = 0;
  if (written != count) {
    *error = "cannot write '" + mName + "': " + sf_strerror(mFile);
    return false;
  }
  mFrames += written;
  return true;
}

bool AudioFileWriter::Close(std::string* error) {
  if (!mFile) return true;
  if (!Flush(error)) {
    sf_close(mFile);
    mFile = nullptr;
    return false;
  }
  sf_write_sync(mFile);
  const int failure = sf_error(mFile);
  const std::string why = sf_strerror(mFile);
  const int closed = sf_close(mFile);
  mFile = nullptr;
  if (failure != SF_ERR_NO_ERROR || closed != 0) {
    *error = "cannot write '" + mName + "': " + why;
    return false;
  }
  // libsndfile keeps the RF64 header only for a file too long for a WAV header.
  char tag[4] = {};
  if (mFormat.mContainer == AudioContainer::kWav &&
      ::pread(mDescriptor, tag, sizeof tag, 0) == ssize_t(sizeof tag) &&
      std::memcmp(tag, "RF64", 4) == 0)
    mFormat.mContainer = AudioContainer::kRf64;
  if (mFormat.mContainer == AudioContainer::kAiff && mFormat.mSample == AudioSampleFormat::kPcm8 &&
      mFrames % 2 == 1 && !MendOddByteAiff(error))
    return false;
  return true;
}

namespace {

uint32_t BigEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void StoreBigEndian32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

}  // namespace

bool AudioFileWriter::MendOddByteAiff(std::string* error) {
  // libsndfile counts the pad byte that ends an odd-length sound chunk as one more frame, in the
  // frame count and in the sound chunk's size, so every reader finds a frame of silence at the
  // end. Both fields are put right here; a header that already says the right length is left.
  const uint32_t frames = static_cast<uint32_t>(mFrames);
  unsigned char form[12];
  if (::pread(mDescriptor, form, sizeof form, 0) != ssize_t(sizeof form)) return true;
  const off_t end = 8 + off_t{BigEndian32(form + 4)};
  off_t at = 12;
  bool mended = true;
  while (at + 8 <= end) {
    unsigned char chunk[14];
    if (::pread(mDescriptor, chunk, sizeof chunk, at) < 8) break;
    const uint32_t size = BigEndian32(chunk + 4);
    unsigned char field[4];
    if (std::memcmp(chunk, "COMM", 4) == 0 && BigEndian32(chunk + 10) == frames + 1) {
      StoreBigEndian32(field, frames);
      mended = mended && ::pwrite(mDescriptor, field, 4, at + 10) == 4;
    } else if (std::memcmp(chunk, "SSND", 4) == 0 && size == 8 + frames + 1) {
      StoreBigEndian32(field, size - 1);
      mended = mended && ::pwrite(mDescriptor, field, 4, at + 4) == 4;
    }
    at += 8 + off_t{size} + (size & 1);
  }
  if (!mended) *error = "cannot write '" + mName + "': its header could not be completed";
  return mended;
}

bool AudioFileWriter::WriteFile(const std::string& path, const std::vector<float>& samples,
                                int rate, AudioFormat format, std::string* error,
                                int64_t* clipped) {
  ReplacingFile file(path);
  AudioFileWriter writer;
  if (!file.Open(error) || !writer.Open(file.Descriptor(), path, rate, format, error) ||
      !writer.Write(samples.data(), samples.size(), error) || !writer.Close(error))
    return false;
  if (clipped) *clipped = writer.ClippedSamples();
  return file.Commit(error);
}

// ---------------------------------------------------------------------------------------------

namespace {

bool ReadAll(AudioFileReader& reader, AudioFileContents* contents, std::string* error) {
  contents->mSampleRate = reader.SampleRate();
  contents->mChannels = reader.Channels();
  contents->mFormat = reader.Format();
  contents->mSamples.clear();
  std::vector<float> block(65536);
  size_t got;
  while ((got = reader.Read(block.data(), block.size())) > 0)
    contents->mSamples.insert(contents->mSamples.end(), block.begin(), block.begin() + long(got));
  contents->mReplacedSamples = reader.ReplacedSamples();
  if (!reader.Error().empty()) {
    *error = reader.Error();
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeAudioFile(const std::string& path, AudioFileContents* contents, std::string* error) {
  AudioFileReader reader;
  return reader.OpenPath(path, error) && ReadAll(reader, contents, error);
}

bool ParseWholeAudioFile(const std::vector<uint8_t>& bytes, AudioFileContents* contents,
                         std::string* error) {
  AudioFileReader reader;
  return reader.OpenMemory(bytes.data(), bytes.size(), error) && ReadAll(reader, contents, error);
}
