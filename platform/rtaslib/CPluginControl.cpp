/*
 * Maps each control's own range onto the full signed 32-bit span and back. Two helpers do the
 * arithmetic for integer and real ranges alike; the discrete classes round on the way back, the
 * linear one does not. Constructors fix the range first and then encode the default through the
 * same mapping, so the default and current values start equal.
 */
#include "CPluginControl.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kLowestCode = -2147483648.0;  // -2^31
constexpr double kCodeSpan = 4294967295.0;     // 2^32 - 1

// The negated comparison also catches bounds that are not numbers. Over 0..2, the value 1 sits at
// position 0.5, giving -0.5, which llround takes away from zero to -1.
int32_t SpreadToCode(double value, double min, double max) {
  if (!(max > min) || std::isnan(value)) return std::numeric_limits<int32_t>::min();
  double position = (value - min) / (max - min);
  if (position < 0.0) position = 0.0;
  if (position > 1.0) position = 1.0;
  return static_cast<int32_t>(std::llround(kLowestCode + position * kCodeSpan));
}

double CodeToSpread(int32_t code, double min, double max) {
  if (!(max > min)) return min;
  return min + (static_cast<double>(code) - kLowestCode) / kCodeSpan * (max - min);
}

}  // namespace

// Entries must stay in the order of MetricPrefix, since the enum value is the index: kPrefixNone
// picks the empty text with factor 1.
const MetricPrefixEntry kMetricPrefixes[kPrefixCount] = {
    {"a", 1e-18}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3}, {"", 1.0},
    {"k", 1e3},   {"M", 1e6},   {"G", 1e9},   {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};

CPluginControl::CPluginControl(uint32_t id, const char* name, bool automatable)
    : mID(id), mName(name ? name : ""), mAutomatable(automatable) {}

CPluginControl_Discrete::CPluginControl_Discrete(uint32_t id, const char* name, int32_t min,
                                                 int32_t max, int32_t defaultValue,
                                                 bool automatable)
    : CPluginControl(id, name, automatable), mMin(min), mMax(max < min ? min : max) {
  InitValue(ToControlValue(defaultValue));
}

int32_t CPluginControl_Discrete::ToControlValue(int32_t value) const {
  return SpreadToCode(value, mMin, mMax);
}

// Rounding absorbs the small error of the code: over 0..2, code -1 decodes to just under 1 and
// reads back as 1.
int32_t CPluginControl_Discrete::FromControlValue(int32_t controlValue) const {
  double nearest = std::round(CodeToSpread(controlValue, mMin, mMax));
  if (nearest < mMin) return mMin;
  if (nearest > mMax) return mMax;
  return static_cast<int32_t>(nearest);
}

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn,
                                           bool automatable,
                                           const std::vector<std::string>* stateTexts)
    : CPluginControl_Discrete(id, names, 0, 1, defaultOn ? 1 : 0, automatable),
      mStateTexts(stateTexts ? *stateTexts : std::vector<std::string>{"off", "on"}) {}

// An empty list gets the range 0..0, so any index reads back as 0; three texts give 0..2.
CPluginControl_List::CPluginControl_List(uint32_t id, const char* name,
                                         const std::vector<std::string>& texts,
                                         int32_t defaultIndex, bool automatable)
    : CPluginControl_Discrete(id, name, 0,
                              texts.empty() ? 0 : static_cast<int32_t>(texts.size()) - 1,
                              defaultIndex, automatable),
      mTexts(texts) {}

CPluginControl_Linear::CPluginControl_Linear(uint32_t id, const char* name, double min, double max,
                                             double step, double defaultValue, bool automatable,
                                             MetricPrefix lowestPrefix, MetricPrefix highestPrefix)
    : CPluginControl_Continuous(id, name, automatable),
      mMin(min),
      mMax(max),
      mStep(step),
      mLowestPrefix(lowestPrefix),
      mHighestPrefix(highestPrefix) {
  // Runs after mMin and mMax are set, because the mapping reads them. During construction the
  // virtual call resolves to this class, so an override in a subclass would not shape the default.
  InitValue(ToControlValue(defaultValue));
}

int32_t CPluginControl_Linear::ToControlValue(double value) const {
  return SpreadToCode(value, mMin, mMax);
}

double CPluginControl_Linear::FromControlValue(int32_t controlValue) const {
  return CodeToSpread(controlValue, mMin, mMax);
}
