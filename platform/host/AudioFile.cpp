#include "AudioFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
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

// ---- libsndfile's virtual I/O over a file in memory or an open file ----
bool ReadAt(const AudioByteSource& source, int64_t at, void* into, size_t size) {
  if (at < 0 || at > source.mSize || int64_t(size) > source.mSize - at) return false;
  if (source.mBytes) {
    std::memcpy(into, source.mBytes + at, size);
    return true;
  }
  return ::pread(source.mDescriptor, into, size, at) == ssize_t(size);
}

sf_count_t SourceLength(void* user) { return static_cast<AudioByteSource*>(user)->mSize; }

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
  auto* source = static_cast<AudioByteSource*>(user);
  sf_count_t at = offset;
  if (whence == SEEK_CUR) at += source->mAt;
  if (whence == SEEK_END) at += source->mSize;
  if (at < 0 || at > source->mSize) return -1;
  source->mAt = at;
  return at;
}

sf_count_t SourceRead(void* into, sf_count_t count, void* user) {
  auto* source = static_cast<AudioByteSource*>(user);
  const sf_count_t got = std::max<sf_count_t>(0, std::min(count, source->mSize - source->mAt));
  if (got > 0 && !ReadAt(*source, source->mAt, into, size_t(got))) return 0;
  for (int64_t i = 0; i < 2; ++i) {
    const int64_t at = source->mPatchAt + i - source->mAt;
    if (source->mPatchAt >= 0 && at >= 0 && at < got)
      static_cast<uint8_t*>(into)[at] = source->mPatch[i];
  }
  source->mAt += got;
  return got;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t SourceTell(void* user) { return static_cast<AudioByteSource*>(user)->mAt; }

SF_VIRTUAL_IO kSourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

// ---- What a header declares, read by the host: libsndfile counts the frames a cut file still
// holds, and takes a W64 file's extensible float format for PCM ----

// What the header says; -1 where it does not say.
struct DeclaredHeader {
  int64_t mDataBytes = -1;       // the sample data's length
  int64_t mFrames = -1;          // the frame count (AIFF's common chunk)
  int64_t mFloatTagAt = -1;      // a W64 extensible format tag whose samples are IEEE float
  bool mOtherSubformat = false;  // a W64 extensible subformat that is neither PCM nor float
};

// A hostile file's chunk list is walked this far and no further.
constexpr int kMaxChunks = 4096;

uint16_t Le16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{Le16(bytes)} | uint32_t{Le16(bytes + 2)} << 16;
}
uint64_t Le64(const uint8_t* bytes) {
  return uint64_t{Le32(bytes)} | uint64_t{Le32(bytes + 4)} << 32;
}
uint32_t Be32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// A 64-bit length as a file offset; -1 for one no file can have.
int64_t AsLength(uint64_t length) {
  return length > uint64_t(INT64_MAX) ? -1 : static_cast<int64_t>(length);
}

// RIFF WAV and RF64: the data chunk's length, from the ds64 chunk where the data chunk's own
// field is all ones. A length of 0 or all ones is how a stream writer says it did not know it.
void ReadRiffHeader(const AudioByteSource& source, bool rf64, DeclaredHeader* header) {
  int64_t at = 12;
  uint64_t ds64Data = 0;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t head[8];
    if (!ReadAt(source, at, head, sizeof head)) return;
    const uint32_t size = Le32(head + 4);
    uint8_t ds64[16];
    if (rf64 && std::memcmp(head, "ds64", 4) == 0 && size >= 16 &&
        ReadAt(source, at + 8, ds64, sizeof ds64))
      ds64Data = Le64(ds64 + 8);
    if (std::memcmp(head, "data", 4) == 0) {
      const uint64_t bytes = (rf64 && size == 0xFFFFFFFFu) ? ds64Data : size;
      if (bytes != 0 && bytes != 0xFFFFFFFFu) header->mDataBytes = AsLength(bytes);
      return;
    }
    at += 8 + int64_t{size} + (size & 1);
  }
}

