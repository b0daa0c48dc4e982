// The host program end to end: it loads the built bundle, rides generated programmes and writes
// what it says it writes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "DemoProgramme.h"
#include "PngReadBack.h"
#include "ProgrammeLoudness.h"
#include "support/ScratchFolder.h"

namespace {

// What one run of the host left behind. A status of -1 means that no exit code was obtained, and
// it equals none of the codes the tests expect.
struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a text that
// is not found.
std::string Slurp(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class HostEndToEndTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch.Path(name); }

  // The arguments go to the shell as they are, so callers put paths in single quotes. Both outputs
  // land in fixed files that the next run overwrites, which is why they are read before returning.
  HostRun Host(const std::string& arguments) const {
    const std::string command = std::string("'") + MALVOREN_HOST_BINARY + "' " + arguments + " >'" +
                                Path("stdout.txt") + "' 2>'" + Path("stderr.txt") + "'";
    HostRun run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // it can be compared with 1 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(Path("stdout.txt"));
    run.err = Slurp(Path("stderr.txt"));
    return run;
  }

  void WriteWav(const std::string& name, const std::vector<float>& samples, int rate,
                AudioFormat format = AudioFormat()) const {
    std::string error;
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(AudioFileWriter::WriteFile(Path(name), samples, rate, format, &error)) << error;
  }

  AudioFileContents ReadWav(const std::string& name) const {
    AudioFileContents audio;
    std::string error;
    EXPECT_TRUE(ReadWholeAudioFile(Path(name), &audio, &error)) << error;
    return audio;
  }

  // gtest builds a new fixture for each test, so files are shared between the runs within a test
  // but not through this object between tests.
  ScratchFolder scratch{"host_end_to_end"};
};

// The amplitude is the peak. The mean-square level of a sine lies 3.01 dB below it, so 0.02 gives
// about -34 - 3 = -37 dBFS.
std::vector<float> Tone(double seconds, double amplitude, int rate) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 997.0 * double(i) / rate));
  return out;
}

// Mean distance in dB of the 400 ms mean-square levels above -60 dBFS from target.
double MeanDistanceFrom(const std::vector<float>& samples, int rate, double target) {
  // At 44100 Hz a window is 17640 samples. Windows do not overlap, and a remainder shorter than
  // one is left out.
  const size_t window = static_cast<size_t>(rate) * 4 / 10;
  double distance = 0.0;
  int count = 0;
  for (size_t start = 0; start + window <= samples.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
    // The small term keeps the logarithm finite for digital silence, which comes out near -300 dB
    // and is then skipped.
    const double db = 10 * std::log10(sum / double(window) + 1e-30);
    if (db < -60.0) continue;
    distance += std::fabs(db - target);
    ++count;
  }
  // With no window loud enough there is nothing to average and the result is 0.
  return count ? distance / count : 0.0;
}

// The level of the last frames only, when the ride has had time to settle. The vector must hold at
// least that many samples, or the unsigned subtraction wraps.
double TailLevelDb(const std::vector<float>& samples, size_t frames) {
  double sum = 0.0;
  for (size_t i = samples.size() - frames; i < samples.size(); ++i)
    sum += double(samples[i]) * samples[i];
  return 10 * std::log10(sum / double(frames));
}

