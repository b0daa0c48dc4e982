// The host program's outputs as a whole, run as a child process: every one is made before the
// ride and all are put in place together, a signal takes the temporary files with it, and the
// summary describes the samples the file holds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "AudioFile.h"
#include "HostRunner.h"
#include "ProgrammeLoudness.h"
#include "TruePeak.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kRate = 48000;

std::vector<float> Tone(double seconds, double amplitude) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 997.0 * double(i) / kRate));
  return out;
}

// Every entry of a folder, a sub-folder's files under its name, with their bytes.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? SlurpFile(entry.path().string()) : "(folder)";
  return files;
}

// Whether the child has ended, without reaping it (RunHost does).
bool Ended(pid_t child) {
  siginfo_t info{};
  return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// Waits up to seconds for the child to end; kills it when it does not, so a host that waits
// for an input it should not have opened fails the test instead of hanging it.
void EndsWithin(pid_t child, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!Ended(child)) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "the host did not end within " << seconds << " s";
      ::kill(child, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class HostOutputsTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return files.Path(name); }

  void Write(const std::string& name, const std::vector<float>& samples,
             AudioFormat format = AudioFormat()) const {
    std::string error;
    ASSERT_TRUE(AudioFileWriter::WriteFile(Path(name), samples, kRate, format, &error)) << error;
  }

  HostResult Host(HostLaunch launch) const { return RunHost(launch, logs.Path()); }

  ScratchFolder files{"host_outputs"};
  ScratchFolder logs{"host_outputs_logs"};
};

TEST_F(HostOutputsTest, AnOutputThatCannotBeMadeFailsBeforeAnythingIsReadOrWritten) {
  // The input is a pipe no one writes: a host that opened it would wait there for ever.
  ASSERT_EQ(::mkfifo(Path("input.wav").c_str(), 0600), 0);
  Write("old.wav", Tone(0.2, 0.3));
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_directory(Path("demo"));
  std::filesystem::create_directory(Path("demo/demo-editor.png"));
  const std::string input = Path("input.wav");
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{input, "-o", Path("folder")}, "cannot write '%folder': it is a folder"},
      {{input, "-o", Path("none/x.wav")}, "cannot write '%none/x.wav': there is no folder"},
      {{input, "-o", Path("old.wav"), "--png", Path("none/x.png")},
       "no editor snapshot: cannot write '%none/x.png': there is no folder '%none'"},
      {{input, "-o", Path("old.wav"), "--png", Path("folder")},
       "no editor snapshot: cannot write '%folder': it is a folder"},
      // The demo's picture too: the demo then writes neither its programme nor its ride.
      {{"--out-dir", Path("demo")}, "no editor snapshot: cannot write '%demo/demo-editor.png'"},
  };
  const auto before = Contents(files.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string expected = c.expected;
    for (size_t at; (at = expected.find('%')) != std::string::npos;)
      expected.replace(at, 1, files.Path() + "/");
    HostLaunch launch{c.args};
    launch.mWhileRunning = [](pid_t child) { EndsWithin(child, 20); };
    const HostResult run = Host(launch);
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_NE(run.mErr.find(expected), std::string::npos) << run.mErr;
    EXPECT_EQ(run.mOut, "");
    EXPECT_TRUE(Contents(files.Path()) == before) << "a file changed, appeared or went";
  }
}

TEST_F(HostOutputsTest, ARideIsPutInPlaceOnlyWhenThePictureIsCompleteToo) {
  Write("short.wav", Tone(0.1, 0.1));  // 19 kB of output, then a bigger picture
  Write("old.wav", Tone(0.2, 0.3));
  const auto before = Contents(files.Path());
  HostLaunch launch{{Path("short.wav"), "-o", Path("old.wav"), "--png", Path("new.png")}};
  launch.mFileSizeLimit = 60 * 1024;  // beyond it a write fails as on a full disk
  const HostResult run = Host(launch);
  EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
  EXPECT_NE(run.mErr.find("no editor snapshot: cannot write '" + Path("new.png")),
            std::string::npos)
      << run.mErr;
  EXPECT_TRUE(Contents(files.Path()) == before) << "the ride was put in place, or a file was left";
}

