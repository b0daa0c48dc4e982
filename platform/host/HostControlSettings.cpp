/*
 * Turns "Name=Value" text into a control index and control value, and reads a control's present
 * value back as a number and text. Parse only splits the text; Resolve finds the control by name
 * and hands the value to the resolver for that control's type; Current does the same search for
 * reading. The resolvers accept names as well as numbers and build the summary text from the
 * control's own spelling. Nothing here changes a control: the caller writes the resolved value.
 */
#include "HostControlSettings.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPluginControl.h"
#include "CProcess.h"

namespace {

// Strips spaces and tabs at the ends only, so a name with a blank inside, such as "Master Bypass",
// stays whole. Text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The first of a control's newline-separated names: the one a host shows when it has the room.
std::string LongName(const CPluginControl& control) {
  // Without a newline find gives npos, and substr then takes the whole name.
  const std::string& names = control.GetName();
  return names.substr(0, names.find('\n'));
}

bool ParseWhole(const std::string& text, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and does not clear it on success, so a leftover
  // error would reject a good number. The end check refuses trailing text: "12x" stops at the x.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = value;
  return true;
}

bool ParseNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan". NaN would slip through the range checks in ResolveLinear,
  // since every comparison with it is false, so it has to be stopped here.
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// %g keeps six significant digits, so 0.1234567 reads as 0.123457; the text is for display, while
// the control value is made from the full number.
std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

// Texts are tried before indices, so a text that is itself a number wins. With the texts "10" and
// "20", the value "10" picks the first entry, while "1" matches no text and picks index 1, which
// is "20".
bool ResolveList(const CPluginControl_Discrete& control, const std::vector<std::string>& texts,
                 const std::string& name, const std::string& value, ResolvedSetting* resolved,
                 std::string* error) {
  for (size_t i = 0; i < texts.size(); ++i) {
    if (SameIgnoringCase(texts[i], value)) {
      resolved->mControlValue = control.ToControlValue(static_cast<int32_t>(i));
      resolved->mText = name + "=" + texts[i];
      return true;
    }
  }
  long long index = 0;
  if (ParseWhole(value, &index) && index >= 0 && index < static_cast<long long>(texts.size())) {
    resolved->mControlValue = control.ToControlValue(static_cast<int32_t>(index));
    resolved->mText = name + "=" + texts[static_cast<size_t>(index)];
    return true;
  }
  *error = "bad value '" + value + "' for " + name + ": one of " + Joined(texts);
  return false;
}

// Integer controls whose values have names in the plug-in's editor, from the control's minimum up.
struct ValueNames {
  const char* mControl;
  std::vector<std::string> mNames;
};
const std::vector<ValueNames>& NamedValues() {
  static const std::vector<ValueNames> table = {{"Automation", {"off", "write", "read"}}};
  return table;
}

// The names of an integer control's values, from its minimum up; empty when they have none.
std::vector<std::string> ValueNamesOf(const CPluginControl_Discrete& control,
                                      const std::string& name) {
  for (const ValueNames& entry : NamedValues()) {
    // The names apply only when there is exactly one for each value: three names need a range such
    // as 0 to 2. Both ends are widened before the subtraction, so a wide range cannot overflow
    // int32_t, and a negative minimum still gives the right count.
    if (SameIgnoringCase(entry.mControl, name) &&
        entry.mNames.size() == size_t(control.GetMax()) - size_t(control.GetMin()) + 1)
      return entry.mNames;
  }
  if (control.GetMin() == 0 && control.GetMax() == 1) return {"off", "on"};
  return {};
}

std::string IntegerText(const CPluginControl_Discrete& control, const std::string& name,
                        long long number) {
  const std::vector<std::string> names = ValueNamesOf(control, name);
  // A number outside the range has no name and is shown in digits; the check also keeps the index
  // below within the list.
  if (!names.empty() && number >= control.GetMin() && number <= control.GetMax())
    return names[static_cast<size_t>(number - control.GetMin())];
  return std::to_string(number);
}

bool ResolveInteger(const CPluginControl_Discrete& control, const std::string& name,
                    const std::string& value, ResolvedSetting* resolved, std::string* error) {
  const std::vector<std::string> names = ValueNamesOf(control, name);
  long long number = 0;
  bool named = false;
  for (size_t i = 0; i < names.size() && !named; ++i) {
    if (SameIgnoringCase(names[i], value)) {
      // Names count from the minimum: in a range of 0 to 2, "write" at position 1 gives 0 + 1 = 1.
      number = control.GetMin() + static_cast<long long>(i);
      named = true;
    }
  }
  if (!named &&
      (!ParseWhole(value, &number) || number < control.GetMin() || number > control.GetMax())) {
    *error = "bad value '" + value + "' for " + name + ": a whole number from " +
             std::to_string(control.GetMin()) + " to " + std::to_string(control.GetMax()) +
             (names.empty() ? "" : " (or " + Joined(names) + ")");
    return false;
  }
  resolved->mControlValue = control.ToControlValue(static_cast<int32_t>(number));
  // The text is made from the number, not from what was typed, so "1" and "WRITE" both come out as
  // "Automation=write".
  resolved->mText = name + "=" + IntegerText(control, name, number);
  return true;
}

bool ResolveLinear(const CPluginControl_Linear& control, const std::string& name,
                   const std::string& value, ResolvedSetting* resolved, std::string* error) {
  double number = 0.0;
  // Both ends of the range are allowed. The number is checked before ToControlValue sees it, so an
  // outlying value is refused rather than clamped.
  if (!ParseNumber(value, &number) || number < control.GetMin() || number > control.GetMax()) {
    *error = "bad value '" + value + "' for " + name + ": a number from " +
             NumberText(control.GetMin()) + " to " + NumberText(control.GetMax());
    return false;
  }
  resolved->mControlValue = control.ToControlValue(number);
  resolved->mText = name + "=" + NumberText(number);
  return true;
}

}  // namespace

