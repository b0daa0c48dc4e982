// The settings chunk as a host uses it: a saved state comes back value for value and saves to the
// same bytes; any record, however wrong, leaves both bound pairs in order and restores the same
// way every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "IParam.h"
#include "StateChunk.h"
#include "ValidationHost.h"

namespace {

constexpr int kHeaderBytes = 56;

class StateRoundTripTest : public MalvorenHostTest {};

/** A value of param's own range, on its host control's grid once written. */
double RandomValueOf(const MalvorenParamSpec& spec, std::mt19937& random) {
  double max = spec.mMax;
  if (spec.mKind != kParamKindDouble) {
    if (max <= spec.mMin) max = spec.mMin + 1;
    return std::uniform_int_distribution<int>(static_cast<int>(spec.mMin),
                                              static_cast<int>(max))(random);
  }
  return std::uniform_real_distribution<double>(spec.mMin, max)(random);
}

void RandomiseEveryParameter(HostDriver& driver, std::mt19937& random) {
  for (const MalvorenParamSpec& spec : kMalvorenParamTable)
    driver.HostSet(spec.mIndex, RandomValueOf(spec, random));
}

std::vector<double> Values(Malvoren& plug) {
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i) values.push_back(plug.GetParam(i)->mCurrent);
  return values;
}

/** One step of a host control's 32-bit grid over param's range. */
double HostStep(Malvoren& plug, int param) {
  const IParam* p = plug.GetParam(param);
  return (p->mHighest - p->mLowest) / 2147483647.0 * 2;
}

double StoredValue(const std::vector<uint8_t>& record, int param) {
  double value = 0.0;
  std::memcpy(&value, record.data() + kHeaderBytes + 8 * param, sizeof value);
  return value;
}

/**
 * Saves the state driver holds, moves every parameter, restores the save: every value comes back
 * (within a host step) and saves to the same bytes; then reads the saved values through the
 * plug-in's own state read, twice, after moving every parameter again: the same bytes each time.
 */
void ExpectSavedStateComesBack(HostDriver& driver, std::mt19937& random, const std::string& where) {
  const std::vector<uint8_t> saved = driver.Save();
  ASSERT_EQ(saved.size(), static_cast<size_t>(kHeaderBytes + 8 * kNumParams));
  const std::vector<double> before = Values(driver.Plug());
  RandomiseEveryParameter(driver, random);
  ASSERT_EQ(driver.Restore(saved), kRtasNoErr);
  const std::vector<double> after = Values(driver.Plug());
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_NEAR(after[i], before[i], HostStep(driver.Plug(), i)) << where << ", parameter " << i;
  EXPECT_EQ(driver.Save(), saved) << where;

  StateChunk chunk;
  ASSERT_TRUE(chunk.Append(saved.data() + kHeaderBytes, 8 * kNumParams));
  for (int pass = 0; pass < 2; ++pass) {
    RandomiseEveryParameter(driver, random);
    EXPECT_EQ(driver.Plug().ReadState(&chunk, 0), 8 * kNumParams);
    StateChunk written;
    ASSERT_TRUE(driver.Plug().WriteState(&written));
    ASSERT_EQ(written.Size(), chunk.Size());
    EXPECT_EQ(std::memcmp(written.Data(), chunk.Data(), static_cast<size_t>(chunk.Size())), 0)
        << where << ", read pass " << pass;
  }
}

TEST_F(StateRoundTripTest, ASavedStateComesBackAfterEveryParameterMovedAndSavesToTheSameBytes) {
  std::mt19937 random(21);
  for (int round = 0; round < 20; ++round) {
    HostDriver driver(48000);
    RandomiseEveryParameter(driver, random);
    ExpectSavedStateComesBack(driver, random, "round " + std::to_string(round));
  }
}

TEST_F(StateRoundTripTest, TheDefaultsOffTheHostGridComeBackAndSaveToTheSameBytes) {
  std::mt19937 random(22);
  HostDriver driver(48000);
  ExpectSavedStateComesBack(driver, random, "defaults");
}

TEST_F(StateRoundTripTest, AnyRecordLeavesBothPairsInOrderAndRestoresTheSameWhenRepeated) {
  std::mt19937 random(8);
  HostDriver driver(44100);
  const std::vector<uint8_t> blank = driver.Save();
  auto recordOf = [&](const std::vector<double>& values) {
    std::vector<uint8_t> record = blank;
    std::memcpy(record.data() + kHeaderBytes, values.data(), 8 * values.size());
    return record;
  };

  std::vector<std::vector<double>> cases;
  // Both pairs crossed as far as they go: once restored alternately as one order and the other.
  std::vector<double> crossed(kNumParams, 0.0);
  for (int i = 0; i < kNumParams; ++i) crossed[i] = StoredValue(blank, i);
  crossed[kLowCut] = 22000.0;
  crossed[kHighCut] = 10.0;
  crossed[kRangeMin] = 0.0;
  crossed[kRangeMax] = -24.0;
  cases.push_back(crossed);
  const double wild[] = {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -1e300,
                         -1.0,
                         0.0,
                         1e300};
  for (int n = 0; n < 60; ++n) {
    std::vector<double> values(kNumParams);
    for (int i = 0; i < kNumParams; ++i) {
      const MalvorenParamSpec* spec = FindMalvorenParamSpec(i);
      const bool outside = !spec || std::uniform_int_distribution<int>(0, 5)(random) == 0;
      values[i] = outside ? wild[std::uniform_int_distribution<size_t>(0, 5)(random)]
                          : RandomValueOf(*spec, random);
    }
    cases.push_back(values);
  }

  for (size_t n = 0; n < cases.size(); ++n) {
    const std::vector<uint8_t> record = recordOf(cases[n]);
    std::vector<double> first;
    for (int pass = 0; pass < 3; ++pass) {
      ASSERT_EQ(driver.Restore(record), kRtasNoErr);
      Malvoren& plug = driver.Plug();
      const std::vector<double> values = Values(plug);
      const std::string where = "record " + std::to_string(n) + ", pass " + std::to_string(pass);
      EXPECT_LE(values[kLowCut], values[kHighCut] + HostStep(plug, kHighCut)) << where;
      EXPECT_LE(values[kRangeMin], values[kRangeMax] + HostStep(plug, kRangeMax)) << where;
      for (int i = 0; i < kNumParams; ++i) {
        const IParam* p = plug.GetParam(i);
        if (p->mKind == kParamKindNone) continue;
        EXPECT_TRUE(std::isfinite(values[i]) && values[i] >= p->mLowest && values[i] <= p->mHighest)
            << where << ", parameter " << i << " = " << values[i];
      }
      if (pass == 0) {
        first = values;
      } else {
        EXPECT_EQ(values, first) << where;
      }
    }
  }
}

}  // namespace