TEST_F(HostOutputsTest, AnEndingSignalMidRideRemovesTheTemporaryFileAndLeavesTheOutputAsItWas) {
  // A minute in blocks of one frame: long enough to be signalled well before its end.
  Write("long.wav", Tone(60.0, 0.1), {AudioContainer::kWav, AudioSampleFormat::kPcm16});
  Write("old.wav", Tone(0.2, 0.3));
  const auto before = Contents(files.Path());
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    HostLaunch launch{{Path("long.wav"), "-o", Path("old.wav"), "--block", "1"}};
    bool signalled = false;
    launch.mWhileRunning = [&](pid_t child) {
      // Once the output has grown past the writer's first batch, the ride is under way.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!signalled && !Ended(child) && std::chrono::steady_clock::now() < until) {
        for (const auto& entry : std::filesystem::directory_iterator(files.Path())) {
          const std::string name = entry.path().filename().string();
          std::error_code ignored;
          if (name.starts_with(".old.wav.partial-") && entry.file_size(ignored) > 300000) {
            signalled = ::kill(child, number) == 0;
            break;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EndsWithin(child, 20);
    };
    const HostResult run = Host(launch);
    EXPECT_TRUE(signalled) << "the ride ended before it was signalled";
    EXPECT_EQ(run.mStatus, 128 + number) << run.mOut << run.mErr;
    // Ended by the signal itself, not by an exit: a shell running it in a loop stops too.
    EXPECT_EQ(run.mSignal, number);
    EXPECT_TRUE(Contents(files.Path()) == before) << "the output changed or a file was left";
  }
}

// The peak line the summary prints for these samples, as the host words it.
std::string PeakLine(const std::vector<float>& samples) {
  TruePeak peak;
  peak.Add(samples.data(), samples.size());
  char text[64];
  std::snprintf(text, sizeof text, "output peak      %.1f dBTP", peak.Dbtp());
  return text;
}

std::string LoudnessLine(const std::vector<float>& samples) {
  ProgrammeLoudness loudness(kRate);
  loudness.Add(samples.data(), samples.size());
  char text[96];
  std::snprintf(text, sizeof text, "output loudness  %.1f LUFS, LRA %.1f LU", loudness.Integrated(),
                loudness.Range());
  return text;
}

TEST_F(HostOutputsTest, TheSummaryDescribesTheSamplesWrittenAndStaysFinite) {
  // A tone ridden 24 dB up into 16 bits is clipped at full scale; samples near a float's largest
  // have a true peak a float cannot hold.
  Write("tone16.wav", Tone(3.0, 0.5), {AudioContainer::kWav, AudioSampleFormat::kPcm16});
  std::vector<float> huge(2 * kRate);
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = (i / 10) % 2 ? 3.4e38f : -3.4e38f;
  Write("huge.wav", huge);
  struct Case {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{Path("tone16.wav"), "--format", "input", "--set", "Volume=24"}, "out16.wav"},
      {{Path("tone16.wav"), "--format", "input", "--set", "Volume=-12"}, "quiet16.wav"},
      {{Path("huge.wav")}, "huge-out.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path(c.output)});
    const HostResult run = Host(HostLaunch{args});
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    AudioFileContents written;
    std::string error;
    ASSERT_TRUE(ReadWholeAudioFile(Path(c.output), &written, &error)) << error;
    EXPECT_NE(run.mOut.find(PeakLine(written.mSamples)), std::string::npos) << run.mOut;
    EXPECT_NE(run.mOut.find(LoudnessLine(written.mSamples)), std::string::npos) << run.mOut;
    EXPECT_EQ(run.mOut.find("inf"), std::string::npos) << run.mOut;
  }
}

}  // namespace
