/*
 * Checks how a plug-in's parameters are declared and how its two factory presets are filled, using
 * a fake host in place of a real one. A hand-written table of expected values, kept in index
 * order, is compared with what ConfigureMalvorenParams leaves in each parameter object. Each test
 * builds its own ParamsPlug, so changes to parameters or preset slots don't carry over between
 * tests. Configuration has to run before the preset functions, because the presets are serialized
 * from parameter values. Preset and state chunks are then decoded back into doubles, one per
 * parameter in index order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FakeHostPlug.h"
#include "MalvorenParams.h"

namespace {

// A plug-in base declared like the plug-in: 38 parameters, "2-1", two presets.
class ParamsPlug : public FakeHostPlug {
 public:
  ParamsPlug() : FakeHostPlug(kNumParams, "2-1", 2) {}
};

// Reinterprets a chunk's raw bytes as native doubles. Integer division drops trailing bytes that
// don't fill a whole double, so callers that care about length check it separately. The empty
// check keeps memcpy from being called with a possibly null pointer.
std::vector<double> Doubles(const StateChunk& chunk) {
  std::vector<double> values(static_cast<size_t>(chunk.Size()) / sizeof(double));
  if (!values.empty()) std::memcpy(values.data(), chunk.Data(), values.size() * sizeof(double));
  return values;
}

// One expected parameter declaration. The texts vector stays empty unless the parameter has named
// choices, and a text's position in it is the value it stands for. A shape of 1 is linear, while 2
// squares the normalized position before scaling it to the range.
struct Row {
  int index;
  const char* name;
  int kind;
  double min, max, step, defaultValue;
  const char* label;
  double shape;
  int decimals;
  std::vector<std::string> texts;
};

// Written out from the plug-in's published parameter list, independently of the table in plugin/.
const Row kRows[] = {
    {kCurrentGain, "CurrentGain", kParamKindDouble, -24, 24, 0.1, 0, "dB", 1, 1, {}},
    {kFiltermode, "FilterMode", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kLowCut, "LowCut", kParamKindDouble, 10, 22000, 1, 300, "Hz", 2, 0, {}},
    {kHighCut, "HighCut", kParamKindDouble, 10, 22000, 1, 3400, "Hz", 2, 0, {}},
    {kInputmode,
     "Mode",
     kParamKindEnum,
     0,
     2,
     1,
     0,
     "",
     1,
     0,
     {"Internal", "SideChain1", "SideChain2"}},
    {kTargetLevel, "TargetLevel", kParamKindDouble, -90, 0, 1, -18, "dB", 1, 0, {}},
    {kSensitivityMode, "Sensitivity", kParamKindDouble, 10, 3000, 1, 400, "ms", 2, 0, {}},
    {kPreDelay, "PreDelay", kParamKindDouble, 0, 3000, 1, 0, "ms", 2, 0, {}},
    {kNoiseLevel, "NoiseLevel", kParamKindDouble, -90, 0, 1, -48, "dB", 1, 0, {}},
    {kRangeMin, "RangeMin", kParamKindDouble, -24, 24, 1, -9, "dB", 1, 0, {}},
    {kRangeMax, "RangeMax", kParamKindDouble, -24, 24, 1, 9, "dB", 1, 0, {}},
    {kIdleGain, "IdleGain", kParamKindDouble, -24, 24, 1, 0, "dB", 1, 0, {}},
    {kVolume, "Volume", kParamKindDouble, -24, 24, 1, 0, "dB", 1, 0, {}},
    {kAB, "AB", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kAutomation, "Automation", kParamKindInt, 0, 2, 1, 0, "", 1, 0, {}},
    {kSync, "Sync", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kXScale, "ScopeXScale", kParamKindDouble, 0, 1, 0.1, 1, "%", 1, 1, {}},
    {kXOffset, "ScopeXOffset", kParamKindDouble, 0, 1, 0.1, 0, "%", 1, 1, {}},
    {kYScale, "ScopeYScale", kParamKindDouble, 0, 1, 0.1, 1, "%", 1, 1, {}},
    {kYOffset, "ScopeYOffset", kParamKindDouble, 0, 1, 0.1, 1, "%", 1, 1, {}},
    {kInputOnOff, "ScopeInputOnOff", kParamKindInt, 0, 1, 1, 1, "", 1, 0, {}},
    {kOutputOnOff, "ScopeOutputOnOff", kParamKindInt, 0, 1, 1, 1, "", 1, 0, {}},
    {kGainOnOff, "ScopeGainOnOff", kParamKindInt, 0, 1, 1, 1, "", 1, 0, {}},
    {kRideOnOff, "ScopeRideOnOff", kParamKindInt, 0, 1, 1, 1, "", 1, 0, {}},
    {kPauseOnOff, "ScopePauseOnOff", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kScopeReset, "ScopeReset", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},  // declared with maximum
                                                                           // 0
    {kScreenOn, "ScopeScreenOn", kParamKindInt, 0, 1, 1, 1, "", 1, 0, {}},
    {kGainHold, "GainHold", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kNoiseDetection, "EnableNoiseDetection", kParamKindInt, 0, 1, 1, 0, "", 1, 0, {}},
    {kNoiseDetectionTiming,
     "NoiseDetectionTiming",
     kParamKindDouble,
     1,
     3000,
     1,
     100,
     "ms",
     2,
     0,
     {}},
};

TEST(MalvorenParams, IndicesAreFixed) {
  EXPECT_EQ(kCurrentGain, 0);
  EXPECT_EQ(kVolume, 12);
  EXPECT_EQ(kSync, 15);
  EXPECT_EQ(kScopeReset, 25);
  EXPECT_EQ(kNoiseDetectionTiming, 29);
  EXPECT_EQ(kNumParams, 38);
  // Other tests rely on this ordering: the expected defaults are pushed row by row and then
  // compared by parameter index, so a row out of place would shift them.
  for (int i = 0; i < kNumConfiguredParams; ++i) EXPECT_EQ(kRows[i].index, i);
}

// The double comparisons are exact, so a step such as 0.1 has to be written as the same literal in
// both tables. The default is checked twice, as the stored initial value and as the current value,
// because configuring must set both.
TEST(MalvorenParams, ConfiguresEveryParameterAsTheTableSays) {
  ParamsPlug plug;
  ConfigureMalvorenParams(&plug);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const IParam* param = plug.GetParam(row.index);
    EXPECT_STREQ(param->mParamName, row.name);
    EXPECT_EQ(param->mKind, row.kind);
    EXPECT_EQ(param->mLowest, row.min);
    EXPECT_EQ(param->mHighest, row.max);
    EXPECT_EQ(param->mStepSize, row.step);
    EXPECT_EQ(param->mInitialValue, row.defaultValue);
    EXPECT_EQ(param->mCurrent, row.defaultValue);
    EXPECT_STREQ(param->mUnitLabel, row.label);
    EXPECT_STREQ(param->mGroup, "");
    EXPECT_EQ(param->mShapeExponent, row.shape);
    EXPECT_EQ(param->mDecimals, row.decimals);
    // Must be an assertion that stops the test, because the loop below indexes row.texts by the
    // parameter's own count and would read past its end if the parameter had more texts.
    ASSERT_EQ(param->DisplayTextCount(), static_cast<int>(row.texts.size()));
    for (int i = 0; i < param->DisplayTextCount(); ++i) {
      // Starts at -1, which no text maps to, so a call that leaves the value unwritten fails the
      // comparison.
      int value = -1;
      EXPECT_EQ(param->DisplayTextAt(i, &value), row.texts[static_cast<size_t>(i)]);
      EXPECT_EQ(value, i);
    }
  }
  // Indices 30 to 37 exist in the plug-in but have no declaration, so they must keep an empty name
  // and no kind.
  for (int i = kNumConfiguredParams; i < kNumParams; ++i) {
    EXPECT_EQ(plug.GetParam(i)->mKind, kParamKindNone) << i;
    EXPECT_STREQ(plug.GetParam(i)->mParamName, "") << i;
  }
}

TEST(MalvorenParams, ConfiguresInTheOrderTheEditorControlsAreBuilt) {
  const int expected[] = {kCurrentGain,
                          kAB,
                          kSync,
                          kAutomation,
                          kFiltermode,
                          kLowCut,
                          kHighCut,
                          kInputmode,
                          kTargetLevel,
                          kSensitivityMode,
                          kPreDelay,
                          kNoiseLevel,
                          kRangeMin,
                          kRangeMax,
                          kIdleGain,
                          kVolume,
                          kGainHold,
                          kNoiseDetection,
                          kNoiseDetectionTiming,
                          kXScale,
                          kXOffset,
                          kYScale,
                          kYOffset,
                          kInputOnOff,
                          kOutputOnOff,
                          kGainOnOff,
                          kRideOnOff,
                          kPauseOnOff,
                          kScopeReset,
                          kScreenOn};
  // Table position and parameter index are different things here: entry 1 is kAB, whose index is
  // not 1. Code must therefore not subscript this table with a parameter index.
  for (int i = 0; i < kNumConfiguredParams; ++i)
    EXPECT_EQ(kMalvorenParamTable[i].mIndex, expected[i]) << i;
}

TEST(MalvorenParams, ShapedAndDiscreteValuesFromNormalized) {
  ParamsPlug plug;
  ConfigureMalvorenParams(&plug);
  // With shape 2 the midpoint becomes 0.5 squared, or 0.25 of the range: 10 + 0.25 * 21990 =
  // 5507.5. The next three follow the same rule, for example 1 + 0.25 * 2999 = 750.75.
  EXPECT_DOUBLE_EQ(plug.GetParam(kLowCut)->NormalizedToValue(0.5), 5507.5);
  EXPECT_DOUBLE_EQ(plug.GetParam(kPreDelay)->NormalizedToValue(0.5), 750.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kSensitivityMode)->NormalizedToValue(0.5), 757.5);
  EXPECT_DOUBLE_EQ(plug.GetParam(kNoiseDetectionTiming)->NormalizedToValue(0.5), 750.75);
  // The inverse takes the square root: (5507.5 - 10) / 21990 = 0.25, which gives 0.5.
  EXPECT_DOUBLE_EQ(plug.GetParam(kLowCut)->ValueToNormalized(5507.5), 0.5);

  const IParam* reset = plug.GetParam(kScopeReset);
  EXPECT_EQ(reset->NormalizedToValue(0.0), 0.0);
  EXPECT_EQ(reset->NormalizedToValue(1.0), 1.0);
  const IParam* automation = plug.GetParam(kAutomation);
  // Three discrete values spread evenly over 0 to 1, so the midpoint lands on 0.5 * 2 = 1.
  EXPECT_EQ(automation->NormalizedToValue(0.5), 1.0);
  EXPECT_EQ(automation->NormalizedToValue(1.0), 2.0);
}

TEST(MalvorenParams, OneParameterAtATimeWithTheCallersDefault) {
  ParamsPlug plug;
  // The caller's -20 replaces the table's default of -18 in both the initial and the current
  // value.
  EXPECT_TRUE(ConfigureMalvorenParam(plug.GetParam(kTargetLevel), kTargetLevel, -20.0));
  EXPECT_EQ(plug.GetParam(kTargetLevel)->mInitialValue, -20.0);
  EXPECT_EQ(plug.GetParam(kTargetLevel)->mCurrent, -20.0);
  EXPECT_TRUE(ConfigureMalvorenParam(plug.GetParam(kInputmode), kInputmode, 2.0));
  EXPECT_EQ(plug.GetParam(kInputmode)->mInitialValue, 2.0);
  EXPECT_EQ(plug.GetParam(kInputmode)->DisplayTextCount(), 3);
  // Nothing else was touched.
  EXPECT_EQ(plug.GetParam(kLowCut)->mKind, kParamKindNone);

  // Index 30 is a real parameter slot without a specification, so configuring reports false, as it
  // does for a null parameter with a valid index.
  EXPECT_FALSE(ConfigureMalvorenParam(plug.GetParam(30), 30));
  EXPECT_FALSE(ConfigureMalvorenParam(nullptr, kLowCut));
  EXPECT_EQ(FindMalvorenParamSpec(30), nullptr);
  EXPECT_EQ(FindMalvorenParamSpec(-1), nullptr);
}

// Slots fill in call order, so Default lands in slot 0 and Reset in slot 1. They match only
// because no parameter has moved since configuration; the next test shows where Reset differs.
TEST(MalvorenParams, BothFactoryPresetsHoldTheDefaultsAfterConstruction) {
  ParamsPlug plug;
  ConfigureMalvorenParams(&plug);
  MakeMalvorenDefaultPreset(&plug);
  MakeMalvorenResetPreset(&plug);

  std::vector<double> defaults;
  for (const Row& row : kRows) defaults.push_back(row.defaultValue);
  defaults.resize(kNumParams, 0.0);  // the eight unconfigured parameters

  ASSERT_EQ(plug.mPresetSlots.GetSize(), 2);
  const PresetSlot* first = plug.mPresetSlots.Get(0);
  const PresetSlot* second = plug.mPresetSlots.Get(1);
  EXPECT_STREQ(first->mName, "Default");
  EXPECT_STREQ(second->mName, "Reset");
  EXPECT_TRUE(first->mInitialized && second->mInitialized);
  // 38 parameters at 8 bytes each give 304. Asserting both sizes first keeps the memcmp below
  // within the two buffers.
  ASSERT_EQ(first->mValues.Size(), 304);
  ASSERT_EQ(second->mValues.Size(), 304);
  EXPECT_EQ(std::memcmp(first->mValues.Data(), second->mValues.Data(), 304), 0);
  EXPECT_EQ(Doubles(first->mValues), defaults);

  // The state right after construction carries the same 304 bytes.
  StateChunk state;
  ASSERT_TRUE(plug.WriteState(&state));
  ASSERT_EQ(state.Size(), 304);
  EXPECT_EQ(std::memcmp(state.Data(), first->mValues.Data(), 304), 0);
}

TEST(MalvorenParams, ResetNamesItsTwentyThreeParametersWithTheirDefaults) {
  ParamsPlug plug;
  ConfigureMalvorenParams(&plug);
  // Move every configured parameter off its default; Reset brings back only those it names.
  for (int i = 0; i < kNumConfiguredParams; ++i) {
    IParam* param = plug.GetParam(i);
    // Goes to the maximum, or to the minimum when already there, so the new value always differs
    // from the default. CurrentGain moves from 0 to 24, while ScopeXScale moves from 1 to 0.
    param->mCurrent = param->mCurrent == param->mHighest ? param->mLowest : param->mHighest;
  }
  MakeMalvorenResetPreset(&plug);
  const std::vector<double> values = Doubles(plug.mPresetSlots.Get(0)->mValues);
  ASSERT_EQ(values.size(), 38u);
  // Reset leaves these seven out, so their preset values come from whatever the parameters
  // currently hold.
  const int notNamed[] = {kCurrentGain,    kNoiseLevel,          kIdleGain, kScopeReset, kGainHold,
                          kNoiseDetection, kNoiseDetectionTiming};
  int named = 0;
  for (int i = 0; i < kNumConfiguredParams; ++i) {
    const bool isNamed =
        std::find(std::begin(notNamed), std::end(notNamed), i) == std::end(notNamed);
    const IParam* param = plug.GetParam(i);
    // A named parameter must be stored with its default, an unnamed one with the moved value.
    // Since the two differ for every parameter, a wrong entry in the list above would show up
    // here.
    EXPECT_EQ(values[static_cast<size_t>(i)], isNamed ? param->mInitialValue : param->mCurrent)
        << param->mParamName;
    named += isNamed;
  }
  EXPECT_EQ(named, 23);
}

}  // namespace
