/*
 * Turns WAV bytes into float samples and back. Reading loads the whole file, finds the format and
 * data chunks, validates the format fields and only then decodes the first channel. Writing builds
 * the complete file image in memory before the output is opened. Both directions assemble numbers
 * byte by byte, so the little-endian layout holds whatever the machine's own byte order. Errors
 * travel as text through the caller's string, and the file-level functions add the path.
 */
#include "WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Bytes 2 to 15 of every standard extensible sub-format GUID; bytes 0 and 1 hold the format tag.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The low byte comes first: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

bool IsTag(const uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

// Bytes outside printable ASCII become '?', so a damaged tag cannot put control characters into an
// error message.
std::string TagText(const uint8_t* at) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(at[i]);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

void PutU16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value & 0xFF));
  out->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

// The float case leaves the switch and takes the final return of 4.
int BytesPerSample(WavSampleFormat format) {
  switch (format) {
    case WavSampleFormat::kPcm16:
      return 2;
    case WavSampleFormat::kPcm24:
      return 3;
    case WavSampleFormat::kFloat32:
      break;
  }
  return 4;
}

// The fmt chunk's fields, as far as the host needs them.
struct FormatFields {
  uint16_t mTag = 0;
  int mChannels = 0;
  uint32_t mSampleRate = 0;
  int mBlockAlign = 0;
  int mBits = 0;
};

// Copies the fields without judging their values, which is left to FormatOf. The caller must have
// made sure that size bytes are present at chunk.
bool ParseFormat(const uint8_t* chunk, uint32_t size, FormatFields* fields, std::string* error) {
  if (size < 16) {
    *error = "the format chunk is too short (" + std::to_string(size) + " bytes)";
    return false;
  }
  fields->mTag = ReadU16(chunk);
  fields->mChannels = ReadU16(chunk + 2);
  fields->mSampleRate = ReadU32(chunk + 4);
  fields->mBlockAlign = ReadU16(chunk + 12);
  fields->mBits = ReadU16(chunk + 14);
  if (fields->mTag == kFormatExtensible) {
    // The 16 basic bytes, a 2-byte extension size and the 22 bytes it must announce make 40. The
    // sub-format GUID fills the last 16 of them, from offset 24.
    if (size < 40 || ReadU16(chunk + 16) < 22) {
      *error = "the extensible format chunk is too short";
      return false;
    }
    const uint8_t* guid = chunk + 24;
    if (std::memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) {
      *error = "the extensible format names an unknown sub-format";
      return false;
    }
    // The real tag replaces the extensible marker, so FormatOf treats plain and extensible files
    // alike.
    fields->mTag = ReadU16(guid);
  }
  return true;
}

bool FormatOf(const FormatFields& fields, WavSampleFormat* format, std::string* error) {
  if (fields.mTag == kFormatPcm && fields.mBits == 16) {
    *format = WavSampleFormat::kPcm16;
  } else if (fields.mTag == kFormatPcm && fields.mBits == 24) {
    *format = WavSampleFormat::kPcm24;
  } else if (fields.mTag == kFormatFloat && fields.mBits == 32) {
    *format = WavSampleFormat::kFloat32;
  } else {
    *error = "unsupported sample format (format tag " + std::to_string(fields.mTag) + ", " +
             std::to_string(fields.mBits) +
             " bits); the host reads 16-bit or 24-bit PCM and 32-bit float";
    return false;
  }
  if (fields.mChannels < 1) {
    *error = "the file declares no channels";
    return false;
  }
  // Two channels of 24 bits need 2 * 3 = 6 bytes. With at least one channel, this also guarantees
  // a nonzero frame size, which Parse divides by, and a whole first sample in every frame.
  if (fields.mBlockAlign != fields.mChannels * BytesPerSample(*format)) {
    *error = "the frame size (" + std::to_string(fields.mBlockAlign) + " bytes) does not match " +
             std::to_string(fields.mChannels) + " channels of " + std::to_string(fields.mBits) +
             " bits";
    return false;
  }
  if (fields.mSampleRate < static_cast<uint32_t>(WavFile::kMinSampleRate) ||
      fields.mSampleRate > static_cast<uint32_t>(WavFile::kMaxSampleRate)) {
    *error = "unsupported sample rate " + std::to_string(fields.mSampleRate) + " Hz (" +
             std::to_string(WavFile::kMinSampleRate) + " to " +
             std::to_string(WavFile::kMaxSampleRate) + " Hz)";
    return false;
  }
  return true;
}

