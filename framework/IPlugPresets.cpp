// Preset slots and the seven preset makers. The makers run while the plug-in is constructed, on
// the constructing thread and without a lock.

#include <cstdarg>
#include <vector>

#include "IPlugBase.h"
#include "TextField.h"

namespace {

PresetSlot* FirstUnfilledSlot(const IPlugBase& plug) {
  for (int i = 0; i < plug.mPresetSlots.GetSize(); ++i) {
    PresetSlot* slot = plug.mPresetSlots.Get(i);
    if (!slot->mInitialized) return slot;
  }
  return nullptr;
}

// Whether a variadic list carries this parameter's value as an int: for the discrete kinds. A
// parameter without a kind, and an index that names no parameter (null), take a double.
bool TakesIntArgument(const IParam* param) {
  const int kind = param ? param->mKind : kParamKindNone;
  return kind == kParamKindBool || kind == kParamKindInt || kind == kParamKindEnum;
}

// Reads count pairs from a variadic list, each value by the kind of the parameter its index
// names; a pair whose index names no parameter is skipped later.
std::vector<PresetPair> ReadPairList(const IPlugBase& plug, int count, va_list args) {
  std::vector<PresetPair> pairs;
  for (int i = 0; i < count; ++i) {
    const int index = va_arg(args, int);
    if (TakesIntArgument(plug.GetParam(index))) {
      pairs.emplace_back(index, va_arg(args, int));
    } else {
      pairs.emplace_back(index, va_arg(args, double));
    }
  }
  return pairs;
}

std::vector<double> ValuesFromPairs(const IPlugBase& plug, std::span<const PresetPair> pairs) {
  const int count = plug.NParams();
  std::vector<double> values(static_cast<size_t>(count), kPresetValueNotGiven);
  for (const PresetPair& pair : pairs) {
    if (pair.mIndex >= 0 && pair.mIndex < count)
      values[static_cast<size_t>(pair.mIndex)] = pair.mValue;
  }
  // The current value, not the default: a preset made at construction captures the state the
  // plug-in is in at that point.
  for (int i = 0; i < count; ++i) {
    if (values[static_cast<size_t>(i)] == kPresetValueNotGiven)
      values[static_cast<size_t>(i)] = plug.GetParam(i)->mCurrent;
  }
  return values;
}

std::vector<double> DefaultValues(const IPlugBase& plug) {
  std::vector<double> values(static_cast<size_t>(plug.NParams()));
  for (int i = 0; i < plug.NParams(); ++i)
    values[static_cast<size_t>(i)] = plug.GetParam(i)->mInitialValue;
  return values;
}

// Marks the slot filled, names it and appends the values behind what it already holds.
void FillSlot(IPlugBase* plug, PresetSlot* slot, const char* name,
              const std::vector<double>& values) {
  slot->mInitialized = true;
  CopyToField(slot->mName, name);
  if (plug->mXmlStateMode) {
    plug->SerializePresetParam2XMLString(values.data(), &slot->mValues, slot->mName);
  } else {
    slot->mValues.Append(values.data(), static_cast<int>(values.size() * sizeof(double)));
  }
}

}  // namespace

void IPlugBase::MakePresetFromAllParams(const char* name, ...) {
  PresetSlot* slot = FirstUnfilledSlot(*this);
  if (!slot) return;
  std::vector<double> values(static_cast<size_t>(NParams()));
  va_list args;
  va_start(args, name);
  for (int i = 0; i < NParams(); ++i) {
    values[static_cast<size_t>(i)] =
        TakesIntArgument(GetParam(i)) ? va_arg(args, int) : va_arg(args, double);
  }
  va_end(args);
  FillSlot(this, slot, name, values);
}

void IPlugBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...) {
  va_list args;
  va_start(args, nParamsNamed);
  const std::vector<PresetPair> pairs = ReadPairList(*this, nParamsNamed, args);
  va_end(args);
  MakePresetFromPairs(name, pairs);
}

void IPlugBase::MakePresetFromDefaults(const char* name) {
  PresetSlot* slot = FirstUnfilledSlot(*this);
  if (!slot) return;
  FillSlot(this, slot, name, DefaultValues(*this));
}

void IPlugBase::MakePresetAtFromNamedParams(int index, const char* name, int nParamsNamed, ...) {
  va_list args;
  va_start(args, nParamsNamed);
  const std::vector<PresetPair> pairs = ReadPairList(*this, nParamsNamed, args);
  va_end(args);
  MakePresetAtFromPairs(index, name, pairs);
}

void IPlugBase::FillPresetFromNamedParams(PresetSlot* slot, const char* name, int nParamsNamed,
                                          ...) {
  va_list args;
  va_start(args, nParamsNamed);
  const std::vector<PresetPair> pairs = ReadPairList(*this, nParamsNamed, args);
  va_end(args);
  FillPresetFromPairs(slot, name, pairs);
}

void IPlugBase::FillPresetFromDefaults(PresetSlot* slot, const char* name) {
  if (!slot) return;
  FillSlot(this, slot, name, DefaultValues(*this));
}

void IPlugBase::AppendPresetFromNamedParams(const char* name, int nParamsNamed, ...) {
  va_list args;
  va_start(args, nParamsNamed);
  const std::vector<PresetPair> pairs = ReadPairList(*this, nParamsNamed, args);
  va_end(args);
  AppendPresetFromPairs(name, pairs);
}

void IPlugBase::MakePresetFromValues(const char* name, std::span<const double> values) {
  PresetSlot* slot = FirstUnfilledSlot(*this);
  if (!slot) return;
  std::vector<double> all(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) {
    all[static_cast<size_t>(i)] = static_cast<size_t>(i) < values.size()
                                      ? values[static_cast<size_t>(i)]
                                      : GetParam(i)->mCurrent;
  }
  FillSlot(this, slot, name, all);
}

void IPlugBase::MakePresetFromPairs(const char* name, std::span<const PresetPair> pairs) {
  PresetSlot* slot = FirstUnfilledSlot(*this);
  if (!slot) return;
  FillSlot(this, slot, name, ValuesFromPairs(*this, pairs));
}

void IPlugBase::MakePresetAtFromPairs(int index, const char* name,
                                      std::span<const PresetPair> pairs) {
  PresetSlot* slot = mPresetSlots.Get(index);
  if (!slot) return;
  FillSlot(this, slot, name, ValuesFromPairs(*this, pairs));
}

void IPlugBase::FillPresetFromPairs(PresetSlot* slot, const char* name,
                                    std::span<const PresetPair> pairs) {
  if (!slot) return;
  FillSlot(this, slot, name, ValuesFromPairs(*this, pairs));
}

void IPlugBase::AppendPresetFromPairs(const char* name, std::span<const PresetPair> pairs) {
  auto* slot = new PresetSlot;
  slot->mAppended = true;
  if (!mPresetSlots.Add(slot)) {
    delete slot;
    return;
  }
  FillSlot(this, slot, name, ValuesFromPairs(*this, pairs));
}

void IPlugBase::DropEmptyPresets() {
  // From the back, so the indices still to visit do not move.
  for (int i = mPresetSlots.GetSize() - 1; i >= 0; --i) {
    if (!mPresetSlots.Get(i)->mInitialized) mPresetSlots.Delete(i, true);
  }
}