TEST_F(HostEndToEndTest, RidesAFileTowardTheTargetInTheInputsFormat) {
  const int rate = 44100;
  const std::vector<float> speech = DemoProgramme::Speech(rate, 8.0);
  // Written as 16-bit PCM rather than the default float, so that the check of the output format
  // shows --format input at work.
  WriteWav("speech.wav", speech, rate,
           AudioFormat{AudioContainer::kWav, AudioSampleFormat::kPcm16});
  const HostRun run =
      Host("'" + Path("speech.wav") + "' -o '" + Path("ridden.wav") + "' --png '" +
           Path("editor.png") + "' --format input --set TargetLevel=-20 --block 256");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Only the labels of the report are looked for, apart from the setting and the latency, whose
  // values are known beforehand.
  for (const char* line : {"set TargetLevel=-20", "input loudness", "output loudness",
                           "gain applied", "latency          0 samples", "wrote"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

  // The input is read back from disk, so both sides of the comparison have been through 16 bits.
  const AudioFileContents input = ReadWav("speech.wav");
  const AudioFileContents ridden = ReadWav("ridden.wav");
  EXPECT_EQ(ridden.mFormat, (AudioFormat{AudioContainer::kWav, AudioSampleFormat::kPcm16}));
  EXPECT_EQ(ridden.mSampleRate, rate);
  ASSERT_EQ(ridden.mSamples.size(), input.mSamples.size());
  const double before = MeanDistanceFrom(input.mSamples, rate, -20.0);
  const double after = MeanDistanceFrom(ridden.mSamples, rate, -20.0);
  // The ride has to bring the windows at least 2 dB closer to the target on average; merely not
  // getting worse is not enough.
  EXPECT_LT(after, before - 2.0) << "before " << before << " dB, after " << after << " dB";
  EXPECT_LT(ProgrammeLoudness::Range(ridden.mSamples, rate),
            ProgrammeLoudness::Range(input.mSamples, rate));

  const Picture editor = ReadPng(Path("editor.png"));
  EXPECT_EQ(editor.width, 1008);
  EXPECT_EQ(editor.height, 584);
  EXPECT_GT(editor.Colours(), 8);

  // Controls at their places in the layout, against the artwork they draw: the backdrop where no
  // control lies, and switches showing their off frame (the upper 28 x 20) or their on frame.
  const Picture backplane = ReadPng(std::string(MALVOREN_RESOURCE_DIR) + "/backplane.png");
  const Picture button = ReadPng(std::string(MALVOREN_RESOURCE_DIR) + "/ob_button.png");
  // Pairs a point of the snapshot with the point of the artwork that should show there.
  struct Probe {
    const char* what;
    int x, y;
    const Picture* artwork;
    int artX, artY;
  };
  // The sums are a control's corner plus the middle of its 28 x 20 frame. The on frame lies 20
  // rows further down in the artwork, so its middle is at row 10 + 20 = 30.
  const Probe probes[] = {
      {"backdrop", 5, 570, &backplane, 5, 570},
      {"AB switch, off", 692 + 14, 33 + 10, &button, 14, 10},
      {"gain hold switch, off", 636 + 14, 33 + 10, &button, 14, 10},
      {"input curve switch, on", 928 + 14, 216 + 10, &button, 14, 30},
      {"screen switch, on", 928 + 14, 432 + 10, &button, 14, 30},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(editor.At(p.x, p.y), p.artwork->At(p.artX, p.artY)) << p.what;

  // The scope's plot, seen through its plane and front plate: the target line (-20 dB) and the
  // range-minimum line (-9 dB) run across it as a white row over a green or a red one, 11 dB
  // apart on a plot of 326 pixels for 120 dB; the curves may cross them here and there.
  constexpr int kPlotLeft = 162, kPlotRight = 878, kPlotTop = 222, kPlotBottom = 548;
  // The part of a row's 716 plot columns that have exactly this colour.
  auto share = [&](int y, uint32_t colour) {
    int count = 0;
    for (int x = kPlotLeft; x < kPlotRight; ++x) count += editor.At(x, y) == colour;
    return static_cast<double>(count) / (kPlotRight - kPlotLeft);
  };
  // A row counts when more than three quarters of it, over 537 columns, has the colour and the row
  // above is white to the same extent. The search starts one row below the top because it looks at
  // the row above.
  auto referenceRows = [&](uint32_t colour) {
    std::vector<int> rows;
    for (int y = kPlotTop + 1; y < kPlotBottom; ++y)
      if (share(y, colour) > 0.75 && share(y - 1, 0xFFFFFF) > 0.75) rows.push_back(y);
    return rows;
  };
  const std::vector<int> target = referenceRows(0x00FF00);
  const std::vector<int> rangeMin = referenceRows(0xFF0000);
  ASSERT_EQ(target.size(), 1u);
  ASSERT_EQ(rangeMin.size(), 1u);
  // Rows count downwards, so the lower level has the larger number. 11 * 326 / 120 is about 29.9,
  // and the tolerance leaves room for rounding to whole pixels.
  EXPECT_NEAR(target[0] - rangeMin[0], 11 * 326.0 / 120, 1.0);
}

TEST_F(HostEndToEndTest, CompensatesTheLatencyItReports) {
  // The longest look-ahead at the highest rate spans dozens of the host's read blocks, and the
  // host measures the gain on its own threads against input it has long passed on.
  const struct {
    // At 48000 Hz, 50 ms are 2400 samples, eight blocks of 300. At 384000 Hz, 3000 ms are 1152000
    // samples, just over 281 blocks of 4096.
    int rate;
    int preDelayMs;
    int block;
    const char* latency;
  } cases[] = {{48000, 50, 300, "(50.0 ms), compensated"},
               {384000, 3000, 4096, "1152000 samples (3000.0 ms), compensated"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latency);
    // Four seconds are longer than the longest look-ahead, so sound comes out before the input
    // ends as well as after it.
    const std::vector<float> speech = DemoProgramme::Speech(c.rate, 4.0);
    WriteWav("speech.wav", speech, c.rate);
    // AB: the programme passes at unity gain, only delayed by the look-ahead.
    const HostRun run = Host("'" + Path("speech.wav") + "' -o '" + Path("ridden.wav") +
                             "' --set AB=on --set PreDelay=" + std::to_string(c.preDelayMs) +
                             " --block " + std::to_string(c.block));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(c.latency), std::string::npos) << run.out;
    // Input and output compared sample for sample: exactly no gain.
    EXPECT_NE(run.out.find("gain applied     +0.0 to +0.0 dB"), std::string::npos) << run.out;
    // Equality covers length and content: a delay left at the start or a tail lost at the end
    // would fail. It can be exact because the files hold float samples.
    EXPECT_EQ(ReadWav("ridden.wav").mSamples, speech);
  }
}

TEST_F(HostEndToEndTest, RidesWithTheTransportPlaying) {
  const int rate = 48000;
  WriteWav("tone.wav", Tone(3.0, 0.02, rate), rate);  // -37 dBFS: far below the target
  // Synchronised to the transport, the plug-in would pass a stopped transport's input through.
  const HostRun run =
      Host("'" + Path("tone.wav") + "' -o '" + Path("ridden.wav") + "' --set Sync=on");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The last half second must be more than 6 dB louder than the same stretch of the input, which a
  // tone passed through unchanged would not be.
  EXPECT_GT(TailLevelDb(ReadWav("ridden.wav").mSamples, rate / 2),
            TailLevelDb(Tone(3.0, 0.02, rate), rate / 2) + 6.0);
}

TEST_F(HostEndToEndTest, RidesTowardTheSideChainLevel) {
  const int rate = 48000;
  // At 0.4 the tone peaks four times higher than the side chain's 0.1, about 12 dB.
  WriteWav("tone.wav", Tone(6.0, 0.4, rate), rate,
           AudioFormat{AudioContainer::kWav, AudioSampleFormat::kPcm24});
  WriteWav("side.wav", Tone(7.0, 0.1, rate), rate);  // 12 dB lower, and longer: cut to length
  const HostRun run =
      Host("'" + Path("tone.wav") + "' --sidechain '" + Path("side.wav") + "' -o '" +
           Path("ridden.wav") + "' --set Mode=SideChain2 --set RangeMin=-18");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("with side chain"), std::string::npos) << run.out;
  const AudioFileContents ridden = ReadWav("ridden.wav");
  // The last second should sit at the side chain's level: a peak of 0.1 is -20 dB, less 3.01 for a
  // sine, about -23 dB.
  EXPECT_NEAR(TailLevelDb(ridden.mSamples, rate), 20 * std::log10(0.1) - 3.01, 1.0);
}

TEST_F(HostEndToEndTest, BadSettingsFilesAndBundlesFailClearly) {
  WriteWav("tone.wav", Tone(1.0, 0.1, 48000), 48000);
  // Differs from tone.wav only in its rate, which is what the side chain case is refused for.
  WriteWav("side.wav", Tone(1.0, 0.1, 44100), 44100);
  std::ofstream(Path("text.wav")) << "not audio";
  // The fake bundle has a readable Info.plist and an executable of the right name, so the host
  // gets as far as loading it and fails there, unlike with the folder that does not exist.
  std::filesystem::create_directories(Path("Fake.bundle/Contents/MacOS"));
  std::ofstream(Path("Fake.bundle/Contents/Info.plist"))
      << "<key>CFBundleIdentifier</key><string>com.x</string>"
         "<key>CFBundleExecutable</key><string>Fake</string>";
  std::ofstream(Path("Fake.bundle/Contents/MacOS/Fake")) << "not a library";
  // Ends in a space so that the option under test can be appended directly.
  const std::string ride = "'" + Path("tone.wav") + "' -o '" + Path("out.wav") + "' ";
  struct Case {
    std::string arguments;
    // Wrong options and settings end with 2, files and bundles that cannot be used with 1.
    int status;
    const char* expected;
  } cases[] = {
      {ride + "--set Loudness=3", 2, "unknown parameter 'Loudness'"},
      {ride + "--set TargetLevel=12", 2, "a number from -90 to 0"},
      {ride + "--set Mode=Sideways", 2, "one of Internal, SideChain1, SideChain2"},
      {ride + "--blocks 3", 2, "unknown option --blocks"},
      {"'" + Path("text.wav") + "' -o '" + Path("out.wav") + "'", 1,
       "not an audio file the host can read"},
      {"'" + Path("none.wav") + "' -o '" + Path("out.wav") + "'", 1, "cannot open"},
      {ride + "--sidechain '" + Path("side.wav") + "'", 1, "the side chain runs at 44100 Hz"},
      {ride + "--bundle '" + Path("nowhere") + "'", 1, "not a bundle"},
      {ride + "--bundle '" + Path("Fake.bundle") + "'", 1, "cannot open the bundle's executable"},
      {"'" + Path("tone.wav") + "' -o '" + Path("no/folder/out.wav") + "'", 1, "cannot write"},
      {ride + "--png '" + Path("no/folder/editor.png") + "'", 1, "no editor snapshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const HostRun run = Host(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
  }
}

TEST_F(HostEndToEndTest, TheDemoWritesItsProgrammeAndTheRide) {
  const HostRun run = Host("--out-dir '" + Path("demo") + "'");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* name : {"demo-input.wav", "demo-sidechain.wav", "demo-ridden.wav"}) {
    SCOPED_TRACE(name);
    const AudioFileContents audio = ReadWav(std::string("demo/") + name);
    EXPECT_EQ(audio.mSampleRate, 48000);
    EXPECT_EQ(audio.mSamples.size(), 20u * 48000);
  }
  EXPECT_NE(run.out.find("wrote " + Path("demo") + "/demo-editor.png"), std::string::npos)
      << run.out;
  EXPECT_EQ(ReadPng(Path("demo/demo-editor.png")).width, 1008);
  // Its side chain is the demo's own, not one the user gave: nothing to warn about.
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
  const HostRun help = Host("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: malvoren-host"), std::string::npos);
}

}  // namespace