float DecodeSample(const uint8_t* at, WavSampleFormat format, bool* finite) {
  *finite = true;
  switch (format) {
    case WavSampleFormat::kPcm16:
      // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF
      // stays just below 1.0.
      return static_cast<float>(static_cast<int16_t>(ReadU16(at))) / 32768.0f;
    case WavSampleFormat::kPcm24: {
      // Sign-extend the 24-bit value through the top of a 32-bit word.
      const uint32_t raw = (static_cast<uint32_t>(at[0]) << 8) |
                           (static_cast<uint32_t>(at[1]) << 16) |
                           (static_cast<uint32_t>(at[2]) << 24);
      // The low byte of raw is zero, so the division is exact. FF FF FF gives 0xFFFFFF00, or -256,
      // and then -1. A 24-bit integer fits a float without rounding.
      return static_cast<float>(static_cast<int32_t>(raw) / 256) / 8388608.0f;
    }
    case WavSampleFormat::kFloat32:
      break;
  }
  const uint32_t bits = ReadU32(at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  // A NaN or an infinity comes out as 0, and the flag lets Parse count the replacement.
  if (!std::isfinite(value)) {
    *finite = false;
    return 0.0f;
  }
  return value;
}

void EncodeSample(float value, WavSampleFormat format, std::vector<uint8_t>* out) {
  // This must come before the PCM branches: clamp would let a NaN through, and converting that to
  // an integer is undefined.
  if (!std::isfinite(value)) value = 0.0f;
  switch (format) {
    case WavSampleFormat::kPcm16: {
      // Full scale is lopsided: -1.0 maps to -32768, but 1.0 scales to 32768 and is limited to
      // 32767.
      const double scaled = std::clamp(std::nearbyint(double(value) * 32768.0), -32768.0, 32767.0);
      PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(scaled)));
      return;
    }
    case WavSampleFormat::kPcm24: {
      const double scaled =
          std::clamp(std::nearbyint(double(value) * 8388608.0), -8388608.0, 8388607.0);
      // The unsigned conversion keeps the two's complement bits, so -1 is written as FF FF FF.
      const auto word = static_cast<uint32_t>(static_cast<int32_t>(scaled));
      out->push_back(static_cast<uint8_t>(word & 0xFF));
      out->push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
      out->push_back(static_cast<uint8_t>((word >> 16) & 0xFF));
      return;
    }
    case WavSampleFormat::kFloat32:
      break;
  }
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

}  // namespace

const char* WavSampleFormatName(WavSampleFormat format) {
  switch (format) {
    case WavSampleFormat::kPcm16:
      return "16-bit PCM";
    case WavSampleFormat::kPcm24:
      return "24-bit PCM";
    case WavSampleFormat::kFloat32:
      break;
  }
  return "32-bit float";
}

// The audio object is filled only after every check has passed, so a rejected file leaves its
// previous contents alone.
bool WavFile::Parse(const std::vector<uint8_t>& bytes, WavAudio* audio, std::string* error) {
  const size_t size = bytes.size();
  // The size stored in bytes 4 to 7 is not consulted; the walk below goes by the number of bytes
  // present.
  if (size < 12 || !IsTag(bytes.data(), "RIFF") || !IsTag(bytes.data() + 8, "WAVE")) {
    *error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  const uint8_t* formatChunk = nullptr;
  uint32_t formatSize = 0;
  const uint8_t* dataChunk = nullptr;
  uint32_t dataSize = 0;
  size_t at = 12;
  // Chunks may come in either order. The walk ends once both are found, so whatever follows them
  // is not examined.
  while (at + 8 <= size && !(formatChunk && dataChunk)) {
    const uint8_t* header = bytes.data() + at;
    const uint32_t chunkSize = ReadU32(header + 4);
    // The loop condition guarantees that at + 8 fits within size, so this subtraction cannot wrap.
    const size_t remaining = size - at - 8;
    if (chunkSize > remaining) {
      *error = "truncated file: the '" + TagText(header) + "' chunk says " +
               std::to_string(chunkSize) + " bytes, the file holds " + std::to_string(remaining);
      return false;
    }
    // The first chunk of each kind counts and later duplicates are passed over, as are chunks with
    // other tags.
    if (IsTag(header, "fmt ") && !formatChunk) {
      formatChunk = header + 8;
      formatSize = chunkSize;
    } else if (IsTag(header, "data") && !dataChunk) {
      dataChunk = header + 8;
      dataSize = chunkSize;
    }
    // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
    at += 8 + size_t(chunkSize) + (chunkSize & 1u);
  }
  if (!formatChunk) {
    *error = "no format chunk";
    return false;
  }
  if (!dataChunk) {
    *error = "no data chunk";
    return false;
  }
  FormatFields fields;
  WavSampleFormat format;
  if (!ParseFormat(formatChunk, formatSize, &fields, error) || !FormatOf(fields, &format, error))
    return false;
  const auto frameBytes = static_cast<uint32_t>(fields.mBlockAlign);
  // Stereo 16-bit has 4-byte frames: 12 bytes of data are 3 frames, while 14 are refused.
  if (dataSize % frameBytes != 0) {
    *error = "the data chunk ends inside a sample frame";
    return false;
  }
  const size_t frames = dataSize / frameBytes;
  if (frames == 0) {
    *error = "the file holds no samples";
    return false;
  }
  audio->mSampleRate = static_cast<int>(fields.mSampleRate);
  audio->mFormat = format;
  audio->mFileChannels = fields.mChannels;
  audio->mReplacedSamples = 0;
  audio->mSamples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    bool finite = true;
    // The step is a whole frame and the read starts at its beginning, which picks the first
    // channel.
    audio->mSamples[i] = DecodeSample(dataChunk + i * frameBytes, format, &finite);
    if (!finite) ++audio->mReplacedSamples;
  }
  return true;
}