// W64: chunks named by GUIDs, whose lengths count their own 24-byte head, each begun on a multiple
// of 8 bytes.
void ReadW64Header(const AudioByteSource& source, DeclaredHeader* header) {
  // The twelve bytes after the four-character name in the GUID of each W64 chunk but the first.
  constexpr uint8_t kChunkTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                      0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  // The fourteen bytes after the two-byte format code in an extensible subformat GUID.
  constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  constexpr uint16_t kExtensible = 0xFFFE, kPcm = 1, kFloat = 3;
  int64_t at = 40;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t head[24];
    if (!ReadAt(source, at, head, sizeof head)) return;
    const int64_t size = AsLength(Le64(head + 16));
    if (size < 24 || size > INT64_MAX - 8 - at) return;
    const bool named = std::memcmp(head + 4, kChunkTail, sizeof kChunkTail) == 0;
    uint8_t format[40];
    if (named && std::memcmp(head, "fmt ", 4) == 0 && size >= 24 + 40 &&
        ReadAt(source, at + 24, format, sizeof format) && Le16(format) == kExtensible) {
      const uint16_t code = Le16(format + 24);
      const bool standard = std::memcmp(format + 26, kSubformatTail, sizeof kSubformatTail) == 0;
      if (standard && code == kFloat)
        header->mFloatTagAt = at + 24;
      else if (!standard || code != kPcm)
        header->mOtherSubformat = true;
    } else if (named && std::memcmp(head, "data", 4) == 0) {
      header->mDataBytes = size - 24;
      return;
    }
    at += (size + 7) & ~int64_t{7};
  }
}

// AIFF and AIFC: the common chunk's frame count (0 from a writer that did not know it).
void ReadAiffHeader(const AudioByteSource& source, DeclaredHeader* header) {
  int64_t at = 12;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t head[8];
    if (!ReadAt(source, at, head, sizeof head)) return;
    const uint32_t size = Be32(head + 4);
    uint8_t common[6];
    if (std::memcmp(head, "COMM", 4) == 0) {
      if (size >= 18 && ReadAt(source, at + 8, common, sizeof common) && Be32(common + 2) != 0)
        header->mFrames = Be32(common + 2);
      return;
    }
    at += 8 + int64_t{size} + (size & 1);
  }
}

DeclaredHeader ReadDeclaredHeader(const AudioByteSource& source) {
  DeclaredHeader header;
  uint8_t start[40];
  if (!ReadAt(source, 0, start, 12)) return header;
  const auto is = [&start](size_t at, const char* tag) {
    return std::memcmp(start + at, tag, 4) == 0;
  };
  if (is(0, "RIFF") && is(8, "WAVE"))
    ReadRiffHeader(source, false, &header);
  else if (is(0, "RF64") && is(8, "WAVE"))
    ReadRiffHeader(source, true, &header);
  else if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
    ReadAiffHeader(source, &header);
  else if (ReadAt(source, 0, start, sizeof start) && is(0, "riff") && is(24, "wave"))
    ReadW64Header(source, &header);
  return header;
}

// Why libsndfile stopped reading, without its "Error : " and its full stop.
std::string ReadFailure(SNDFILE* file) {
  std::string why = sf_strerror(file);
  if (why.rfind("Error : ", 0) == 0) why.erase(0, 8);
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return why;
}

// The texts libsndfile carries, with the names the summary gives them.
struct TextKind {
  int mKind;
  const char* mName;
};
constexpr TextKind kTextKinds[] = {
    {SF_STR_TITLE, "title"},
    {SF_STR_COPYRIGHT, "copyright"},
    {SF_STR_SOFTWARE, "software"},
    {SF_STR_ARTIST, "artist"},
    {SF_STR_COMMENT, "comment"},
    {SF_STR_DATE, "date"},
    {SF_STR_ALBUM, "album"},
    {SF_STR_LICENSE, "license"},
    {SF_STR_TRACKNUMBER, "track number"},
    {SF_STR_GENRE, "genre"},
};

typedef SF_BROADCAST_INFO_VAR(AudioMetadata::kBroadcastHistory) BroadcastInfo;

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

}  // namespace

std::string Duration(int64_t frames, int rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f s (%lld frames)", double(frames) / rate,
                static_cast<long long>(frames));
  return text;
}

AudioFormat OutputFormatForName(const std::string& path) {
  struct Extension {
    const char* mExtension;
    AudioFormat mFormat;
  };
  static constexpr Extension kExtensions[] = {
      {".wav", {AudioContainer::kWav, AudioSampleFormat::kFloat32}},
      {".w64", {AudioContainer::kW64, AudioSampleFormat::kFloat32}},
      {".rf64", {AudioContainer::kRf64, AudioSampleFormat::kFloat32}},
      {".aif", {AudioContainer::kAiff, AudioSampleFormat::kFloat32}},
      {".aiff", {AudioContainer::kAiff, AudioSampleFormat::kFloat32}},
      {".flac", {AudioContainer::kFlac, AudioSampleFormat::kPcm24}},
  };
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string extension = path.substr(dot);
    for (const Extension& entry : kExtensions)
      if (strcasecmp(extension.c_str(), entry.mExtension) == 0) return entry.mFormat;
  }
  return AudioFormat();
}

std::string AudioFormat::Name() const {
  return std::string(ContainerEntry(mContainer).mName) + ", " + SampleEntry(mSample).mName;
}

// ---------------------------------------------------------------------------------------------
// Reading

AudioFileReader::~AudioFileReader() { Close(); }

