#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
 * Host controls. Every control holds one signed 32-bit control value; how a control maps its own
 * range onto that value is the library's choice, and this one spreads it evenly:
 *
 *   value(x) = round(-2^31 + (x - min) / (max - min) * (2^32 - 1)), x limited to [min, max]
 *   x(value) = min + (value + 2^31) / (2^32 - 1) * (max - min)
 *
 * so min is INT32_MIN and max is INT32_MAX. Discrete controls (on/off, discrete, list) read back
 * as the nearest integer within [min, max], which gives back exactly the integer written. Linear
 * controls read back x(value) unrounded: the value at a resolution of (max - min) / (2^32 - 1),
 * with no rounding to the step. A range with max <= min maps everything to INT32_MIN and reads back
 * min; a value that is not a number maps to INT32_MIN.
 *
 * Controls are made and read on the thread on which the host calls the library.
 */

/** Base of every host control: ID, names, automatable flag, current and default control values. */
class CPluginControl {
 public:
  virtual ~CPluginControl() = default;
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;

  uint32_t GetID() const { return mID; }
  /** One or more names of decreasing length, separated by newlines. */
  const std::string& GetName() const { return mName; }
  bool IsAutomatable() const { return mAutomatable; }

  int32_t GetValue() const { return mValue; }
  int32_t GetDefaultValue() const { return mDefaultValue; }
  /** Sets the control value without telling anyone (the process stores and counts, not this). */
  void SetCachedValue(int32_t value) { mValue = value; }

 protected:
  CPluginControl(uint32_t id, const char* name, bool automatable);
  /** Sets both the default and the current value. */
  void InitValue(int32_t value) { mDefaultValue = mValue = value; }

 private:
  uint32_t mID;
  std::string mName;
  bool mAutomatable;
  int32_t mDefaultValue = 0;
  int32_t mValue = 0;
};

/** An integer control over [min, max]. */
class CPluginControl_Discrete : public CPluginControl {
 public:
  CPluginControl_Discrete(uint32_t id, const char* name, int32_t min, int32_t max,
                          int32_t defaultValue, bool automatable);

  int32_t GetMin() const { return mMin; }
  int32_t GetMax() const { return mMax; }
  /** The control value of an integer (limited to [min, max]). */
  int32_t ToControlValue(int32_t value) const;
  /** The integer a control value stands for: the nearest within [min, max]. */
  int32_t FromControlValue(int32_t controlValue) const;
  int32_t CurrentDiscreteValue() const { return FromControlValue(GetValue()); }

 private:
  int32_t mMin;
  int32_t mMax;
};

/** A two-state control (off 0, on 1); the master bypass is one. */
class CPluginControl_OnOff : public CPluginControl_Discrete {
 public:
  /** stateTexts: off and on texts, or null for the library's own ("off", "on"). */
  CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn, bool automatable,
                       const std::vector<std::string>* stateTexts = nullptr);

  const std::vector<std::string>& StateTexts() const { return mStateTexts; }

 private:
  std::vector<std::string> mStateTexts;
};

/** A discrete control over the indices 0 .. count - 1 of a list of texts. */
class CPluginControl_List : public CPluginControl_Discrete {
 public:
  CPluginControl_List(uint32_t id, const char* name, const std::vector<std::string>& texts,
                      int32_t defaultIndex, bool automatable);

  const std::vector<std::string>& Texts() const { return mTexts; }

 private:
  std::vector<std::string> mTexts;
};

/** Base of the controls with a real-valued range. */
class CPluginControl_Continuous : public CPluginControl {
 public:
  virtual int32_t ToControlValue(double value) const = 0;
  virtual double FromControlValue(int32_t controlValue) const = 0;
  double CurrentContinuousValue() const { return FromControlValue(GetValue()); }

 protected:
  using CPluginControl::CPluginControl;
};

/** The metric prefixes a continuous control may put in front of its unit when it shows a value. */
enum MetricPrefix {
  kPrefixAtto,
  kPrefixFemto,
  kPrefixPico,
  kPrefixNano,
  kPrefixMicro,
  kPrefixMilli,
  kPrefixNone,
  kPrefixKilo,
  kPrefixMega,
  kPrefixGiga,
  kPrefixTera,
  kPrefixPeta,
  kPrefixExa,
  kPrefixCount
};

struct MetricPrefixEntry {
  const char* mText;
  double mFactor;
};

/** The library's metric-prefix table, indexed by `MetricPrefix`. */
extern const MetricPrefixEntry kMetricPrefixes[kPrefixCount];

/** A control linear over [min, max]; the step is kept for display, values are not rounded to it. */
class CPluginControl_Linear : public CPluginControl_Continuous {
 public:
  /** lowestPrefix .. highestPrefix: the range of kMetricPrefixes the control may show values with.
   */
  CPluginControl_Linear(uint32_t id, const char* name, double min, double max, double step,
                        double defaultValue, bool automatable, MetricPrefix lowestPrefix,
                        MetricPrefix highestPrefix);

  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  MetricPrefix LowestPrefix() const { return mLowestPrefix; }
  MetricPrefix HighestPrefix() const { return mHighestPrefix; }

  int32_t ToControlValue(double value) const override;
  double FromControlValue(int32_t controlValue) const override;

 private:
  double mMin;
  double mMax;
  double mStep;
  MetricPrefix mLowestPrefix;
  MetricPrefix mHighestPrefix;
};
