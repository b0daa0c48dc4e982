#pragma once

#include <cstdio>
#include <vector>

#include "FakeHostPlug.h"

/**
 * A plug-in with 38 parameters laid out like the real one for the state and preset tests: a
 * double -24..24 dB, an integer switch, a double 10..22000 Hz, a three-value enumeration, a
 * double -30..-5 (all of its range below 0), doubles "P5" .. "P29" over -100..100 (default i),
 * and eight unconfigured ones. Each change call records every parameter's value at that moment,
 * so a test can see what the handler saw.
 */
class StatePlug : public FakeHostPlug {
 public:
  static constexpr int kNumParams = 38;
  static constexpr int kNumConfigured = 30;
  enum { kGain = 0, kSwitch, kCut, kMode, kNegative };

  struct ChangeCall {
    int index;
    std::vector<double> values;
  };

  explicit StatePlug(int nPresets = 2) : FakeHostPlug(kNumParams, "2-1", nPresets) {
    GetParam(kGain)->ConfigureDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB");
    GetParam(kSwitch)->ConfigureInt("Switch", 0, 0, 1);
    GetParam(kCut)->ConfigureDouble("Cut", 300.0, 10.0, 22000.0, 1.0, "Hz", "", 2.0);
    IParam* mode = GetParam(kMode);
    mode->ConfigureEnum("Mode", 0, 3);
    mode->AddDisplayText(0, "A");
    mode->AddDisplayText(1, "B");
    mode->AddDisplayText(2, "C");
    GetParam(kNegative)->ConfigureDouble("Negative", -10.0, -30.0, -5.0, 1.0);
    for (int i = kNegative + 1; i < kNumConfigured; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "P%d", i);
      GetParam(i)->ConfigureDouble(name, i, -100.0, 100.0, 0.5);
    }
  }

  void ApplyParamChange(int index) override {
    WDL_MutexLock lock(&mPlugMutex);
    mChangeCalls.push_back({index, Values()});
  }

  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->mCurrent);
    return values;
  }

  void SetValues(const std::vector<double>& values) {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->mCurrent = values[static_cast<size_t>(i)];
  }

  /** The change calls' indices, in order. */
  std::vector<int> ChangeIndices() const {
    std::vector<int> indices;
    for (const ChangeCall& call : mChangeCalls) indices.push_back(call.index);
    return indices;
  }

  std::vector<ChangeCall> mChangeCalls;
};

/** 0, 1, ..., count - 1: every parameter's change call in index order. */
inline std::vector<int> AllIndices(int count) {
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) indices.push_back(i);
  return indices;
}

/** The doubles of a chunk in the plain layout, from byte pos on. */
inline std::vector<double> ChunkDoubles(const StateChunk& chunk, int pos = 0) {
  std::vector<double> values;
  double value;
  while (chunk.Read(pos, &value, sizeof value)) {
    values.push_back(value);
    pos += static_cast<int>(sizeof value);
  }
  return values;
}
