#pragma once

class IParam;
class IPlugBase;

/**
 * Parameter indices. The state chunk stores one double per index in this order, so the order is
 * part of every saved session and never changes. Indices 30 to 37 are declared but never
 * configured (no name, no host or editor control, stored as 0.0).
 */
enum EParams {
  kCurrentGain = 0,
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
  kAB,
  kAutomation,
  kSync,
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
  kScreenOn,
  kGainHold,
  kNoiseDetection,
  kNoiseDetectionTiming,
  kNumParams = 38,
};

/** Number of configured parameters: indices 0 to 29. */
inline constexpr int kNumConfiguredParams = 30;

/** One row of the parameter table: how one parameter is configured. */
struct MalvorenParamSpec {
  int mIndex;
  const char* mName;
  int mKind;    // kParamKindInt, kParamKindEnum or kParamKindDouble
  double mMin;  // as declared; the integer configuration raises a max at or below min to min + 1
  double mMax;
  double mStep;     // doubles only; the discrete kinds step by 1
  double mDefault;  // plain value
  const char* mLabel;
  double mShape;  // exponent of the normalized-to-plain curve, set after configuring with 1
  int mNumDisplayTexts;
  const char* mDisplayTexts[3];  // texts of the values 0, 1, 2 of an enumeration
};

/**
 * The 30 configured parameters, in the order the plug-in configures them (not index order): the
 * plug-in configures each one just before it builds the editor control bound to it, since a
 * control takes its reset value from its parameter's default when it is built.
 */
extern const MalvorenParamSpec kMalvorenParamTable[kNumConfiguredParams];

/** The row of a parameter index, or null for an index that is not configured. */
const MalvorenParamSpec* FindMalvorenParamSpec(int index);

/**
 * Configures one parameter from its row with defaultValue as its default (the plug-in passes the
 * initial value of its mirror member, so member and parameter agree; discrete kinds take it as an
 * int). False, changing nothing, for a null parameter or an index without a row.
 * [constructing thread, before any other thread can reach the parameter]
 */
bool ConfigureMalvorenParam(IParam* param, int index, double defaultValue);

/** The same with the table's default. */
bool ConfigureMalvorenParam(IParam* param, int index);

/**
 * Configures all 30 parameters of plug, in table order, with the table's defaults (for a
 * plug-in built without editor controls). plug must have kNumParams parameters.
 * [constructing thread]
 */
void ConfigureMalvorenParams(IPlugBase* plug);

/** Factory preset "Default": every parameter at its current value. [constructing thread] */
void MakeMalvorenDefaultPreset(IPlugBase* plug);

/**
 * Factory preset "Reset": 23 parameters named with their table defaults, the others at their
 * current values. [constructing thread]
 */
void MakeMalvorenResetPreset(IPlugBase* plug);
