/*
 * Configures the plug-in's parameters from one static table and builds its two factory presets.
 * Rows stand in configuration order, so each access by index goes through a search of the table,
 * and the row's kind then selects one of three IParam configuration calls. The Reset preset takes
 * its values from the same rows, so changing a default there also changes that preset. Presets
 * capture current values for parameters they do not name, so the parameters have to be configured
 * before either preset is made.
 */
#include "MalvorenParams.h"

#include "IParam.h"
#include "IPlugBase.h"
#include "PresetSlot.h"

namespace {

constexpr int kInt = kParamKindInt;
constexpr int kEnum = kParamKindEnum;
constexpr int kDouble = kParamKindDouble;

// The parameters named by the factory preset "Reset", in the order it names them; the others
// (CurrentGain, NoiseLevel, IdleGain, ScopeReset, GainHold, EnableNoiseDetection,
// NoiseDetectionTiming and the unconfigured indices) keep their current values.
constexpr int kResetPresetParams[] = {
    kFiltermode,  kLowCut,    kHighCut,   kInputmode,  kTargetLevel, kSensitivityMode,
    kPreDelay,    kRangeMin,  kRangeMax,  kVolume,     kAB,          kAutomation,
    kSync,        kXScale,    kXOffset,   kYScale,     kYOffset,     kInputOnOff,
    kOutputOnOff, kGainOnOff, kRideOnOff, kPauseOnOff, kScreenOn,
};
// Derived from the list, now 23 entries, so the pair array in MakeMalvorenResetPreset grows with
// it. kPresetDumpTable in MalvorenPresetDump.cpp names the same parameters in the same order but
// is a separate list.
constexpr int kNumResetPresetParams =
    static_cast<int>(sizeof(kResetPresetParams) / sizeof(kResetPresetParams[0]));

}  // namespace

// clang-format off
const MalvorenParamSpec kMalvorenParamTable[kNumConfiguredParams] = {
  // index                  name                    kind     min     max      step  default  label shape
  {kCurrentGain,          "CurrentGain",          kDouble, -24.0,  24.0,    0.1,  0.0,     "dB", 1.0, 0, {}},
  {kAB,                   "AB",                   kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kSync,                 "Sync",                 kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kAutomation,           "Automation",           kInt,    0.0,    2.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kFiltermode,           "FilterMode",           kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kLowCut,               "LowCut",               kDouble, 10.0,   22000.0, 1.0,  300.0,   "Hz", 2.0, 0, {}},
  {kHighCut,              "HighCut",              kDouble, 10.0,   22000.0, 1.0,  3400.0,  "Hz", 2.0, 0, {}},
  {kInputmode,            "Mode",                 kEnum,   0.0,    2.0,     1.0,  0.0,     "",   1.0, 3,
                                                           {"Internal", "SideChain1", "SideChain2"}},
  {kTargetLevel,          "TargetLevel",          kDouble, -90.0,  0.0,     1.0,  -18.0,   "dB", 1.0, 0, {}},
  {kSensitivityMode,      "Sensitivity",          kDouble, 10.0,   3000.0,  1.0,  400.0,   "ms", 2.0, 0, {}},
  {kPreDelay,             "PreDelay",             kDouble, 0.0,    3000.0,  1.0,  0.0,     "ms", 2.0, 0, {}},
  {kNoiseLevel,           "NoiseLevel",           kDouble, -90.0,  0.0,     1.0,  -48.0,   "dB", 1.0, 0, {}},
  {kRangeMin,             "RangeMin",             kDouble, -24.0,  24.0,    1.0,  -9.0,    "dB", 1.0, 0, {}},
  {kRangeMax,             "RangeMax",             kDouble, -24.0,  24.0,    1.0,  9.0,     "dB", 1.0, 0, {}},
  {kIdleGain,             "IdleGain",             kDouble, -24.0,  24.0,    1.0,  0.0,     "dB", 1.0, 0, {}},
  {kVolume,               "Volume",               kDouble, -24.0,  24.0,    1.0,  0.0,     "dB", 1.0, 0, {}},
  {kGainHold,             "GainHold",             kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kNoiseDetection,       "EnableNoiseDetection", kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kNoiseDetectionTiming, "NoiseDetectionTiming", kDouble, 1.0,    3000.0,  1.0,  100.0,   "ms", 2.0, 0, {}},
  {kXScale,               "ScopeXScale",          kDouble, 0.0,    1.0,     0.1,  1.0,     "%",  1.0, 0, {}},
  {kXOffset,              "ScopeXOffset",         kDouble, 0.0,    1.0,     0.1,  0.0,     "%",  1.0, 0, {}},
  {kYScale,               "ScopeYScale",          kDouble, 0.0,    1.0,     0.1,  1.0,     "%",  1.0, 0, {}},
  {kYOffset,              "ScopeYOffset",         kDouble, 0.0,    1.0,     0.1,  1.0,     "%",  1.0, 0, {}},
  {kInputOnOff,           "ScopeInputOnOff",      kInt,    0.0,    1.0,     1.0,  1.0,     "",   1.0, 0, {}},
  {kOutputOnOff,          "ScopeOutputOnOff",     kInt,    0.0,    1.0,     1.0,  1.0,     "",   1.0, 0, {}},
  {kGainOnOff,            "ScopeGainOnOff",       kInt,    0.0,    1.0,     1.0,  1.0,     "",   1.0, 0, {}},
  {kRideOnOff,            "ScopeRideOnOff",       kInt,    0.0,    1.0,     1.0,  1.0,     "",   1.0, 0, {}},
  {kPauseOnOff,           "ScopePauseOnOff",      kInt,    0.0,    1.0,     1.0,  0.0,     "",   1.0, 0, {}},
  // Declared with maximum 0: the integer configuration raises it to 1, so the switch toggles.
  {kScopeReset,           "ScopeReset",           kInt,    0.0,    0.0,     1.0,  0.0,     "",   1.0, 0, {}},
  {kScreenOn,             "ScopeScreenOn",        kInt,    0.0,    1.0,     1.0,  1.0,     "",   1.0, 0, {}},
};
// clang-format on

