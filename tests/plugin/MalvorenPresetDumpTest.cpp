// The developer preset dump: its text, the Shift-click that writes it beside the bundle, and the
// cases where it must not land anywhere else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Malvoren.h"
#include "MalvorenEditorFixture.h"
#include "MalvorenPresetDump.h"

namespace {

// Checks the developer preset dump against text written out by hand, and checks where that text
// may land. ExpectedDump turns name and value pairs into the full text, and DefaultPairs supplies
// the rows of an untouched plug-in, which tests change by index before comparing. Some tests go
// the whole way from a Shift-click in the editor to the file at DumpPath(), while others call the
// text, path and write functions directly to see their result or error.
const std::string kArgIndent(7, '\t');
const std::string kValueIndent(4, '\t');

/** The dump text for the given (enumerator, value text) pairs, written out by hand. */
std::string ExpectedDump(const std::vector<std::pair<const char*, const char*>>& pairs) {
  std::string text = "mmax_presets++;\nMakePresetFromNamedParams(\"xxx\",\n";
  // The 23 is a literal, not pairs.size(), so it fits only a list as long as the one DefaultPairs
  // returns.
  text += kArgIndent + "23,\n";
  for (size_t i = 0; i < pairs.size(); ++i) {
    text += kArgIndent + pairs[i].first + "," + kValueIndent + pairs[i].second;
    text += i + 1 < pairs.size() ? ",\n" : "\n";
  }
  text += kArgIndent + ");\n";
  return text;
}

// Row order is part of the expected text, and tests pick rows by position: 1 is kLowCut, 3
// kInputmode, 9 kVolume and 21 kPauseOnOff. A row added in the middle shifts those indexes and no
// longer fits the count in ExpectedDump.
std::vector<std::pair<const char*, const char*>> DefaultPairs() {
  return {
      {"kFiltermode", "0"},
      {"kLowCut", "300.0"},
      {"kHighCut", "3400.0"},
      {"kInputmode", "0"},
      {"kTargetLevel", "-18.0"},
      {"kSensitivityMode", "400.0"},
      {"kPreDelay", "0.0"},
      {"kRangeMin", "-9.0"},
      {"kRangeMax", "9.0"},
      {"kVolume", "0.0"},
      {"kAB", "0"},
      {"kAutomation", "0"},
      {"kSync", "0"},
      {"kXScale", "1.0"},
      {"kXOffset", "0.0"},
      {"kYScale", "1.0"},
      {"kYOffset", "1.0"},
      {"kInputOnOff", "1"},
      {"kOutputOnOff", "1"},
      {"kGainOnOff", "1"},
      {"kRideOnOff", "1"},
      {"kPauseOnOff", "0"},
      {"kScreenOn", "1"},
  };
}

class MalvorenPresetDumpTest : public MalvorenEditorTest {
 protected:
  /** The Shift-click on the editor's click area. */
  void ShiftClickClickArea() {
    IMouseMod mod;
    mod.left = true;
    mod.shift = true;
    Click(440, 30, mod);
  }
};

TEST_F(MalvorenPresetDumpTest, ShiftClickWritesTheDefaultsBesideTheBundle) {
  ShiftClickClickArea();
  const std::string text = ReadFile(DumpPath());
  EXPECT_EQ(text, ExpectedDump(DefaultPairs()));
  int lines = 0;
  for (char c : text) lines += c == '\n';
  // Two heading lines, the count, 23 rows and the closing line make 27.
  EXPECT_EQ(lines, 27);
}

TEST_F(MalvorenPresetDumpTest, ValuesAreWrittenByTheirKind) {
  mHost->SetExactly(kInputmode, 2.0);
  // One decimal is kept, so 523.27 must appear as 523.3, while the switch and mode rows carry no
  // decimal point.
  mHost->SetExactly(kLowCut, 523.27);
  mHost->SetExactly(kTargetLevel, -18.0);
  mHost->SetExactly(kPauseOnOff, 1.0);
  auto pairs = DefaultPairs();
  pairs[1].second = "523.3";
  pairs[3].second = "2";
  pairs[21].second = "1";
  EXPECT_EQ(PresetDumpText(*Plug()), ExpectedDump(pairs));

  // The parameters without a row do not show.
  mHost->SetExactly(kNoiseLevel, -30.0);
  mHost->SetExactly(kIdleGain, 6.0);
  mHost->SetExactly(kGainHold, 1.0);
  EXPECT_EQ(PresetDumpText(*Plug()), ExpectedDump(pairs));
}

TEST_F(MalvorenPresetDumpTest, ASecondDumpReplacesTheFirst) {
  {
    std::ofstream old(DumpPath(), std::ios::binary);
    // Far longer than a dump, so a write that did not shorten the old file would leave a tail of
    // x. The stream closes with its block, before the click.
    old << std::string(4000, 'x');
  }
  ShiftClickClickArea();
  // Makes the second dump differ from the first, so a stale file cannot pass.
  mHost->SetExactly(kVolume, 3.0);
  ShiftClickClickArea();
  auto pairs = DefaultPairs();
  pairs[9].second = "3.0";
  EXPECT_EQ(ReadFile(DumpPath()), ExpectedDump(pairs));
}

TEST_F(MalvorenPresetDumpTest, OnlyAShiftClickInTheEditorDumps) {
  // Shift remembered from an earlier event, but no button held now: a message from elsewhere.
  Editor()->mLastMods = IMouseMod{.shift = true};
  Editor()->mMouseIsDown = false;
  Plug()->ApplyParamChange(Malvoren::kMsgPresetDump);
  EXPECT_FALSE(FileExists(DumpPath()));
}

TEST_F(MalvorenPresetDumpTest, AnUnknownBundleWritesNothingAndSaysSo) {
  // Without the bundle the folder is unknown; the file must not land in the working directory.
  cocoa::UnregisterBundles();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string stray = std::string(cwd) + "/preset.txt";
  // Compared before and after, so a preset.txt already in the working directory does not fail the
  // test.
  const bool strayBefore = FileExists(stray);
  testing::internal::CaptureStderr();
  ShiftClickClickArea();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(FileExists(DumpPath()));
  EXPECT_EQ(FileExists(stray), strayBefore);
  EXPECT_NE(said.find("preset dump not written"), std::string::npos) << said;
}

TEST_F(MalvorenPresetDumpTest, ALinkPlantedAtTheDumpsNameIsNotFollowed) {
  const std::string outside = ExtraFile("outside.txt");
  {
    std::ofstream victim(outside, std::ios::binary);
    victim << "keep me";
  }
  ASSERT_EQ(symlink(outside.c_str(), DumpPath().c_str()), 0);
  std::string error;
  EXPECT_FALSE(WritePresetDumpFile(mFolder, PresetDumpText(*Plug()), &error));
  EXPECT_NE(error.find("preset.txt"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(outside), "keep me");
}

TEST_F(MalvorenPresetDumpTest, AFolderThatCannotTakeTheFileIsReported) {
  std::string error;
  EXPECT_FALSE(WritePresetDumpFile(mFolder + "/missing", "text", &error));
  EXPECT_NE(error.find(mFolder + "/missing/preset.txt"), std::string::npos) << error;
  // The missing folder must not be created on the way.
  EXPECT_FALSE(FileExists(mFolder + "/missing"));
}

TEST(PresetDumpPathTest, TheNameGoesStraightIntoAnAbsoluteFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/Library/Plug-Ins/", "/Library/Plug-Ins/preset.txt"},
      {"/Library/Plug-Ins", "/Library/Plug-Ins/preset.txt"},
      {"", ""},
      {"Plug-Ins/", ""},
      {"./", ""},
  };
  // A folder with or without its closing slash gives the same path; an empty or relative one gives
  // an empty path.
  for (const auto& [folder, path] : cases) EXPECT_EQ(PresetDumpPath(folder), path) << folder;
}

}  // namespace