bool HostControlSettings::Parse(const std::string& text, ParamSetting* setting,
                                std::string* error) {
  // The first '=' splits, so a value may hold more of them: "A = b=c" gives "A" and "b=c". An
  // empty value passes here and is left for Resolve to judge.
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "setting '" + text + "' is not of the form Name=Value";
    return false;
  }
  setting->mName = Trimmed(text.substr(0, equals));
  setting->mValue = Trimmed(text.substr(equals + 1));
  if (setting->mName.empty()) {
    *error = "setting '" + text + "' names no parameter";
    return false;
  }
  return true;
}

bool HostControlSettings::Resolve(const CProcess& process, const ParamSetting& setting,
                                  ResolvedSetting* resolved, std::string* error) {
  std::vector<std::string> known;
  // Control indices start at 1 and include the count itself. If two controls share a name, the
  // first is taken.
  for (int index = 1; index <= process.GetNumControls(); ++index) {
    const CPluginControl* control = process.ControlAtIndex(index);
    const std::string name = LongName(*control);
    // The list is complete only when no name matched, which is the one case where the error text
    // uses it.
    known.push_back(name);
    if (!SameIgnoringCase(name, setting.mName)) continue;

    // Set before the value is judged, so resolved means something only when the result is true.
    resolved->mControlIndex = index;
    // List and on/off controls are discrete controls too, so they must be tested before
    // CPluginControl_Discrete; otherwise their texts would never be consulted.
    if (const auto* list = dynamic_cast<const CPluginControl_List*>(control))
      return ResolveList(*list, list->Texts(), name, setting.mValue, resolved, error);
    if (const auto* onOff = dynamic_cast<const CPluginControl_OnOff*>(control))
      return ResolveList(*onOff, onOff->StateTexts(), name, setting.mValue, resolved, error);
    if (const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(control))
      return ResolveInteger(*discrete, name, setting.mValue, resolved, error);
    if (const auto* linear = dynamic_cast<const CPluginControl_Linear*>(control))
      return ResolveLinear(*linear, name, setting.mValue, resolved, error);
    *error = "parameter " + name + " cannot be set from the host";
    return false;
  }
  *error = "unknown parameter '" + setting.mName + "'; the plug-in has " + Joined(known);
  return false;
}

bool HostControlSettings::Current(const CProcess& process, const std::string& name,
                                  CurrentSetting* current) {
  for (int index = 1; index <= process.GetNumControls(); ++index) {
    const CPluginControl* control = process.ControlAtIndex(index);
    const std::string controlName = LongName(*control);
    if (!SameIgnoringCase(controlName, name)) continue;
    // As in Resolve, the more specific types come first.
    if (const auto* list = dynamic_cast<const CPluginControl_List*>(control)) {
      const int32_t at = list->CurrentDiscreteValue();
      current->mValue = at;
      // A value outside the texts is shown as its number instead of indexing past the end.
      current->mText = at >= 0 && size_t(at) < list->Texts().size() ? list->Texts()[size_t(at)]
                                                                    : std::to_string(at);
    } else if (const auto* onOff = dynamic_cast<const CPluginControl_OnOff*>(control)) {
      const int32_t at = onOff->CurrentDiscreteValue();
      current->mValue = at;
      current->mText = at >= 0 && size_t(at) < onOff->StateTexts().size()
                           ? onOff->StateTexts()[size_t(at)]
                           : std::to_string(at);
    } else if (const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(control)) {
      current->mValue = discrete->CurrentDiscreteValue();
      current->mText = IntegerText(*discrete, controlName, discrete->CurrentDiscreteValue());
    } else if (const auto* continuous = dynamic_cast<const CPluginControl_Continuous*>(control)) {
      current->mValue = continuous->CurrentContinuousValue();
      current->mText = NumberText(current->mValue);
    } else {
      return false;
    }
    return true;
  }
  return false;
}