const MalvorenParamSpec* FindMalvorenParamSpec(int index) {
  // The position of a row says nothing about its index: kAB is 13 but sits in the second row.
  // Subscripting the table with a parameter index would therefore return the wrong row.
  for (const MalvorenParamSpec& spec : kMalvorenParamTable) {
    if (spec.mIndex == index) return &spec;
  }
  // Reached for the unconfigured indices 30 to 37 and for anything outside the enumeration.
  return nullptr;
}

// The row's own mDefault is not used here; defaultValue takes its place and is not compared with
// the row's range.
bool ConfigureMalvorenParam(IParam* param, int index, double defaultValue) {
  const MalvorenParamSpec* spec = FindMalvorenParamSpec(index);
  if (!param || !spec) return false;
  switch (spec->mKind) {
    case kParamKindEnum:
      // An enumeration takes its size from the number of texts, not from mMin and mMax. For
      // kInputmode the 3 texts give the values 0 to 2, so a change to the row's range needs the
      // same change to its texts.
      param->ConfigureEnum(spec->mName, static_cast<int>(defaultValue), spec->mNumDisplayTexts,
                           spec->mLabel, "");
      for (int value = 0; value < spec->mNumDisplayTexts; ++value) {
        // The value doubles as the array position, which works because enumerations start at 0.
        // mDisplayTexts has room for three.
        param->AddDisplayText(value, spec->mDisplayTexts[value]);
      }
      break;
    case kParamKindInt:
      // The casts drop any fraction, so a default of 1.7 would become 1. The row's step is not
      // passed on.
      param->ConfigureInt(spec->mName, static_cast<int>(defaultValue), static_cast<int>(spec->mMin),
                          static_cast<int>(spec->mMax), spec->mLabel, "");
      break;
    default:
      // Also takes any kind that is neither enumeration nor integer.
      param->ConfigureDouble(spec->mName, defaultValue, spec->mMin, spec->mMax, spec->mStep,
                             spec->mLabel, "", 1.0);
      // With exponent 2.0 the low end of a range gets more of the control's travel: the midpoint
      // of PreDelay's 0 to 3000 ms becomes 0.5 squared times 3000, or 750 ms, instead of 1500.
      if (spec->mShape != 1.0) param->SetShapeExponent(spec->mShape);
      break;
  }
  return true;
}

bool ConfigureMalvorenParam(IParam* param, int index) {
  const MalvorenParamSpec* spec = FindMalvorenParamSpec(index);
  // The null test comes first because the default is read from the row.
  return spec && ConfigureMalvorenParam(param, index, spec->mDefault);
}

void ConfigureMalvorenParams(IPlugBase* plug) {
  if (!plug) return;
  for (const MalvorenParamSpec& spec : kMalvorenParamTable) {
    // The result can be ignored: each index comes from the table itself, so false can only mean a
    // null parameter, which is skipped.
    ConfigureMalvorenParam(plug->GetParam(spec.mIndex), spec.mIndex);
  }
}

void MakeMalvorenDefaultPreset(IPlugBase* plug) {
  if (!plug) return;
  // An empty list names no parameter, so the whole preset comes from the values held at this
  // moment.
  plug->MakePresetFromPairs("Default", {});
}

void MakeMalvorenResetPreset(IPlugBase* plug) {
  if (!plug) return;
  PresetPair pairs[kNumResetPresetParams];
  for (int i = 0; i < kNumResetPresetParams; ++i) {
    const int index = kResetPresetParams[i];
    // The row is dereferenced without a test, so each index in kResetPresetParams must have a row
    // in the table. The value is plain, not normalized: kLowCut goes in as 300.0.
    pairs[i] = PresetPair(index, FindMalvorenParamSpec(index)->mDefault);
  }
  plug->MakePresetFromPairs("Reset", pairs);
}
