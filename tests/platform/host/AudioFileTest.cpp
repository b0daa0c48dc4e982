#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "ReplacingFile.h"
#include "support/ScratchFolder.h"

namespace {

// Little-endian builders for hand-made files.
void U16(std::vector<uint8_t>* b, uint32_t v) {
  // The low byte goes first and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
  b->push_back(uint8_t(v));
  b->push_back(uint8_t(v >> 8));
}
void U32(std::vector<uint8_t>* b, uint32_t v) {
  // The low half is written before the high half, which keeps the four bytes little-endian as a
  // whole.
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void Tag(std::vector<uint8_t>* b, const char* tag) {
  // Exactly four characters are read, so a shorter name has to be filled up with spaces, as "fmt "
  // is.
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(tag[i]));
}

// The defaults describe 16-bit mono PCM. A test changes only the fields it is about, but nothing
// here is derived: a change of channels or bits needs a blockAlign to match.
struct FormatSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
};

// The body is 16 bytes whatever declaredSize says; the parameter changes only the number in the
// chunk header. A caller that declares another size must cut the body itself, as the short format
// case does.
std::vector<uint8_t> FormatChunk(const FormatSpec& f, uint32_t declaredSize = 16) {
  std::vector<uint8_t> b;
  Tag(&b, "fmt ");
  U32(&b, declaredSize);
  U16(&b, f.tag);
  U16(&b, f.channels);
  U32(&b, f.rate);
  // Bytes per second follow from the two fields: 44100 frames of 2 bytes give 88200.
  U32(&b, f.rate * f.blockAlign);
  U16(&b, f.blockAlign);
  U16(&b, f.bits);
  return b;
}

// Neither checks declared against the body nor adds a pad byte. A body of odd size must bring its
// own padding, or the next chunk starts one byte early.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body, uint32_t declared) {
  std::vector<uint8_t> b;
  Tag(&b, tag);
  U32(&b, declared);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Joins the chunks in the order given, so a test can also put one before the format chunk or leave
// that out.
std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body;
  Tag(&body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> b;
  Tag(&b, "RIFF");
  // The size counts the WAVE tag and the chunks but not the eight bytes of RIFF tag and size. A
  // 24-byte format chunk and a 16-byte data chunk give 4 + 24 + 16 = 44 in a file of 52 bytes.
  U32(&b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<uint8_t> Pcm16Samples(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  // The cast keeps the two's complement bits: -16384 becomes 0xC000 and is stored as 00 C0.
  for (int16_t s : samples) U16(&b, uint16_t(s));
  return b;
}

// A 24-bit stereo file in the extensible format: left then right per frame.
std::vector<uint8_t> Extensible24Stereo(const std::vector<int32_t>& left,
                                        const std::vector<int32_t>& right, uint16_t subTag = 1) {
  std::vector<uint8_t> fmt;
  Tag(&fmt, "fmt ");
  // The body is 24 bytes of plain fields, 2 of subTag and 14 of tail. Adding or removing a field
  // changes this number and the offset at which BadFilesGiveAClearError spoils a byte.
  U32(&fmt, 40);
  U16(&fmt, 0xFFFE);
  U16(&fmt, 2);
  U32(&fmt, 48000);
  // A frame is two channels of three bytes, hence 6 here and as the block size below.
  U32(&fmt, 48000 * 6);
  U16(&fmt, 6);
  U16(&fmt, 24);
  U16(&fmt, 22);
  U16(&fmt, 24);
  U32(&fmt, 3);
  U16(&fmt, subTag);
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), tail, tail + 14);
  std::vector<uint8_t> data;
  // The length of left sets the number of frames, so right needs at least as many values.
  for (size_t i = 0; i < left.size(); ++i) {
    for (int32_t v : {left[i], right[i]}) {
      // Three bytes, lowest first, carry the sign along: -0x800000 is stored as 00 00 80.
      data.push_back(uint8_t(v));
      data.push_back(uint8_t(v >> 8));
      data.push_back(uint8_t(v >> 16));
    }
  }
  return Riff({fmt, Chunk("data", data, uint32_t(data.size()))});
}

