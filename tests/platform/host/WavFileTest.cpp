/*
 * Builds WAV files byte by byte, or with WavFile::Encode, and checks what the parser makes of
 * them. The helpers nest: integers and tags make up chunks, and Riff puts the chunks behind a RIFF
 * header. Declared sizes are given apart from the real ones where a test needs them to disagree.
 * Good files are compared sample by sample with values worked out by hand or with the signal
 * encoded, and bad ones by a piece of the error text. The last test goes through the disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "WavFile.h"

namespace {

// Little-endian builders for hand-made files.
void U16(std::vector<uint8_t>* b, uint32_t v) {
  // The low byte goes first, so 0x1234 becomes 34 12. The casts drop whatever lies above bit 15.
  b->push_back(uint8_t(v));
  b->push_back(uint8_t(v >> 8));
}
void U32(std::vector<uint8_t>* b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void Tag(std::vector<uint8_t>* b, const char* tag) {
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(tag[i]));
}

// The defaults describe sound 16-bit mono PCM, so a test changes only the fields it is about.
// Nothing is derived: blockAlign has to be changed along with channels or bits unless the mismatch
// is the point.
struct FormatSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
};

// The declared size is written as given while the body stays 16 bytes long. A caller that declares
// less must also cut the result, or the next chunk will be looked for in the wrong place.
std::vector<uint8_t> FormatChunk(const FormatSpec& f, uint32_t declaredSize = 16) {
  std::vector<uint8_t> b;
  Tag(&b, "fmt ");
  U32(&b, declaredSize);
  U16(&b, f.tag);
  U16(&b, f.channels);
  U32(&b, f.rate);
  // Bytes per second: 44100 frames of 2 bytes give 88200 for the defaults.
  U32(&b, f.rate * f.blockAlign);
  U16(&b, f.blockAlign);
  U16(&b, f.bits);
  return b;
}

// The declared size need not match the body, which lets a test claim more data than there is. No
// pad byte is added, so a body of odd size has to bring its own.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body, uint32_t declared) {
  std::vector<uint8_t> b;
  Tag(&b, tag);
  U32(&b, declared);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body;
  Tag(&body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> b;
  Tag(&b, "RIFF");
  // The RIFF size counts the WAVE tag and the chunks, but not the 8 bytes of tag and size before
  // them.
  U32(&b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<uint8_t> Pcm16Samples(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  // The cast keeps the two's complement bits, so -1 is written as FF FF.
  for (int16_t s : samples) U16(&b, uint16_t(s));
  return b;
}

// A 24-bit stereo file in the extensible format: left then right per frame.
std::vector<uint8_t> Extensible24Stereo(const std::vector<int32_t>& left,
                                        const std::vector<int32_t>& right, uint16_t subTag = 1) {
  std::vector<uint8_t> fmt;
  Tag(&fmt, "fmt ");
  // The 40 bytes are the 16 of the plain format, 2 for the extension's size and the 22 of the
  // extension.
  U32(&fmt, 40);
  U16(&fmt, 0xFFFE);
  U16(&fmt, 2);
  U32(&fmt, 48000);
  // A frame is two channels of 3 bytes, so 6 bytes.
  U32(&fmt, 48000 * 6);
  U16(&fmt, 6);
  U16(&fmt, 24);
  U16(&fmt, 22);
  U16(&fmt, 24);
  U32(&fmt, 3);
  // The sub-format GUID begins with the format tag in its first two bytes; the 14 bytes of tail
  // complete its 16.
  U16(&fmt, subTag);
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), tail, tail + 14);
  std::vector<uint8_t> data;
  for (size_t i = 0; i < left.size(); ++i) {
    // The low three bytes of each value are written, low byte first, which keeps negative values
    // in two's complement. right needs at least as many values as left.
    for (int32_t v : {left[i], right[i]}) {
      data.push_back(uint8_t(v));
      data.push_back(uint8_t(v >> 8));
      data.push_back(uint8_t(v >> 16));
    }
  }
  return Riff({fmt, Chunk("data", data, uint32_t(data.size()))});
}

TEST(WavFileTest, RoundTripsEveryFormatAtItsResolution) {
  struct Case {
    WavSampleFormat format;
    double resolution;
  } cases[] = {{WavSampleFormat::kPcm16, 1.0 / 32768.0},
               {WavSampleFormat::kPcm24, 1.0 / 8388608.0},
               {WavSampleFormat::kFloat32, 0.0}};
  std::vector<float> signal;
  // The phase grows with the square of i, so the samples fall at many different points between the
  // quantising steps. The -1.0 added after them is the lowest value PCM can hold.
  for (int i = 0; i < 1001; ++i) signal.push_back(float(0.9 * std::sin(0.01 * i * i)));
  signal.push_back(-1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(WavSampleFormatName(c.format));
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(WavFile::Parse(WavFile::Encode(signal, 96000, c.format), &audio, &error)) << error;
    EXPECT_EQ(audio.mSampleRate, 96000);
    EXPECT_EQ(audio.mFormat, c.format);
    EXPECT_EQ(audio.mFileChannels, 1);
    ASSERT_EQ(audio.mSamples.size(), signal.size());
    // Rounding to the nearest step is off by at most half a step. For float the resolution is 0,
    // which leaves only the tiny margin.
    for (size_t i = 0; i < signal.size(); ++i)
      ASSERT_NEAR(audio.mSamples[i], signal[i], c.resolution / 2 + 1e-9) << "sample " << i;
    // Samples already on the grid come back exactly.
    WavAudio again;
    ASSERT_TRUE(WavFile::Parse(WavFile::Encode(audio.mSamples, 96000, c.format), &again, &error));
    EXPECT_EQ(again.mSamples, audio.mSamples);
  }
}

TEST(WavFileTest, PcmIsLimitedToFullScaleAndNonNumbersWriteSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(WavFile::Parse(
      WavFile::Encode({1.5f, -2.0f, nan, 0.25f}, 44100, WavSampleFormat::kPcm16), &audio, &error));
  // In 16 bits the highest code is 32767, so 1.5 comes back just under 1, while -2 stops at
  // -32768, which is exactly -1.
  EXPECT_EQ(audio.mSamples, (std::vector<float>{32767.0f / 32768.0f, -1.0f, 0.0f, 0.25f}));
}

TEST(WavFileTest, ExtensibleStereoGivesItsFirstChannel) {
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(
      WavFile::Parse(Extensible24Stereo({0x400000, -0x800000, 1}, {7, 7, 7}), &audio, &error))
      << error;
  EXPECT_EQ(audio.mFormat, WavSampleFormat::kPcm24);
  EXPECT_EQ(audio.mFileChannels, 2);
  // 0x400000 is 4194304, and over 8388608 that is 0.5; the third value is the smallest 24-bit
  // step. Any of the right channel's 7s mixed in would spoil these exact values.
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, -1.0f, 1.0f / 8388608.0f}));
}

TEST(WavFileTest, PassesOverOtherChunksWithTheirPadByte) {
  // The declared 3 leaves out the zero that pads the chunk to an even length. A parser that did
  // not pass over it would look for the format chunk one byte early.
  const std::vector<uint8_t> list = Chunk("LIST", {'a', 'b', 'c', 0}, 3);  // odd size, padded
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(WavFile::Parse(Riff({list, FormatChunk({}), Chunk("data", Pcm16Samples({16384}), 2)}),
                             &audio, &error))
      << error;
  EXPECT_EQ(audio.mSamples, std::vector<float>{0.5f});
}

TEST(WavFileTest, FloatSamplesThatAreNotNumbersReadAsSilenceAndAreCounted) {
  std::vector<uint8_t> data;
  for (float v : {0.5f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), -0.25f}) {
    uint32_t bits;
    // Copying the bytes gives the float's exact bit pattern, so infinity and NaN reach the file
    // unchanged.
    std::memcpy(&bits, &v, 4);
    U32(&data, bits);
  }
  FormatSpec f;
  f.tag = 3;
  f.blockAlign = 4;
  f.bits = 32;
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(WavFile::Parse(Riff({FormatChunk(f), Chunk("data", data, 16)}), &audio, &error));
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f}));
  // The infinity counts as well as the NaN; the two finite samples do not.
  EXPECT_EQ(audio.mReplacedSamples, 2);
}

TEST(WavFileTest, BadFilesGiveAClearError) {
  const std::vector<uint8_t> samples = Pcm16Samples({1, 2, 3, 4});
  const auto data = Chunk("data", samples, 8);
  auto withFormat = [&](FormatSpec f) { return Riff({FormatChunk(f), data}); };
  FormatSpec pcm8;
  pcm8.bits = 8;
  pcm8.blockAlign = 1;
  FormatSpec float64;
  float64.tag = 3;
  float64.bits = 64;
  float64.blockAlign = 8;
  FormatSpec noChannels;
  noChannels.channels = 0;
  FormatSpec badAlign;
  // One 16-bit channel takes 2 bytes a frame, so 3 cannot be right.
  badAlign.blockAlign = 3;
  FormatSpec slowRate;
  slowRate.rate = 0;
  FormatSpec fastRate;
  fastRate.rate = 1000000;
  FormatSpec stereo;
  stereo.channels = 2;
  stereo.blockAlign = 4;
  std::vector<uint8_t> truncated = Riff({FormatChunk({}), data});
  // Five of the 8 data bytes are left, while the chunk still declares 8.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> cutHeader = Riff({FormatChunk({})});
  // Thirty bytes are the 12 of the RIFF header, the 8 of the chunk header and only 10 of the 16
  // format bytes.
  cutHeader.resize(30);
  // Here declaration and content agree on 14 bytes, so the chunk is whole and the data chunk is
  // found after it; it is refused for lacking the bits field.
  std::vector<uint8_t> shortFormat = FormatChunk({}, 14);
  shortFormat.resize(shortFormat.size() - 2);

  // The expected text is only searched for in the error, so the rest of the message may change
  // freely. In the partial frame case, 6 bytes in stereo frames of 4 end halfway through the
  // second frame.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"big-endian RIFX", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
      {"no format chunk", Riff({data}), "no format chunk"},
      {"no data chunk", Riff({FormatChunk({})}), "no data chunk"},
      {"data cut short", truncated, "truncated"},
      {"format chunk cut short", cutHeader, "truncated"},
      {"data size unknown", Riff({FormatChunk({}), Chunk("data", samples, 0xFFFFFFFFu)}),
       "truncated"},
      {"short format chunk", Riff({shortFormat, data}), "too short"},
      {"8-bit PCM", withFormat(pcm8), "unsupported sample format"},
      {"64-bit float", withFormat(float64), "unsupported sample format"},
      {"no channels", withFormat(noChannels), "no channels"},
      {"frame size", withFormat(badAlign), "frame size"},
      {"rate 0", withFormat(slowRate), "sample rate"},
      {"rate 1 MHz", withFormat(fastRate), "sample rate"},
      {"partial frame", Riff({FormatChunk(stereo), Chunk("data", Pcm16Samples({1, 2, 3}), 6)}),
       "inside a sample frame"},
      {"no samples", Riff({FormatChunk({}), Chunk("data", {}, 0)}), "no samples"},
      {"unknown sub-format", Extensible24Stereo({1}, {1}, 1) /* patched below */, "sub-format"},
  };
  // Spoil one byte of the standard GUID tail.
  std::vector<uint8_t>& guided = cases[std::size(cases) - 1].bytes;
  // The offset passes the 12 bytes of RIFF header, the 8 of chunk header and the 24 format bytes
  // before the GUID, then 5 into the GUID, beyond the tag in its first two bytes. Flipping all
  // bits is sure to change the byte. The case has to stay last in the table, as it is picked by
  // position.
  guided[12 + 8 + 24 + 5] ^= 0xFF;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavAudio audio;
    std::string error;
    EXPECT_FALSE(WavFile::Parse(c.bytes, &audio, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(WavFileTest, FileErrorsNameThePath) {
  ScratchFolder scratch("wav_file_test");
  const std::string& folder = scratch.Path();
  const std::string path = scratch.Path("tone.wav");
  std::string error;
  ASSERT_TRUE(WavFile::Write(path, {0.5f, -0.5f}, 48000, WavSampleFormat::kPcm24, &error)) << error;
  WavAudio audio;
  ASSERT_TRUE(WavFile::Read(path, &audio, &error)) << error;
  // Both values lie exactly on the 24-bit grid, so they come back without rounding.
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, -0.5f}));

  EXPECT_FALSE(WavFile::Read(folder + "/missing.wav", &audio, &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
  // On Linux a folder can be opened for reading and fail only when it is read, so this is another
  // case than the missing file.
  EXPECT_FALSE(WavFile::Read(folder, &audio, &error));  // a folder
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_FALSE(WavFile::Write(folder + "/no/such/dir.wav", {0.0f}, 48000, WavSampleFormat::kFloat32,
                              &error));
  EXPECT_NE(error.find("no/such/dir.wav"), std::string::npos) << error;
}

}  // namespace
