// A --set argument of the stand-in host: the option parser and the setting parser agree, an
// accepted setting has a trimmed name, and one that resolves against the plug-in's host controls
// names a control and a code that control takes, which leaves the parameters in range.
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "HostControlSettings.h"
#include "HostOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInstance instance(44100);
  const std::string text(reinterpret_cast<const char*>(data), size);

  ParamSetting setting;
  std::string error;
  const bool parsed = HostControlSettings::Parse(text, &setting, &error);
  HostOptions options;
  std::string optionsError;
  const bool optionsParsed =
      HostOptions::Parse({"--set", text}, "bundle", "out", &options, &optionsError);
  FUZZ_CHECK(parsed == optionsParsed, "the option parser and the setting parser disagree");
  if (!parsed) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  FUZZ_CHECK(options.mSettings.size() == 1 && options.mSettings[0].mName == setting.mName &&
                 options.mSettings[0].mValue == setting.mValue,
             "the option parser keeps another setting");
  FUZZ_CHECK(!setting.mName.empty(), "an accepted setting without a name");
  for (const std::string* part : {&setting.mName, &setting.mValue}) {
    FUZZ_CHECK(part->empty() || (part->front() != ' ' && part->back() != ' '),
               "'%s' is not trimmed", part->c_str());
  }

  ResolvedSetting resolved;
  if (!HostControlSettings::Resolve(*instance.process, setting, &resolved, &error)) return 0;
  FUZZ_CHECK(instance.process->ControlIndexInRange(resolved.mControlIndex),
             "resolved to control %d", resolved.mControlIndex);
  instance.Reset();
  instance.process->HostSetControl(resolved.mControlIndex, resolved.mControlValue);
  int32_t stored = 0;
  instance.process->ReadControlValue(resolved.mControlIndex, &stored);
  FUZZ_CHECK(stored == resolved.mControlValue || resolved.mControlIndex - 2 == kLowCut ||
                 resolved.mControlIndex - 2 == kHighCut ||
                 resolved.mControlIndex - 2 == kRangeMin || resolved.mControlIndex - 2 == kRangeMax,
             "control %d holds %d, not %d", resolved.mControlIndex, stored, resolved.mControlValue);
  CheckParametersInRangeAndPairsInOrder(*instance.plug);
  return 0;
}