// A W64 file as ffmpeg writes float samples: the extensible format (tag 0xFFFE) with a
// subformat GUID of code subCode; samples interleaved, in the float width bits.
std::vector<uint8_t> W64Extensible(const std::vector<double>& samples, uint16_t channels,
                                   uint16_t bits, uint16_t subCode = 3) {
  const uint8_t kChunkTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                  0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  const uint8_t kSubformatTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  auto u64 = [](std::vector<uint8_t>* b, uint64_t v) {
    U32(b, uint32_t(v));
    U32(b, uint32_t(v >> 32));
  };
  auto chunk = [&](const char* name, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b;
    Tag(&b, name);
    b.insert(b.end(), kChunkTail, kChunkTail + 12);
    u64(&b, 24 + body.size());
    b.insert(b.end(), body.begin(), body.end());
    while (b.size() % 8) b.push_back(0);
    return b;
  };
  const uint16_t frameBytes = uint16_t(channels * bits / 8);
  std::vector<uint8_t> fmt;
  U16(&fmt, 0xFFFE);
  U16(&fmt, channels);
  U32(&fmt, 48000);
  U32(&fmt, 48000u * frameBytes);
  U16(&fmt, frameBytes);
  U16(&fmt, bits);
  U16(&fmt, 22);
  U16(&fmt, bits);
  U32(&fmt, channels == 1 ? 4 : 3);
  U16(&fmt, subCode);
  fmt.insert(fmt.end(), kSubformatTail, kSubformatTail + 14);
  std::vector<uint8_t> data;
  for (double v : samples) {
    if (bits == 32)
      U32(&data, std::bit_cast<uint32_t>(float(v)));
    else
      u64(&data, std::bit_cast<uint64_t>(v));
  }
  std::vector<uint8_t> body;
  Tag(&body, "wave");
  body.insert(body.end(), kChunkTail, kChunkTail + 12);
  for (const auto& c : {chunk("fmt ", fmt), chunk("data", data)})
    body.insert(body.end(), c.begin(), c.end());
  const uint8_t kRiffGuid[12] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0, 0};
  std::vector<uint8_t> b;
  Tag(&b, "riff");
  b.insert(b.end(), kRiffGuid, kRiffGuid + 12);
  u64(&b, 24 + body.size());
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Writes samples to a file in format and reads the whole file back.
AudioFileContents RoundTrip(const ScratchFolder& folder, const std::vector<float>& samples,
                            int rate, AudioFormat format, int64_t* clipped = nullptr) {
  // The name has no extension, so it cannot tell the reader which container was written. Further
  // calls with the same folder overwrite the file.
  const std::string path = folder.Path("round-trip");
  std::string error;
  // These are EXPECT checks because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns one.
  EXPECT_TRUE(AudioFileWriter::WriteFile(path, samples, rate, format, &error, clipped)) << error;
  AudioFileContents contents;
  EXPECT_TRUE(ReadWholeAudioFile(path, &contents, &error)) << error;
  return contents;
}

TEST(AudioFileTest, RoundTripsEveryContainerAndSampleFormatAtItsResolution) {
  using C = AudioContainer;
  using S = AudioSampleFormat;
  struct Case {
    AudioFormat format;
    // The step between neighbouring sample values, from which the test allows half a step of
    // rounding. Zero marks the float formats, where only the tiny fixed tolerance is left.
    double resolution;
  } cases[] = {
      {{C::kWav, S::kPcm8}, 1.0 / 128},      {{C::kWav, S::kPcm16}, 1.0 / 32768},
      {{C::kWav, S::kPcm24}, 1.0 / 8388608}, {{C::kWav, S::kPcm32}, 1.0 / 16777216},
      {{C::kWav, S::kFloat32}, 0.0},         {{C::kWav, S::kFloat64}, 0.0},
      {{C::kRf64, S::kFloat32}, 0.0},        {{C::kW64, S::kPcm24}, 1.0 / 8388608},
      {{C::kAiff, S::kPcm8}, 1.0 / 128},     {{C::kAiff, S::kPcm16}, 1.0 / 32768},
      {{C::kAiff, S::kFloat32}, 0.0},        {{C::kFlac, S::kPcm8}, 1.0 / 128},
      {{C::kFlac, S::kPcm16}, 1.0 / 32768},  {{C::kFlac, S::kPcm24}, 1.0 / 8388608},
  };
  ScratchFolder folder("audio_file_test");
  std::vector<float> signal;
  // The squared index makes the sine's frequency rise, so neighbouring samples take many different
  // values. The peak of 0.9 stays clear of the positive limit.
  for (int i = 0; i < 1001; ++i) signal.push_back(float(0.9 * std::sin(0.01 * i * i)));
  // Negative full scale can be stored exactly in the integer formats too, so it must come back
  // without being limited.
  signal.push_back(-1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.Name());
    const AudioFileContents audio = RoundTrip(folder, signal, 96000, c.format);
    EXPECT_EQ(audio.mSampleRate, 96000);
    EXPECT_EQ(audio.mFormat, c.format);
    EXPECT_EQ(audio.mChannels, 1);
    // The loop below indexes both vectors, so a wrong length has to end the test here.
    ASSERT_EQ(audio.mSamples.size(), signal.size());
    // 32-bit PCM holds more than a float does: its samples come back to the float's precision.
    for (size_t i = 0; i < signal.size(); ++i)
      ASSERT_NEAR(audio.mSamples[i], signal[i], c.resolution / 2 + 1e-9) << "sample " << i;
    // Samples already on the grid come back exactly.
    EXPECT_EQ(RoundTrip(folder, audio.mSamples, 96000, c.format).mSamples, audio.mSamples);
  }
}