void AudioFileReader::Close() {
  if (mFile) sf_close(mFile);
  mFile = nullptr;
  if (mSource.mDescriptor >= 0) ::close(mSource.mDescriptor);
  mSource = AudioByteSource{};
}

bool AudioFileReader::OpenPath(const std::string& path, std::string* error) {
  Close();
  const std::string name = "'" + path + "'";
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    mSource.mDescriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mSource.mDescriptor < 0) {
      *error = "cannot open " + name + ": " + std::strerror(errno);
      return false;
    }
    mSource.mSize = status.st_size;
    return OpenSource(name, error);
  }
  // A pipe or a device is libsndfile's to read as a stream: its header cannot be read twice.
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    const int failure = sf_error(nullptr);
    *error = failure == SF_ERR_SYSTEM ? "cannot open " + name + ": " + sf_strerror(nullptr)
                                      : name + ": " + NotReadable();
    return false;
  }
  return Check(name, -1, -1, error);
}

bool AudioFileReader::OpenMemory(const uint8_t* bytes, size_t size, std::string* error) {
  Close();
  mSource.mBytes = bytes;
  mSource.mSize = static_cast<int64_t>(size);
  return OpenSource("the file", error);
}

bool AudioFileReader::OpenSource(const std::string& name, std::string* error) {
  const DeclaredHeader header = ReadDeclaredHeader(mSource);
  if (header.mOtherSubformat) {
    Close();
    *error = name +
             ": unsupported sample format; the host reads 8, 16, 24 and 32-bit PCM and 32 "
             "and 64-bit float";
    return false;
  }
  // Read as the float format it is: libsndfile reads the plain float tag right.
  constexpr uint8_t kFloatTag[2] = {0x03, 0x00};
  mSource.mPatchAt = header.mFloatTagAt;
  std::memcpy(mSource.mPatch, kFloatTag, sizeof kFloatTag);
  SF_INFO info{};
  mFile = sf_open_virtual(&kSourceIo, SFM_READ, &info, &mSource);
  if (!mFile) {
    Close();
    *error = name + ": " + NotReadable();
    return false;
  }
  return Check(name, header.mDataBytes, header.mFrames, error);
}

bool AudioFileReader::Check(const std::string& name, int64_t declaredBytes, int64_t declaredFrames,
                            std::string* error) {
  SF_INFO info{};
  sf_command(mFile, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  mName = name;
  mReplaced = 0;
  mRead = 0;
  mError.clear();
  const int container = info.format & SF_FORMAT_TYPEMASK;
  const int sample = info.format & SF_FORMAT_SUBMASK;
  const ContainerCode* containerEntry = nullptr;
  for (const ContainerCode& entry : kContainers)
    if (entry.mCode == container) containerEntry = &entry;
  const SampleCode* sampleEntry = nullptr;
  for (const SampleCode& entry : kSamples)
    if (entry.mCode == sample) sampleEntry = &entry;

  // libsndfile counts SF_COUNT_MAX frames for a stream whose length it cannot know, and for a
  // file cut short the frames it still holds.
  const int64_t held = (info.frames < 0 || info.frames == SF_COUNT_MAX) ? -1 : info.frames;
  int64_t declared = held;
  if (declaredFrames >= 0) {
    declared = declaredFrames;
  } else if (declaredBytes >= 0 && sampleEntry && info.channels > 0) {
    const int sampleBytes = sampleEntry->mBits > 0 ? sampleEntry->mBits / 8
                            : sampleEntry->mSample == AudioSampleFormat::kFloat64 ? 8
                                                                                  : 4;
    declared = declaredBytes / (int64_t{sampleBytes} * info.channels);
  }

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
  } else if (held >= 0 && declared > held) {
    why = "truncated file: the header says " +
          (declaredBytes >= 0 ? std::to_string(declaredBytes) + " bytes of samples, "
                              : std::string()) +
          Duration(declared, info.samplerate) + "; the file holds " +
          Duration(held, info.samplerate);
  }
  if (!why.empty()) {
    Close();
    *error = name + ": " + why;
    return false;
  }
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  // A W64 file's data may end in pad bytes that libsndfile would read as one frame more.
  mFrames = declared;
  mFormat = AudioFormat{containerEntry->mContainer, sampleEntry->mSample};
  if (mFormat.IsPcm()) {
    mInterleavedPcm.resize(kChunkSamples / size_t(mChannels) * size_t(mChannels) +
                           size_t(mChannels));
  } else {
    mInterleavedFloat.resize(kChunkSamples / size_t(mChannels) * size_t(mChannels) +
                             size_t(mChannels));
  }
  ReadMetadata();
  return true;
}

