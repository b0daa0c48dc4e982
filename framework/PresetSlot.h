#pragma once

#include <span>  // the typed preset makers take std::span<const PresetPair>

#include "StateChunk.h"

/**
 * Marks a preset value the caller of a preset maker did not give: the entry takes the
 * parameter's current value instead. Compared exactly (bit pattern 0x3E7AD742AEBDA37D).
 */
inline constexpr double kPresetValueNotGiven = 9.999e-8;

/** One preset: a name and the parameter values in the state-chunk layout. */
struct PresetSlot {
  static constexpr int kNameSize = 256;  // 255 characters and the terminator

  bool mInitialized = false;  // the slot holds a preset
  char mName[kNameSize] = {};
  StateChunk mValues;
  bool mAppended = false;  // added at run time behind the constructed slots; nothing reads it
};

/**
 * One (parameter index, plain value) pair for the typed preset makers. The value is a double
 * whatever the parameter's kind, so an integer and a double parameter can share one list:
 * {kMode, 2}, {kLowCut, 300.0}.
 */
struct PresetPair {
  constexpr PresetPair() = default;
  constexpr PresetPair(int index, double value) : mIndex(index), mValue(value) {}
  constexpr PresetPair(int index, int value) : mIndex(index), mValue(value) {}

  int mIndex = 0;
  double mValue = 0.0;
};