TEST(AudioFileTest, PcmIsLimitedToFullScaleAndCountedAndNonNumbersWriteSilence) {
  ScratchFolder folder("audio_file_test");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int64_t clipped = 0;
  const AudioFileContents audio =
      RoundTrip(folder, {1.5f, -2.0f, nan, 0.25f, 1.0f, -1.0f}, 44100,
                {AudioContainer::kWav, AudioSampleFormat::kPcm16}, &clipped);
  // In 16 bits the largest positive value is 32767 of 32768, while -2.0 stops at exactly -1.0. The
  // NaN becomes 0.0 and does not add to the clipped count.
  EXPECT_EQ(audio.mSamples, (std::vector<float>{32767.0f / 32768.0f, -1.0f, 0.0f, 0.25f,
                                                32767.0f / 32768.0f, -1.0f}));
  // 1.0 is one step past the largest positive value: limited too; -1.0 is on the scale.
  EXPECT_EQ(clipped, 3);
  // The default format keeps 1.5, since its float samples have no full-scale limit, but a NaN is
  // still written as silence.
  EXPECT_EQ(RoundTrip(folder, {1.5f, nan}, 44100, AudioFormat()).mSamples,
            (std::vector<float>{1.5f, 0.0f}));
}

TEST(AudioFileTest, ExtensibleStereoGivesItsFirstChannel) {
  AudioFileContents audio;
  std::string error;
  // The left values are 24-bit steps: 0x400000 / 8388608 is 0.5, -0x800000 is -1.0 and 1 is the
  // smallest step. The right channel holds only 7s, so a sample taken from it would show.
  ASSERT_TRUE(
      ParseWholeAudioFile(Extensible24Stereo({0x400000, -0x800000, 1}, {7, 7, 7}), &audio, &error))
      << error;
  EXPECT_EQ(audio.mFormat, (AudioFormat{AudioContainer::kWav, AudioSampleFormat::kPcm24}));
  EXPECT_EQ(audio.mChannels, 2);
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, -1.0f, 1.0f / 8388608.0f}));
}

