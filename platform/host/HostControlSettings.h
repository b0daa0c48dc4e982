#pragma once

#include <cstdint>
#include <string>

class CProcess;

/** A setting as the user gives it: "Name=Value". */
struct ParamSetting {
  std::string mName;
  std::string mValue;
};

/** A setting resolved against the host controls of a process: what the host writes where. */
struct ResolvedSetting {
  int mControlIndex = 0;
  int32_t mControlValue = 0;
  /** The control's name and the value as the control takes it, for the summary. */
  std::string mText;
};

/** A control's value as it stands, as a number and as the host shows it. */
struct CurrentSetting {
  double mValue = 0.0;
  std::string mText;
};

/**
 * Settings by name, the way a host offers a plug-in's parameters: through its host controls.
 * A name is a control's name (its first, longest name; case is ignored). A value is, for a list
 * control, one of its texts (case ignored) or the index of one; for an on/off or other integer
 * control a whole number within its range, or the value's name: "off" and "on" for a range of 0
 * to 1, and the names the plug-in's editor gives (Automation: off, write, read); for a linear
 * control a number within its range. Anything else is an error whose text says what would do.
 * [main thread]
 */
class HostControlSettings {
 public:
  /** Splits "Name=Value" (blanks around either part ignored); false for a missing name or '='. */
  static bool Parse(const std::string& text, ParamSetting* setting, std::string* error);

  /** The control and control value for setting; false with *error for an unknown name or bad value.
   */
  static bool Resolve(const CProcess& process, const ParamSetting& setting,
                      ResolvedSetting* resolved, std::string* error);

  /** The named control's value now; false for a name the process does not have. */
  static bool Current(const CProcess& process, const std::string& name, CurrentSetting* current);
};