bool WavFile::Read(const std::string& path, WavAudio* audio, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may overwrite errno.
  const int readErrno = errno;
  std::fclose(file);
  if (failed) {
    *error = "cannot read '" + path + "': " + std::strerror(readErrno);
    return false;
  }
  // Parse knows no path, so its text is collected separately and then prefixed with the file's
  // name.
  std::string why;
  if (!Parse(bytes, audio, &why)) {
    *error = "'" + path + "': " + why;
    return false;
  }
  return true;
}

// An empty result means failure: the sizes do not fit the 32-bit header fields or the rate is not
// positive. Even with no samples, a successful result holds the headers.
std::vector<uint8_t> WavFile::Encode(const std::vector<float>& samples, int rate,
                                     WavSampleFormat format) {
  const bool isFloat = format == WavSampleFormat::kFloat32;
  const uint64_t bytesPerSample = static_cast<uint64_t>(BytesPerSample(format));
  const uint64_t dataSize = samples.size() * bytesPerSample;
  // Float files carry the fact chunk (12 bytes) and a format chunk with its extension size.
  const uint64_t formatSize = isFloat ? 18 : 16;
  // Counts everything after the first 8 bytes of the file, including the pad byte. Three 24-bit
  // samples take 9 data bytes: 4 + 24 + 0 + (8 + 9 + 1) = 46, for a file of 54 bytes.
  const uint64_t riffSize =
      4 + (8 + formatSize) + (isFloat ? 12 : 0) + (8 + dataSize + (dataSize & 1u));
  if (riffSize > std::numeric_limits<uint32_t>::max() || rate <= 0) return {};

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(riffSize + 8));
  PutTag(&out, "RIFF");
  PutU32(&out, static_cast<uint32_t>(riffSize));
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutU32(&out, static_cast<uint32_t>(formatSize));
  PutU16(&out, isFloat ? kFormatFloat : kFormatPcm);
  PutU16(&out, 1);
  PutU32(&out, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame. With one channel a frame is one sample, so 48000 Hz in
  // 24 bits gives 144000 and 3.
  PutU32(&out, static_cast<uint32_t>(rate * bytesPerSample));
  PutU16(&out, static_cast<uint32_t>(bytesPerSample));
  PutU16(&out, static_cast<uint32_t>(bytesPerSample * 8));
  if (isFloat) {
    // An extension size of zero brings the float format chunk to its 18 bytes.
    PutU16(&out, 0);
    PutTag(&out, "fact");
    PutU32(&out, 4);
    PutU32(&out, static_cast<uint32_t>(samples.size()));
  }
  PutTag(&out, "data");
  PutU32(&out, static_cast<uint32_t>(dataSize));
  for (float sample : samples) EncodeSample(sample, format, &out);
  // The pad byte is left out of the data chunk's own size but was counted in the RIFF size.
  if (dataSize & 1u) out.push_back(0);
  return out;
}

bool WavFile::Write(const std::string& path, const std::vector<float>& samples, int rate,
                    WavSampleFormat format, std::string* error) {
  // Encoding comes before fopen, whose "wb" mode empties an existing file, so samples that cannot
  // be encoded leave that file untouched.
  const std::vector<uint8_t> bytes = Encode(samples, rate, format);
  if (bytes.empty()) {
    *error = "cannot write '" + path + "': too long for a WAV file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeErrno = errno;
  // Buffered bytes may only be written out here, so a failed close counts as a failed write. It
  // also runs after a short fwrite, to release the file.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *error = "cannot write '" + path + "': " + std::strerror(written ? errno : writeErrno);
    return false;
  }
  return true;
}