TEST(AudioFileTest, AW64FileOfExtensibleFloatSamplesReadsAsTheFloatsItHolds) {
  // Five frames: the data ends on a pad that is no frame of the file.
  const std::vector<double> mono = {0.125, -0.75, 1.5, 1e-3, -2.0};
  const std::vector<double> stereo = {0.25, 9.0, -0.5, 9.0, 0.1, 9.0};  // right channel 9.0
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    AudioSampleFormat sample;
    std::vector<float> expected;
  } cases[] = {
      {"32-bit mono",
       W64Extensible(mono, 1, 32),
       AudioSampleFormat::kFloat32,
       {0.125f, -0.75f, 1.5f, 1e-3f, -2.0f}},
      {"64-bit mono",
       W64Extensible(mono, 1, 64),
       AudioSampleFormat::kFloat64,
       {0.125f, -0.75f, 1.5f, 1e-3f, -2.0f}},
      {"32-bit stereo",
       W64Extensible(stereo, 2, 32),
       AudioSampleFormat::kFloat32,
       {0.25f, -0.5f, 0.1f}},
  };
  ScratchFolder folder("audio_file_test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AudioFormat format{AudioContainer::kW64, c.sample};
    AudioFileContents audio;
    std::string error;
    ASSERT_TRUE(ParseWholeAudioFile(c.bytes, &audio, &error)) << error;
    EXPECT_EQ(audio.mFormat, format);
    EXPECT_EQ(audio.mSamples, c.expected);
    // From a file as from memory; and written in the format read, it keeps its samples.
    const std::string path = folder.Path("ffmpeg.w64");
    ASSERT_TRUE(ReplaceFileWith(path, c.bytes.data(), c.bytes.size(), &error)) << error;
    ASSERT_TRUE(ReadWholeAudioFile(path, &audio, &error)) << error;
    EXPECT_EQ(audio.mFormat, format);
    EXPECT_EQ(audio.mSamples, c.expected);
    EXPECT_EQ(RoundTrip(folder, audio.mSamples, 48000, audio.mFormat).mSamples, c.expected);
  }
  // A subformat neither PCM nor float (here A-law) is refused, not read as PCM.
  AudioFileContents audio;
  std::string error;
  EXPECT_FALSE(ParseWholeAudioFile(W64Extensible(mono, 1, 32, 6), &audio, &error));
  EXPECT_NE(error.find("unsupported sample format"), std::string::npos) << error;
}

TEST(AudioFileTest, AnOutputsFormatFollowsTheExtensionOfItsName) {
  using C = AudioContainer;
  using S = AudioSampleFormat;
  struct Case {
    const char* name;
    AudioFormat format;
  } cases[] = {
      {"out.wav", {C::kWav, S::kFloat32}},   {"out.W64", {C::kW64, S::kFloat32}},
      {"out.rf64", {C::kRf64, S::kFloat32}}, {"a.b/out.aif", {C::kAiff, S::kFloat32}},
      {"out.AIFF", {C::kAiff, S::kFloat32}}, {"out.flac", {C::kFlac, S::kPcm24}},
      {"out.ogg", {C::kWav, S::kFloat32}},   {"dir.flac/out", {C::kWav, S::kFloat32}},
      {"out", {C::kWav, S::kFloat32}},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputFormatForName(c.name), c.format) << c.name;
}

TEST(AudioFileTest, PassesOverOtherChunksWithTheirPadByte) {
  // Three bytes are declared and four are present. A reader that advanced by the declared size
  // alone would look for the format chunk one byte too early.
  const std::vector<uint8_t> list = Chunk("LIST", {'a', 'b', 'c', 0}, 3);  // odd size, padded
  AudioFileContents audio;
  std::string error;
  ASSERT_TRUE(ParseWholeAudioFile(
      Riff({list, FormatChunk({}), Chunk("data", Pcm16Samples({16384}), 2)}), &audio, &error))
      << error;
  EXPECT_EQ(audio.mSamples, std::vector<float>{0.5f});
}

TEST(AudioFileTest, FloatSamplesThatAreNotNumbersReadAsSilenceAndAreCounted) {
  std::vector<uint8_t> data;
  for (float v : {0.5f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), -0.25f}) {
    uint32_t bits;
    // Copying the bits keeps the infinity and the NaN as they are; converting the values to
    // integers would not.
    std::memcpy(&bits, &v, 4);
    U32(&data, bits);
  }
  FormatSpec f;
  f.tag = 3;
  f.blockAlign = 4;
  f.bits = 32;
  AudioFileContents audio;
  std::string error;
  ASSERT_TRUE(ParseWholeAudioFile(Riff({FormatChunk(f), Chunk("data", data, 16)}), &audio, &error));
  // The replaced samples keep their places, so the -0.25 after them is still the fourth sample.
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f}));
  EXPECT_EQ(audio.mReplacedSamples, 2);
}

