// The host program as a file tool: it never loses a file, rides any length in the same memory,
// reads and writes the containers it names, shows progress only on a terminal and says when a
// setting does nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "AudioFile.h"
#include "DemoProgramme.h"
#include "HostRunner.h"
#include "ReplacingFile.h"
#include "TruePeak.h"
#include "support/ScratchFolder.h"

namespace {

using C = AudioContainer;
using S = AudioSampleFormat;

std::vector<float> Tone(double seconds, double amplitude, int rate, double frequency = 997.0) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
  return out;
}

// Every entry of a folder with its bytes (a pipe's are not read: that would wait for a writer).
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? SlurpFile(entry.path().string()) : "(not a file)";
  return files;
}

class HostFilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return files.Path(name); }

  void Write(const std::string& name, const std::vector<float>& samples, int rate,
             AudioFormat format = AudioFormat()) const {
    std::string error;
    ASSERT_TRUE(AudioFileWriter::WriteFile(Path(name), samples, rate, format, &error)) << error;
  }

  AudioFileContents Read(const std::string& name) const {
    AudioFileContents contents;
    std::string error;
    EXPECT_TRUE(ReadWholeAudioFile(Path(name), &contents, &error)) << error;
    return contents;
  }

  HostResult Host(const std::vector<std::string>& args) const {
    return RunHost({args}, logs.Path());
  }

  ScratchFolder files{"host_files"};
  ScratchFolder logs{"host_files_logs"};
};

TEST_F(HostFilesTest, AnOutputThatIsAnInputOrTheOtherOutputIsRefusedWithNothingTouched) {
  Write("input.wav", Tone(1.0, 0.1, 48000), 48000);
  Write("side.wav", Tone(1.0, 0.05, 48000), 48000);
  Write("old.wav", Tone(0.5, 0.2, 48000), 48000);
  std::filesystem::create_hard_link(Path("input.wav"), Path("hard.wav"));
  std::filesystem::create_symlink(Path("input.wav"), Path("soft.wav"));
  const auto before = Contents(files.Path());
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{Path("input.wav"), "-o", Path("input.wav")}, "the output"},
      {{Path("input.wav"), "-o", Path("hard.wav")}, "the output"},
      {{Path("input.wav"), "-o", Path("soft.wav")}, "the output"},
      {{Path("input.wav"), "-o", files.Path() + "/./input.wav"}, "the output"},
      {{Path("input.wav"), "--sidechain", Path("side.wav"), "-o", Path("side.wav")},
       "is the same file as the side chain"},
      {{Path("input.wav"), "-o", Path("new.wav"), "--png", Path("input.wav")}, "the snapshot"},
      {{Path("input.wav"), "-o", Path("new.wav"), "--png", Path("new.wav")},
       "is the same file as the output"},
      {{Path("input.wav"), "-o", Path("old.wav"), "--png", Path("old.wav")},
       "is the same file as the output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args.back());
    const HostResult run = Host(c.args);
    EXPECT_EQ(run.mStatus, 2) << run.mOut << run.mErr;
    EXPECT_NE(run.mErr.find(c.expected), std::string::npos) << run.mErr;
    EXPECT_NE(run.mErr.find("nothing was read or written"), std::string::npos) << run.mErr;
    EXPECT_TRUE(Contents(files.Path()) == before) << "a file changed, appeared or went";
  }
}