void AudioFileReader::ReadMetadata() {
  mMetadata = AudioMetadata{};
  BroadcastInfo broadcast{};
  if (sf_command(mFile, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&broadcast);
    mMetadata.mBroadcast.assign(bytes, bytes + sizeof broadcast);
  }
  for (const TextKind& kind : kTextKinds)
    if (const char* text = sf_get_string(mFile, kind.mKind); text && *text)
      mMetadata.mTexts.emplace_back(kind.mKind, text);
}

size_t AudioFileReader::Read(float* out, size_t frames) {
  if (!mFile) return 0;
  if (mFrames >= 0) frames = std::min(frames, static_cast<size_t>(mFrames - mRead));
  const size_t channels = static_cast<size_t>(mChannels);
  const size_t chunkFrames = std::max<size_t>(1, kChunkSamples / channels);
  size_t done = 0;
  bool ended = false;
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
      ended = true;
      break;
    }
    done += static_cast<size_t>(got);
  }
  mRead += static_cast<int64_t>(done);
  const bool failed = ended && sf_error(mFile) != SF_ERR_NO_ERROR;
  const bool early = ended && mFrames >= 0 && mRead < mFrames;
  if (mError.empty() && (failed || early)) {
    // How far the ride got, and why it could go no further where libsndfile says.
    mError = mName + ": cannot read past " + Duration(mRead, mSampleRate);
    if (mFrames >= 0) mError += " of the " + Duration(mFrames, mSampleRate) + " it declares";
    mError += failed ? ": " + ReadFailure(mFile) : ": the file ends there";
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

void AudioFileWriter::Carry(const AudioMetadata& metadata, std::vector<std::string>* kept,
                            std::vector<std::string>* dropped) {
  if (!metadata.mBroadcast.empty()) {
    // A copy: libsndfile takes the chunk through a pointer that is not const.
    BroadcastInfo broadcast{};
    std::memcpy(&broadcast, metadata.mBroadcast.data(),
                std::min(sizeof broadcast, metadata.mBroadcast.size()));
    // Only as long as its coding history: libsndfile refuses a chunk longer than it keeps.
    const size_t history =
        std::min<size_t>(broadcast.coding_history_size, sizeof broadcast.coding_history);
    broadcast.coding_history_size = static_cast<uint32_t>(history);
    const int size = static_cast<int>(offsetof(BroadcastInfo, coding_history) + history);
    const bool held =
        mFile && sf_command(mFile, SFC_SET_BROADCAST_INFO, &broadcast, size) == SF_TRUE;
    (held ? kept : dropped)->push_back("broadcast chunk");
  }
  for (const auto& [kind, text] : metadata.mTexts) {
    const char* name = "text";
    for (const TextKind& entry : kTextKinds)
      if (entry.mKind == kind) name = entry.mName;
    const bool held = mFile && sf_set_string(mFile, kind, text.c_str()) == SF_ERR_NO_ERROR;
    (held ? kept : dropped)->push_back(name);
  }
}

bool AudioFileWriter::Write(const float* samples, size_t frames, std::string* error) {
  return WriteSamples(samples, nullptr, frames, error);
}

bool AudioFileWriter::WriteAndKeepWritten(float* samples, size_t frames, std::string* error) {
  return WriteSamples(samples, samples, frames, error);
}

bool AudioFileWriter::WriteSamples(const float* samples, float* written, size_t frames,
                                   std::string* error) {
  while (frames > 0) {
    const size_t run = std::min(frames, kWriteFrames - mHeld);
    if (mPcmBits > 0) {
      // Left-justified in 32 bits, as libsndfile's integer interface takes every PCM width.
      const double scale = std::ldexp(1.0, mPcmBits - 1);
      const double largest = scale - 1.0;
      const double step = 1.0 / scale;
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
        if (written) written[i] = static_cast<float>(scaled * step);
      }
    } else {
      CopyFinite(samples, run, mFloats.data() + mHeld);
      if (written) std::copy_n(mFloats.data() + mHeld, run, written);
    }
    mHeld += run;
    samples += run;
    if (written) written += run;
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

void StoreBe32(unsigned char* bytes, uint32_t value) {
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
  const off_t end = 8 + off_t{Be32(form + 4)};
  off_t at = 12;
  bool mended = true;
  while (at + 8 <= end) {
    unsigned char chunk[14];
    if (::pread(mDescriptor, chunk, sizeof chunk, at) < 8) break;
    const uint32_t size = Be32(chunk + 4);
    unsigned char field[4];
    if (std::memcmp(chunk, "COMM", 4) == 0 && Be32(chunk + 10) == frames + 1) {
      StoreBe32(field, frames);
      mended = mended && ::pwrite(mDescriptor, field, 4, at + 10) == 4;
    } else if (std::memcmp(chunk, "SSND", 4) == 0 && size == 8 + frames + 1) {
      StoreBe32(field, size - 1);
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
