#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostOptions.h"

namespace {

TEST(HostOptionsTest, DefaultsRideTheDemoWithTheBuiltBundle) {
  HostOptions options;
  std::string error;
  // With no arguments at all, the two paths passed here must come through as mBundle and mOutDir,
  // and the empty mInput is what stands for the demo.
  ASSERT_TRUE(HostOptions::Parse({}, "/built/Malvoren.bundle", "/source/out", &options, &error))
      << error;
  EXPECT_TRUE(options.mInput.empty());
  EXPECT_EQ(options.mOutDir, "/source/out");
  EXPECT_EQ(options.mBundle, "/built/Malvoren.bundle");
  EXPECT_EQ(options.mBlockSize, 512);
  EXPECT_FALSE(options.mKeepInputFormat);
  EXPECT_FALSE(options.mQuiet);
  EXPECT_TRUE(options.mSettings.empty());
}

TEST(HostOptionsTest, ReadsEveryOptionInBothSpellings) {
  HostOptions options;
  std::string error;
  // A value may follow its option as the next argument or after an equals sign. In
  // --set=Mode=SideChain2 only the first sign ends the option; the second splits the setting into
  // Mode and SideChain2.
  ASSERT_TRUE(HostOptions::Parse({"in.wav", "-o", "out.wav", "--sidechain=side.wav", "--png",
                                  "editor.png", "--set", "TargetLevel=-20", "--set=Mode=SideChain2",
                                  "--block=64", "--format", "input", "--bundle", "/b", "-q"},
                                 "", "out", &options, &error))
      << error;
  EXPECT_EQ(options.mInput, "in.wav");
  EXPECT_EQ(options.mOutput, "out.wav");
  EXPECT_EQ(options.mSideChain, "side.wav");
  EXPECT_EQ(options.mPng, "editor.png");
  // Fatal on a mismatch, since the lines below index both entries; they also pin the order to that
  // of the command line.
  ASSERT_EQ(options.mSettings.size(), 2u);
  EXPECT_EQ(options.mSettings[0].mName, "TargetLevel");
  EXPECT_EQ(options.mSettings[0].mValue, "-20");
  EXPECT_EQ(options.mSettings[1].mName, "Mode");
  EXPECT_EQ(options.mSettings[1].mValue, "SideChain2");
  EXPECT_EQ(options.mBlockSize, 64);
  EXPECT_TRUE(options.mKeepInputFormat);
  EXPECT_EQ(options.mBundle, "/b");
  EXPECT_TRUE(options.mQuiet);
}

TEST(HostOptionsTest, RejectsWhatDoesNotMakeARide) {
  struct Case {
    std::vector<std::string> args;
    // A part of the message, so the wording around it can change without breaking the case.
    const char* expected;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"in.wav"}, "needs --output"},
      {{"in.wav", "-o"}, "needs a value"},
      {{"in.wav", "-o", "x.wav", "second.wav"}, "more than one input file"},
      {{"in.wav", "-o", "x.wav", "--out-dir", "d"}, "--out-dir is for the demo"},
      {{"-o", "x.wav"}, "need an input file"},
      {{"--sidechain", "s.wav"}, "need an input file"},
      {{"--png", "e.png"}, "need an input file"},
      {{"--block", "0"}, "bad block size"},
      {{"--block", "65537"}, "bad block size"},
      {{"--block", "12k"}, "bad block size"},
      {{"--format", "pcm8"}, "bad format"},
      {{"--set", "TargetLevel"}, "Name=Value"},
      {{"--out-dir="}, "needs a folder"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    HostOptions options;
    std::string error;
    EXPECT_FALSE(HostOptions::Parse(c.args, "", "out", &options, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(HostOptionsTest, HelpNeedsNothingElseAndNamesTheSettings) {
  HostOptions options;
  std::string error;
  ASSERT_TRUE(HostOptions::Parse({"in.wav", "--help"}, "", "out", &options, &error)) << error;
  EXPECT_TRUE(options.mHelp);
  const std::string usage = HostOptions::Usage("malvoren-host");
  for (const char* word :
       {"--output", "--sidechain", "--png", "--format", "--set", "--block", "--out-dir", "--bundle",
        "TargetLevel", "SideChain2", "PreDelay", "--quiet", "demo-ridden.wav", "demo-editor.png",
        "Exit status",
        // what each status means, and the sentences a new user needs
        "  0  every requested output was written", "  1  ", "  2  ", "  3  ", "reads 3 dB above",
        "room noise comes up", "ridden on its", "BS.1770", "LRA", "dBTP", "AIFF", "FLAC", "RF64",
        // the output's container by its name, what comes through, and the warnings' edges
        ".flac: 24-bit PCM", "broadcast chunk", "0.49 times", "--sidechain with Mode=Internal"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
