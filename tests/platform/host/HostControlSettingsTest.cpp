/*
 * Checks the two steps from a setting's text to a control value. HostControlSettings::Parse splits
 * the text into a name and a value without knowing any controls; Resolve then looks the name up
 * among the controls of a CProcess and turns the value into that control's own number. The fixture
 * registers a few controls directly, and their order fixes the indexes the tests expect.
 */
#include <gtest/gtest.h>

#include <string>

#include "CPluginControl.h"
#include "CProcess.h"
#include "HostControlSettings.h"
#include "RtasTypes.h"

namespace {

// The split is at the first equals sign, so "Equation=a=b" keeps "a=b" as its value. Spaces around
// either part are dropped. An empty value is allowed at this stage, an empty name is not.
TEST(HostControlSettingsTest, ParsesNameEqualsValue) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* value;
  } cases[] = {
      {"TargetLevel=-20", true, "TargetLevel", "-20"},
      {" Mode = SideChain2 ", true, "Mode", "SideChain2"},
      {"Volume=", true, "Volume", ""},
      {"Equation=a=b", true, "Equation", "a=b"},
      {"TargetLevel", false, "", ""},
      {"=5", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamSetting setting;
    std::string error;
    ASSERT_EQ(HostControlSettings::Parse(c.text, &setting, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(setting.mName, c.name);
      EXPECT_EQ(setting.mValue, c.value);
    } else {
      // A refusal has to come with a message.
      EXPECT_FALSE(error.empty());
    }
  }
}

// The host controls of a process as a plug-in registers them, without a plug-in behind them.
class HostControlSettingsResolveTest : public ::testing::Test {
 protected:
  // Indexes count from 1 in the order of these calls: the bypass is 1, TargetLevel 2, Mode 3, Sync
  // 4 and Automation 5. A control added before the end shifts the numbers in the tests below.
  void SetUp() override {
    process.AppendControl(
        new CPluginControl_OnOff(FourCC("bypa"), "Master Bypass\nMByp", false, true));
    process.AppendControl(new CPluginControl_Linear(FourCC("tlev"), "TargetLevel", -90.0, 0.0, 1.0,
                                                    -18.0, true, kPrefixNone, kPrefixExa));
    process.AppendControl(new CPluginControl_List(
        FourCC("mode"), "Mode", {"Internal", "SideChain1", "SideChain2"}, 0, true));
    process.AppendControl(new CPluginControl_Discrete(FourCC("sync"), "Sync", 0, 1, 0, true));
    process.AppendControl(new CPluginControl_Discrete(FourCC("auto"), "Automation", 0, 2, 0, true));
  }

  CProcess process;
};

TEST_F(HostControlSettingsResolveTest, ResolvesNamesAndValuesThroughTheControls) {
  // The casts are unchecked, so each index has to match the type registered at that place in
  // SetUp.
  const auto* target = static_cast<const CPluginControl_Linear*>(process.ControlAtIndex(2));
  const auto* mode = static_cast<const CPluginControl_Discrete*>(process.ControlAtIndex(3));
  const auto* sync = static_cast<const CPluginControl_Discrete*>(process.ControlAtIndex(4));
  const auto* automation = static_cast<const CPluginControl_Discrete*>(process.ControlAtIndex(5));
  struct Case {
    const char* name;
    const char* value;
    int index;
    // The expected number comes from the control's own conversion, so the table does not depend on
    // how a control scales its range.
    int32_t controlValue;
    const char* text;
  } cases[] = {
      {"TargetLevel", "-20.5", 2, target->ToControlValue(-20.5), "TargetLevel=-20.5"},
      {"targetlevel", "0", 2, target->ToControlValue(0.0), "TargetLevel=0"},
      {"TargetLevel", "-90", 2, target->ToControlValue(-90.0), "TargetLevel=-90"},
      {"Mode", "SideChain2", 3, mode->ToControlValue(2), "Mode=SideChain2"},
      {"MODE", "sidechain1", 3, mode->ToControlValue(1), "Mode=SideChain1"},
      {"Mode", "0", 3, mode->ToControlValue(0), "Mode=Internal"},
      // Echoed as the host shows them, whichever way they were given.
      {"Sync", "on", 4, sync->ToControlValue(1), "Sync=on"},
      {"Sync", "0", 4, sync->ToControlValue(0), "Sync=off"},
      {"Automation", "2", 5, automation->ToControlValue(2), "Automation=read"},
      {"Automation", "WRITE", 5, automation->ToControlValue(1), "Automation=write"},
      {"automation", "off", 5, automation->ToControlValue(0), "Automation=off"},
      {"Master Bypass", "on", 1, sync->ToControlValue(1), "Master Bypass=on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    ResolvedSetting resolved;
    std::string error;
    ASSERT_TRUE(HostControlSettings::Resolve(process, {c.name, c.value}, &resolved, &error))
        << error;
    EXPECT_EQ(resolved.mControlIndex, c.index);
    EXPECT_EQ(resolved.mControlValue, c.controlValue);
    EXPECT_EQ(resolved.mText, c.text);
  }
}

TEST_F(HostControlSettingsResolveTest, UnknownNamesAndBadValuesSayWhatWouldDo) {
  // The whole value must parse and lie in range: "-20dB" and "1x" fail for what follows the
  // number, "-91" and "0.5" for lying just outside. Words belong to their control, so "on" does
  // for Sync but not for Automation.
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Loudness", "-20",
       "unknown parameter 'Loudness'; the plug-in has Master Bypass, "
       "TargetLevel, Mode, Sync, Automation"},
      {"MByp", "on", "unknown parameter"},  // only the long name is offered
      {"TargetLevel", "-91", "a number from -90 to 0"},
      {"TargetLevel", "0.5", "a number from -90 to 0"},
      {"TargetLevel", "loud", "a number from -90 to 0"},
      {"TargetLevel", "nan", "a number from -90 to 0"},
      {"TargetLevel", "-20dB", "a number from -90 to 0"},
      {"TargetLevel", "", "a number from -90 to 0"},
      {"Mode", "SideChain3", "one of Internal, SideChain1, SideChain2"},
      {"Mode", "3", "one of Internal"},
      {"Sync", "2", "a whole number from 0 to 1 (or off, on)"},
      {"Sync", "yes", "a whole number from 0 to 1"},
      {"Automation", "on", "a whole number from 0 to 2 (or off, write, read)"},
      {"Automation", "1.5", "a whole number from 0 to 2"},
      {"Master Bypass", "1x", "one of off, on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    ResolvedSetting resolved;
    std::string error;
    EXPECT_FALSE(HostControlSettings::Resolve(process, {c.name, c.value}, &resolved, &error));
    // Only part of the message is compared, so some rows give just its beginning.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