TEST(AudioFileTest, ANonNumberIsFoundWhereverItFallsInABlock) {
  // Blocks are checked several samples at a time: every position in a group, and past the last
  // whole group, read and write it as silence and leave its neighbours alone.
  ScratchFolder folder("audio_file_test");
  const float kinds[] = {
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), std::bit_cast<float>(0xffc12345u)};
  const size_t length = 13;
  for (size_t at = 0; at < length; ++at) {
    SCOPED_TRACE(testing::Message() << "at " << at);
    std::vector<float> samples(length), expected(length);
    for (size_t i = 0; i < length; ++i) samples[i] = expected[i] = 0.0625f * float(i + 1);
    samples[at] = kinds[at % std::size(kinds)];
    expected[at] = 0.0f;
    std::vector<uint8_t> data;
    for (float v : samples) U32(&data, std::bit_cast<uint32_t>(v));
    FormatSpec f;
    f.tag = 3;
    f.blockAlign = 4;
    f.bits = 32;
    AudioFileContents audio;
    std::string error;
    const auto size = static_cast<uint32_t>(data.size());
    ASSERT_TRUE(
        ParseWholeAudioFile(Riff({FormatChunk(f), Chunk("data", data, size)}), &audio, &error));
    EXPECT_EQ(audio.mSamples, expected);
    EXPECT_EQ(audio.mReplacedSamples, 1);
    EXPECT_EQ(RoundTrip(folder, samples, 44100, AudioFormat()).mSamples, expected);
  }
}

TEST(AudioFileTest, ReadsInPiecesOfAnySize) {
  ScratchFolder folder("audio_file_test");
  std::vector<float> signal(40000);
  // The ramp repeats after 1000 samples, and the piece size below is not a multiple of that, so a
  // lost or repeated piece would shift the values and fail the comparison.
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(i % 1000) / 1000.0f;
  std::string error;
  const std::string path = folder.Path("long.wav");
  ASSERT_TRUE(AudioFileWriter::WriteFile(path, signal, 8000, AudioFormat(), &error)) << error;
  AudioFileReader reader;
  ASSERT_TRUE(reader.OpenPath(path, &error)) << error;
  EXPECT_EQ(reader.Frames(), 40000);
  // The size does not divide 40000: five full pieces make 39595 and leave 405, so the end of the
  // file falls inside a piece.
  std::vector<float> read, piece(7919);
  size_t got;
  // Only the first got values of piece are fresh; the rest is left from an earlier read, so the
  // insert stops there.
  while ((got = reader.Read(piece.data(), piece.size())) > 0)
    read.insert(read.end(), piece.begin(), piece.begin() + long(got));
  EXPECT_EQ(read, signal);
  EXPECT_TRUE(reader.Error().empty());
}