TEST_F(HostFilesTest, AnOutputThatIsAPipeStaysAPipe) {
  // Renamed over, a pipe or a device would become a file of the ride: /dev/null would (and the
  // host may run as root). A pipe in the test's own folder shows it without putting the machine's
  // /dev/null at risk. An audio file's header is completed last, so a pipe cannot take the ride;
  // the host says so rather than wait for a reader.
  Write("input.wav", Tone(1.0, 0.1, 48000), 48000);
  ASSERT_EQ(::mkfifo(Path("pipe.wav").c_str(), 0600), 0);
  const HostResult run = Host({Path("input.wav"), "-o", Path("pipe.wav")});
  EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
  EXPECT_NE(run.mErr.find("cannot write '" + Path("pipe.wav") + "': it is a pipe"),
            std::string::npos)
      << run.mErr;
  struct stat status {};
  ASSERT_EQ(::stat(Path("pipe.wav").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(Contents(files.Path()).size(), 2u);  // the input and the pipe, nothing left beside
}

TEST_F(HostFilesTest, AFailedWriteLeavesTheExistingOutputByteForByteAndNoTemporaryFile) {
  // Writes beyond the size limit fail as they would on a full disk.
  Write("long.wav", Tone(2.0, 0.1, 48000), 48000);   // 384 kB of output
  Write("short.wav", Tone(0.1, 0.1, 48000), 48000);  // 19 kB of output, then a bigger picture
  Write("old.wav", Tone(0.2, 0.3, 48000), 48000);
  std::string error;
  ASSERT_TRUE(ReplaceFileWith(Path("old.png"), "an earlier picture", 18, &error)) << error;
  struct Case {
    std::vector<std::string> args;
    const char* failed;
  } cases[] = {
      {{Path("long.wav"), "-o", Path("old.wav")}, "old.wav"},
      {{Path("short.wav"), "-o", Path("new.wav"), "--png", Path("old.png")}, "old.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    const auto before = Contents(files.Path());
    HostLaunch launch{c.args};
    launch.mFileSizeLimit = 60 * 1024;
    const HostResult run = RunHost(launch, logs.Path());
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_NE(run.mErr.find(std::string("cannot write '") + Path(c.failed)), std::string::npos)
        << run.mErr;
    // The ride is not put in place either when the picture fails.
    EXPECT_TRUE(Contents(files.Path()) == before) << "a file changed, or a temporary file was left";
  }
}

TEST_F(HostFilesTest, ALongRideStaysInTheSameSmallMemory) {
  // Ten minutes at 48 kHz: 110 MiB of samples, which a whole-file reader would hold twice over.
  // Under a sanitizer the ride is slow and its memory not the host's own: a minute then shows
  // only that the streaming works.
#if defined(MALVOREN_ADDRESS_SANITIZER) || defined(MALVOREN_THREAD_SANITIZER)
  const int seconds = 60;
#else
  const int seconds = 600;
#endif
  const int rate = 48000;
  {
    ReplacingFile file(Path("long.wav"));
    AudioFileWriter writer;
    std::string error;
    ASSERT_TRUE(file.Open(&error) &&
                writer.Open(file.Descriptor(), Path("long.wav"), rate, AudioFormat(), &error))
        << error;
    const std::vector<float> speech = DemoProgramme::Speech(rate, 10.0);
    for (int i = 0; i < seconds / 10; ++i)
      ASSERT_TRUE(writer.Write(speech.data(), speech.size(), &error)) << error;
    ASSERT_TRUE(writer.Close(&error) && file.Commit(&error)) << error;
  }
  const HostResult run = Host({Path("long.wav"), "-o", Path("ridden.wav"), "--set", "PreDelay=20"});
  ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
  AudioFileReader ridden;
  std::string error;
  ASSERT_TRUE(ridden.OpenPath(Path("ridden.wav"), &error)) << error;
  EXPECT_EQ(ridden.Frames(), int64_t{seconds} * rate);
#if !defined(MALVOREN_ADDRESS_SANITIZER) && !defined(MALVOREN_THREAD_SANITIZER)
  EXPECT_LT(run.mPeakKilobytes, 64 * 1024) << "peak resident memory in KiB";
#endif
}

TEST_F(HostFilesTest, EndlessAndStreamedInputsEndInAClearErrorOrABoundedRide) {
  const std::vector<float> speech = DemoProgramme::Speech(44100, 2.0);
  Write("speech.wav", speech, 44100, {C::kWav, S::kPcm16});
  const std::string bytes = SlurpFile(Path("speech.wav"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("zeros").c_str(), 0600), 0);
  struct Case {
    std::string input;
    std::string feed;  // what is written into the pipe, or nothing for a plain path
    int status;
    const char* expected;
  } cases[] = {
      {"/dev/zero", "", 1, "not an audio file the host can read"},
      {Path("zeros"), std::string(1 << 20, '\0'), 1, "not an audio file the host can read"},
      {Path("pipe"), bytes, 0, "rode 2.00 s at 44100 Hz"},
      // Streamed, a cut file is found where it ends.
      {Path("pipe"), bytes.substr(0, bytes.size() / 2), 1,
       "of the 2.00 s (88200 frames) it declares: the file ends there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::thread feeder;
    if (!c.feed.empty()) {
      feeder = std::thread([&c] {
        ::signal(SIGPIPE, SIG_IGN);  // the host may stop reading early
        const int pipe = ::open(c.input.c_str(), O_WRONLY);
        size_t at = 0;
        while (at < c.feed.size()) {
          const ssize_t wrote = ::write(pipe, c.feed.data() + at, c.feed.size() - at);
          if (wrote <= 0) break;
          at += size_t(wrote);
        }
        ::close(pipe);
      });
    }
    const HostResult run = Host({c.input, "-o", Path("out.wav"), "--set", "AB=on"});
    if (feeder.joinable()) feeder.join();
    EXPECT_EQ(run.mStatus, c.status) << run.mOut << run.mErr;
    EXPECT_NE((run.mOut + run.mErr).find(c.expected), std::string::npos) << run.mOut << run.mErr;
  }
  EXPECT_EQ(Read("out.wav").mSamples, Read("speech.wav").mSamples);
}

TEST_F(HostFilesTest, EveryContainerAndSampleFormatRidesAndComesBackInItsOwnFormat) {
  const int rate = 44100;
  std::vector<float> speech = DemoProgramme::Speech(rate, 1.5);
  struct Case {
    AudioFormat format;
  } cases[] = {
      {{C::kAiff, S::kPcm16}}, {{C::kAiff, S::kPcm24}},   {{C::kFlac, S::kPcm16}},
      {{C::kFlac, S::kPcm24}}, {{C::kRf64, S::kFloat32}}, {{C::kW64, S::kFloat64}},
      {{C::kWav, S::kPcm8}},   {{C::kWav, S::kPcm32}},    {{C::kFlac, S::kPcm8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.Name());
    Write("input", speech, rate, c.format);
    const AudioFileContents input = Read("input");
    // AB: the programme passes at unity gain, so the file must come back sample for sample.
    const HostResult run =
        Host({Path("input"), "-o", Path("ridden"), "--format", "input", "--set", "AB=on"});
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_NE(run.mOut.find("wrote " + Path("ridden") + " (" + c.format.Name() + ")"),
              std::string::npos)
        << run.mOut;
    const AudioFileContents ridden = Read("ridden");
    EXPECT_EQ(ridden.mFormat, c.format);
    EXPECT_EQ(ridden.mSampleRate, rate);
    EXPECT_EQ(ridden.mSamples, input.mSamples);
    // Without --format the ride is a 32-bit float WAV file.
    ASSERT_EQ(Host({Path("input"), "-o", Path("float")}).mStatus, 0);
    EXPECT_EQ(Read("float").mFormat, AudioFormat());
  }
}

TEST_F(HostFilesTest, ACutOrDamagedInputOfAnyContainerFailsSayingHowFarItGot) {
  // Four seconds of speech-like programme: whatever the container, a ride that cannot read every
  // frame the file declares is a failed read, and the output already there stays as it was.
  const int rate = 48000;
  const std::vector<float> speech = DemoProgramme::Speech(rate, 4.0);
  Write("old.wav", Tone(0.2, 0.3, rate), rate);
  const char* declared = "4.00 s (192000 frames)";
  enum class Spoil { kCut, kDamage };
  struct Case {
    AudioFormat format;
    Spoil spoil;
    const char* expected;
  } cases[] = {
      {{C::kWav, S::kPcm16}, Spoil::kCut, "truncated file: the header says"},
      {{C::kAiff, S::kPcm16}, Spoil::kCut, "truncated file: the header says"},
      {{C::kW64, S::kFloat32}, Spoil::kCut, "truncated file: the header says"},
      {{C::kRf64, S::kPcm24}, Spoil::kCut, "truncated file: the header says"},
      {{C::kFlac, S::kPcm16}, Spoil::kCut, "cannot read past"},
      {{C::kFlac, S::kPcm16}, Spoil::kDamage, "cannot read past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.Name() + (c.spoil == Spoil::kCut ? ", cut" : ", damaged"));
    Write("whole", speech, rate, c.format);
    std::string bytes = SlurpFile(Path("whole"));
    if (c.spoil == Spoil::kCut)
      bytes.resize(bytes.size() * 6 / 10);
    else
      bytes.replace(bytes.size() / 2, 16, 16, '\xFF');
    std::string error;
    ASSERT_TRUE(ReplaceFileWith(Path("spoilt"), bytes.data(), bytes.size(), &error)) << error;
    const auto before = Contents(files.Path());
    const HostResult run = Host({Path("spoilt"), "-o", Path("old.wav"), "--set", "AB=on"});
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_NE(run.mErr.find(c.expected), std::string::npos) << run.mErr;
    // How far it got, against what the header declares.
    EXPECT_NE(run.mErr.find(declared), std::string::npos) << run.mErr;
    EXPECT_TRUE(run.mErr.find(" s (") != run.mErr.rfind(" s (")) << run.mErr;
    EXPECT_EQ(run.mOut.find("wrote"), std::string::npos) << run.mOut;
    EXPECT_TRUE(Contents(files.Path()) == before) << "a file changed, or a temporary file was left";
  }
}

TEST_F(HostFilesTest, TheOutputsContainerFollowsItsNameUnlessTheInputsFormatIsKept) {
  const int rate = 44100;
  Write("input.wav", DemoProgramme::Speech(rate, 1.0), rate, {C::kWav, S::kPcm16});
  struct Case {
    const char* name;
    bool keep;
    AudioFormat written;
  } cases[] = {
      {"out.flac", false, {C::kFlac, S::kPcm24}},   {"out.AIFF", false, {C::kAiff, S::kFloat32}},
      {"out.aif", false, {C::kAiff, S::kFloat32}},  {"out.w64", false, {C::kW64, S::kFloat32}},
      {"out.rf64", false, {C::kRf64, S::kFloat32}}, {"out.wav", false, {C::kWav, S::kFloat32}},
      {"out.snd", false, {C::kWav, S::kFloat32}},   {"kept.flac", true, {C::kWav, S::kPcm16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {Path("input.wav"), "-o", Path(c.name)};
    if (c.keep) args.insert(args.end(), {"--format", "input"});
    const HostResult run = Host(args);
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_EQ(Read(c.name).mFormat, c.written);
    EXPECT_NE(run.mOut.find("wrote " + Path(c.name) + " (" + c.written.Name() + ")"),
              std::string::npos)
        << run.mOut;
  }
}

TEST_F(HostFilesTest, TheInputsBroadcastChunkAndTextsComeThroughToTheOutput) {
  const int rate = 48000;
  const std::vector<float> tone = Tone(0.5, 0.1, rate);
  AudioMetadata metadata;
  {
    SF_BROADCAST_INFO broadcast{};
    std::snprintf(broadcast.description, sizeof broadcast.description, "%s", "Scene 4, take 2");
    std::snprintf(broadcast.originator, sizeof broadcast.originator, "%s", "Field recorder");
    broadcast.time_reference_low = 1728000000u;  // past 2^31: the whole 32 bits count
    broadcast.time_reference_high = 3;
    broadcast.version = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&broadcast);
    metadata.mBroadcast.assign(bytes, bytes + sizeof broadcast);
    metadata.mTexts = {{SF_STR_TITLE, "Interview"}, {SF_STR_COMMENT, "room 3"}};
    ReplacingFile file(Path("bwf.wav"));
    AudioFileWriter writer;
    std::vector<std::string> kept, dropped;
    std::string error;
    ASSERT_TRUE(file.Open(&error) &&
                writer.Open(file.Descriptor(), Path("bwf.wav"), rate, {C::kWav, S::kPcm24}, &error))
        << error;
    writer.Carry(metadata, &kept, &dropped);
    ASSERT_TRUE(writer.Write(tone.data(), tone.size(), &error) && writer.Close(&error) &&
                file.Commit(&error))
        << error;
    ASSERT_EQ(dropped, std::vector<std::string>());
  }
  struct Case {
    std::vector<std::string> options;
    const char* output;
    bool broadcast;  // the output's container holds a broadcast chunk
    const char* said;
  } cases[] = {
      {{"--format", "input"}, "kept.wav", true, "kept the input's broadcast chunk, title, comment"},
      {{}, "float.wav", true, "kept the input's broadcast chunk, title, comment"},
      {{}, "out.flac", false, "dropped the input's broadcast chunk: FLAC holds none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args = {Path("bwf.wav"), "-o", Path(c.output)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const HostResult run = Host(args);
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_NE(run.mOut.find(c.said), std::string::npos) << run.mOut;
    AudioFileReader ridden;
    std::string error;
    ASSERT_TRUE(ridden.OpenPath(Path(c.output), &error)) << error;
    EXPECT_EQ(ridden.Metadata().mTexts, metadata.mTexts);
    ASSERT_EQ(ridden.Metadata().mBroadcast.empty(), !c.broadcast);
    if (!c.broadcast) continue;
    SF_BROADCAST_INFO broadcast{};
    std::memcpy(&broadcast, ridden.Metadata().mBroadcast.data(), sizeof broadcast);
    EXPECT_STREQ(broadcast.description, "Scene 4, take 2");
    EXPECT_STREQ(broadcast.originator, "Field recorder");
    EXPECT_EQ(broadcast.time_reference_low, 1728000000u);
    EXPECT_EQ(broadcast.time_reference_high, 3u);
  }
}

TEST_F(HostFilesTest, TheProgressLineIsShownOnATerminalOnly) {
  Write("speech.wav", DemoProgramme::Speech(16000, 12.0), 16000);
  const std::vector<std::string> ride = {Path("speech.wav"), "-o", Path("out.wav")};
  struct Case {
    bool terminal;
    bool quiet;
    bool shown;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "file") + (c.quiet ? ", quiet" : ""));
    HostLaunch launch{ride};
    if (c.quiet) launch.mArgs.push_back("--quiet");
    launch.mTerminal = c.terminal;
    const HostResult run = RunHost(launch, logs.Path());
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_EQ(run.mErr.find("x realtime") != std::string::npos, c.shown) << run.mErr;
    EXPECT_EQ(run.mErr.find('%') != std::string::npos, c.shown) << run.mErr;
    EXPECT_EQ(run.mOut.find("realtime"), std::string::npos) << run.mOut;
  }
}

TEST_F(HostFilesTest, SettingsThatDoNothingAreWarnedAbout) {
  Write("narrow.wav", Tone(1.0, 0.1, 8000, 440.0), 8000);
  Write("tone.wav", Tone(1.0, 0.1, 48000), 48000);
  Write("side.wav", Tone(1.0, 0.1, 48000), 48000);
  Write("short.wav", Tone(0.25, 0.1, 48000), 48000);
  Write("long.wav", Tone(1.5, 0.1, 48000), 48000);
  const std::vector<std::string> ride = {Path("tone.wav"), "-o", Path("out.wav")};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* warning;  // null: no warning at all
    const char* said;     // in the summary
  } cases[] = {
      {"side-chain mode, no side chain", with(ride, {"--set", "Mode=SideChain2"}),
       "Mode=SideChain2 does nothing without --sidechain", "set Mode=SideChain2"},
      {"side-chain mode with a side chain",
       with(ride, {"--set", "Mode=SideChain1", "--sidechain", Path("side.wav")}), nullptr,
       "with side chain"},
      {"band corner above Nyquist",
       {Path("narrow.wav"), "-o", Path("out.wav"), "--set", "FilterMode=1", "--set",
        "HighCut=5000"},
       "HighCut=5000 Hz is at or above 0.49 times the sample rate: the band filter is designed "
       "at 3920 Hz",
       "set FilterMode=on"},
      // Back from its host control just below 4000, still past the design limit.
      {"band corner at Nyquist",
       {Path("narrow.wav"), "-o", Path("out.wav"), "--set", "FilterMode=on", "--set",
        "HighCut=4000"},
       "HighCut=4000 Hz is at or above 0.49 times the sample rate: the band filter is designed "
       "at 3920 Hz",
       "set HighCut=4000"},
      {"low corner past the design limit",
       {Path("narrow.wav"), "-o", Path("out.wav"), "--set", "FilterMode=on", "--set",
        "HighCut=3990", "--set", "LowCut=3930"},
       "LowCut=3930 Hz is at or above 0.49 times the sample rate: the band filter is designed "
       "at 3920 Hz",
       "set LowCut=3930"},
      {"band upside down", with(ride, {"--set", "LowCut=5000"}),
       "LowCut=5000 is above HighCut=3400: the plug-in put them in order and filters between "
       "LowCut=3400 and HighCut=3400 Hz",
       "set LowCut=5000"},
      {"band crossed as it was set", with(ride, {"--set", "LowCut=5000", "--set", "HighCut=8000"}),
       "LowCut=5000 was set above HighCut as it stood then: the plug-in put them in order and "
       "filters between LowCut=3400 and HighCut=8000 Hz",
       "set HighCut=8000"},
      {"range crossed as it was set",
       with(ride, {"--set", "RangeMax=-3", "--set", "RangeMin=0", "--set", "RangeMax=6"}),
       "RangeMin=0 was set above RangeMax as it stood then: the plug-in put them in order and "
       "rides between RangeMin=-3 and RangeMax=6 dB",
       "set RangeMax=6"},
      {"side chain, internal mode", with(ride, {"--sidechain", Path("side.wav")}),
       "--sidechain does nothing with Mode=Internal: the plug-in rides on the input alone",
       "rode 1.00 s"},
      {"side chain shorter",
       with(ride, {"--set", "Mode=SideChain2", "--sidechain", Path("short.wav")}),
       "the side chain, 0.25 s (12000 frames), is shorter than the input, 1.00 s (48000 frames): "
       "it is padded with 0.75 s (36000 frames) of silence",
       "with side chain"},
      {"side chain longer",
       with(ride, {"--set", "Mode=SideChain1", "--sidechain", Path("long.wav")}),
       "the side chain, 1.50 s (72000 frames), is longer than the input, 1.00 s (48000 frames): "
       "its last 0.50 s (24000 frames) are not heard",
       "with side chain"},
      {"range upside down", with(ride, {"--set", "RangeMin=6", "--set", "RangeMax=-6"}),
       "RangeMin=6 is above RangeMax=-6: the plug-in put them in order and rides between "
       "RangeMin=6 and RangeMax=6 dB",
       "set RangeMax=-6"},
      {"nothing idle", with(ride, {"--set", "RangeMax=12", "--set", "FilterMode=on"}), nullptr,
       "set RangeMax=12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostResult run = Host(c.args);
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    if (c.warning)
      EXPECT_NE(run.mErr.find(std::string("warning: ") + c.warning), std::string::npos) << run.mErr;
    else
      EXPECT_EQ(run.mErr.find("warning"), std::string::npos) << run.mErr;
    EXPECT_NE(run.mOut.find(c.said), std::string::npos) << run.mOut;
  }
  // A side chain given but not listened to is not "with side chain".
  const HostResult internal = Host(with(ride, {"--sidechain", Path("side.wav")}));
  EXPECT_EQ(internal.mOut.find("with side chain"), std::string::npos) << internal.mOut;
}

TEST_F(HostFilesTest, TheDemoRidesWithSideChainOnlyInASideChainMode) {
  const HostResult plain = Host({"--out-dir", Path("demo")});
  ASSERT_EQ(plain.mStatus, 0) << plain.mOut << plain.mErr;
  EXPECT_EQ(plain.mOut.find("with side chain"), std::string::npos) << plain.mOut;
  const HostResult keyed = Host({"--out-dir", Path("demo"), "--set", "Mode=SideChain1"});
  ASSERT_EQ(keyed.mStatus, 0) << keyed.mOut << keyed.mErr;
  EXPECT_NE(keyed.mOut.find("with side chain"), std::string::npos) << keyed.mOut;
}

TEST_F(HostFilesTest, TheSummaryGivesTheLengthRiddenAndTheGainRangeInOrder) {
  // A second and a half, a quiet half and a loud one: the ride lifts the first and lowers the
  // second, within RangeMin..RangeMax.
  const int rate = 44100;
  std::vector<float> programme = Tone(0.75, 0.01, rate);
  const std::vector<float> loud = Tone(0.75, 0.5, rate);
  programme.insert(programme.end(), loud.begin(), loud.end());
  Write("steps.wav", programme, rate);
  const HostResult run = Host({Path("steps.wav"), "-o", Path("out.wav"), "--set", "Sensitivity=10",
                               "--set", "RangeMin=-6", "--set", "RangeMax=6"});
  ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
  EXPECT_NE(run.mOut.find("rode 1.50 s at 44100 Hz"), std::string::npos) << run.mOut;
  const size_t said = run.mOut.find("gain applied");
  ASSERT_NE(said, std::string::npos) << run.mOut;
  double lowest = 0.0, highest = 0.0;
  ASSERT_EQ(std::sscanf(run.mOut.c_str() + said, "gain applied %lf to %lf dB", &lowest, &highest),
            2)
      << run.mOut;
  EXPECT_LT(lowest, -3.0) << run.mOut;
  EXPECT_GT(highest, 3.0) << run.mOut;
  EXPECT_GE(lowest, -6.05) << run.mOut;
  EXPECT_LE(highest, 6.05) << run.mOut;
}

TEST_F(HostFilesTest, TheSummaryGivesTheTruePeakAndCountsTheSamplesLimitedToFullScale) {
  const int rate = 48000;
  Write("loud.wav", Tone(2.0, 0.9, rate), rate, {C::kWav, S::kPcm16});
  // +12 dB on a tone near full scale: most of its samples are past full scale.
  const HostResult run = Host({Path("loud.wav"), "-o", Path("pcm.wav"), "--format", "input",
                               "--set", "AB=on", "--set", "Volume=12"});
  ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
  const AudioFileContents pcm = Read("pcm.wav");
  size_t atFullScale = 0;
  for (float sample : pcm.mSamples) atFullScale += sample >= 32767.0f / 32768.0f || sample <= -1.0f;
  ASSERT_GT(atFullScale, pcm.mSamples.size() / 4);
  // Every limited sample is at full scale; a few more may have landed there by rounding.
  const size_t said = run.mOut.find("clipped          ");
  ASSERT_NE(said, std::string::npos) << run.mOut;
  long long limited = -1;
  ASSERT_EQ(
      std::sscanf(run.mOut.c_str() + said, "clipped %lld samples limited to full scale", &limited),
      1);
  EXPECT_LE(limited, static_cast<long long>(atFullScale));
  EXPECT_GT(limited, static_cast<long long>(atFullScale) * 99 / 100);
  EXPECT_NE(run.mOut.find("LRA"), std::string::npos) << run.mOut;

  const HostResult floating =
      Host({Path("loud.wav"), "-o", Path("float.wav"), "--set", "AB=on", "--set", "Volume=12"});
  ASSERT_EQ(floating.mStatus, 0) << floating.mOut << floating.mErr;
  EXPECT_EQ(floating.mOut.find("clipped"), std::string::npos) << floating.mOut;
  TruePeak peak;
  const AudioFileContents written = Read("float.wav");
  peak.Add(written.mSamples.data(), written.mSamples.size());
  char expected[64];
  std::snprintf(expected, sizeof expected, "output peak      %.1f dBTP", peak.Dbtp());
  EXPECT_NE(floating.mOut.find(expected), std::string::npos) << floating.mOut;
  EXPECT_GT(peak.Dbtp(), 10.0);
}

}  // namespace