TEST(AudioFileTest, BadFilesGiveAClearError) {
  const std::vector<uint8_t> samples = Pcm16Samples({1, 2, 3, 4});
  const auto data = Chunk("data", samples, 8);
  auto withFormat = [&](FormatSpec f) { return Riff({FormatChunk(f), data}); };
  FormatSpec ulaw;
  ulaw.tag = 7;
  ulaw.bits = 8;
  ulaw.blockAlign = 1;
  FormatSpec noChannels;
  noChannels.channels = 0;
  FormatSpec slowRate;
  slowRate.rate = 0;
  FormatSpec tooSlow;
  tooSlow.rate = 4000;
  FormatSpec fastRate;
  fastRate.rate = 1000000;
  std::vector<uint8_t> truncated = Riff({FormatChunk({}), data});
  // Five of the eight declared data bytes are left.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> cutHeader = Riff({FormatChunk({})});
  // The whole file would be 12 + 24 = 36 bytes, so the cut falls inside the format chunk's body.
  cutHeader.resize(30);
  std::vector<uint8_t> shortFormat = FormatChunk({}, 14);
  // The two bytes removed make the body fit the 14 declared. The data chunk then starts where the
  // reader expects it, and only the short format is wrong.
  shortFormat.resize(shortFormat.size() - 2);
  const char* unreadable = "not an audio file the host can read";

  // The expected text need only occur within the error, so the entries hold its telling part.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {"empty", {}, unreadable},
      {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, unreadable},
      {"zeros", std::vector<uint8_t>(4096, 0), unreadable},
      {"no format chunk", Riff({data}), unreadable},
      {"no data chunk", Riff({FormatChunk({})}), "No 'data' chunk"},
      {"data cut short", truncated, "truncated file: the header says 8 bytes"},
      {"format chunk cut short", cutHeader, unreadable},
      {"short format chunk", Riff({shortFormat, data}), "Short 'fmt ' chunk"},
      {"mu-law", withFormat(ulaw), "unsupported sample format"},
      {"no channels", withFormat(noChannels), "no channels"},
      {"rate 0", withFormat(slowRate), "no sample rate"},
      {"rate 4 kHz", withFormat(tooSlow), "unsupported sample rate 4000 Hz (8000 to 384000 Hz)"},
      {"rate 1 MHz", withFormat(fastRate), "unsupported sample rate 1000000 Hz"},
      {"no samples", Riff({FormatChunk({}), Chunk("data", {}, 0)}), "no samples"},
      {"unknown sub-format", Extensible24Stereo({1}, {1}, 1) /* patched below */, unreadable},
  };
  // Spoil one byte of the standard GUID tail.
  std::vector<uint8_t>& guided = cases[std::size(cases) - 1].bytes;
  // The offset passes the 12-byte RIFF header, the 8-byte chunk header and 24 bytes of fields,
  // then goes five bytes into the sub-format, past the two of subTag. The entry must stay last in
  // the table, because it is found by position.
  guided[12 + 8 + 24 + 5] ^= 0xFF;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioFileContents audio;
    std::string error;
    EXPECT_FALSE(ParseWholeAudioFile(c.bytes, &audio, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// In these files the header and the data disagree, yet reading must succeed and give the frames
// that are complete.
TEST(AudioFileTest, ReadsTheWholeFramesOfAStreamedOrLooselyLabelledFile) {
  FormatSpec stereo;
  stereo.channels = 2;
  // Two 16-bit channels make a 4-byte frame, so 6 bytes of data hold one frame and a half. Only
  // the first frame counts, and its left sample 8192 is 0.25.
  stereo.blockAlign = 4;
  FormatSpec badAlign;
  badAlign.blockAlign = 3;  // the sample width decides, as in every other reader
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<float> expected;
  } cases[] = {
      // A writer to a pipe cannot know the length: it writes all ones and the data runs to the end.
      {"length unknown",
       Riff({FormatChunk({}), Chunk("data", Pcm16Samples({16384, -16384}), 0xFFFFFFFFu)}),
       {0.5f, -0.5f}},
      {"partial last frame",
       Riff({FormatChunk(stereo), Chunk("data", Pcm16Samples({8192, 1, 3}), 6)}),
       {0.25f}},
      {"frame size",
       Riff({FormatChunk(badAlign), Chunk("data", Pcm16Samples({8192, 16384}), 4)}),
       {0.25f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioFileContents audio;
    std::string error;
    ASSERT_TRUE(ParseWholeAudioFile(c.bytes, &audio, &error)) << error;
    EXPECT_EQ(audio.mSamples, c.expected);
  }
}

TEST(AudioFileTest, FileErrorsNameThePath) {
  ScratchFolder scratch("audio_file_test");
  const std::string& folder = scratch.Path();
  const std::string path = scratch.Path("tone.wav");
  std::string error;
  // Both values are exact in 24 bits, so the read back can be compared without a tolerance.
  ASSERT_TRUE(AudioFileWriter::WriteFile(path, {0.5f, -0.5f}, 48000,
                                         {AudioContainer::kWav, AudioSampleFormat::kPcm24}, &error))
      << error;
  AudioFileContents audio;
  ASSERT_TRUE(ReadWholeAudioFile(path, &audio, &error)) << error;
  EXPECT_EQ(audio.mSamples, (std::vector<float>{0.5f, -0.5f}));

  EXPECT_FALSE(ReadWholeAudioFile(folder + "/missing.wav", &audio, &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
  EXPECT_FALSE(ReadWholeAudioFile(folder, &audio, &error));  // a folder
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  // The writer must fail and name the path when the folders above the file do not exist.
  EXPECT_FALSE(AudioFileWriter::WriteFile(folder + "/no/such/dir.wav", {0.0f}, 48000, AudioFormat(),
                                          &error));
  EXPECT_NE(error.find("no/such/dir.wav"), std::string::npos) << error;
}

}  // namespace
