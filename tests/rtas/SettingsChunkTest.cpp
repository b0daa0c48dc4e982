// The settings chunk: the chunk list, save into the host's record, restore with the pushes to the
// host controls and the change counter, compare, and records that are short or hold bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "RtasProcessFixture.h"

namespace {

constexpr uint32_t kOtherId = FourCC("XXXX");
constexpr int kHeader = SFicPlugInChunk::kHeaderSize;
constexpr double kCodeSpan = 4294967295.0;

SFicPlugInChunk* RecordOf(std::vector<uint8_t>& bytes) {
  return reinterpret_cast<SFicPlugInChunk*>(bytes.data());
}

int32_t SizeField(const std::vector<uint8_t>& bytes) {
  int32_t size;
  std::memcpy(&size, bytes.data(), sizeof size);
  return size;
}

double StoredValue(const std::vector<uint8_t>& bytes, int param) {
  double value;
  std::memcpy(&value, bytes.data() + kHeader + 8 * param, sizeof value);
  return value;
}

void StoreValue(std::vector<uint8_t>& bytes, int param, double value) {
  std::memcpy(bytes.data() + kHeader + 8 * param, &value, sizeof value);
}

/** A record exactly as large as its size field says, the ID set, values zero. */
std::vector<uint8_t> MakeRecord(int32_t size, uint32_t id = FourCC("QRM7")) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, kHeader)), 0);
  std::memcpy(bytes.data(), &size, sizeof size);
  std::memcpy(bytes.data() + SFicPlugInChunk::kChunkIdOffset, &id, sizeof id);
  return bytes;
}

class SettingsChunk : public RtasProcessFixture {
 protected:
  void SetUp() override {
    RtasProcessFixture::SetUp();
    Initialize();
  }
  IParam* Param(int index) { return plug->GetParam(index); }
};

TEST_F(SettingsChunk, OneChunkAtIndexOne) {
  int32_t count = 0;
  EXPECT_EQ(process->GetChunkCount(&count), kRtasNoErr);
  EXPECT_EQ(count, 1);
  for (int index : {-1, 0, 1, 2}) {
    uint32_t id = kOtherId;
    const RtasStatus status = process->GetChunkIdAt(index, &id);
    EXPECT_EQ(status, index == 1 ? kRtasNoErr : kRtasErrNoSuchChunk) << index;
    EXPECT_EQ(id, index == 1 ? kChunkId : kOtherId) << index;
  }
}

TEST_F(SettingsChunk, SaveWritesTheSizeAndTheStateAndNoOtherHeaderByte) {
  int32_t size = -1;
  EXPECT_EQ(process->GetStateChunkSize(kOtherId, &size), kRtasErrNoSuchChunk);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(process->GetStateChunkSize(kChunkId, &size), kRtasNoErr);
  EXPECT_EQ(size, 360);  // 38 doubles behind the 56-byte header

  Param(RtasTestPlug::kGain)->mCurrent = 6.3;
  Param(RtasTestPlug::kSteps)->mCurrent = -4.0;
  const std::vector<uint8_t> saved = process->HostSaveChunk(kChunkId);
  ASSERT_EQ(saved.size(), 360u);
  EXPECT_EQ(SizeField(saved), 360);
  for (int at = 4; at < kHeader; ++at) {
    if (at >= SFicPlugInChunk::kChunkIdOffset && at < SFicPlugInChunk::kChunkIdOffset + 4) continue;
    EXPECT_EQ(saved[static_cast<size_t>(at)], CProcess::kHostFieldFill) << at;
  }
  for (int i = 0; i < plug->NParams(); ++i) EXPECT_EQ(StoredValue(saved, i), Param(i)->mCurrent);

  std::vector<uint8_t> untouched(360, 0x11);
  EXPECT_EQ(process->GetStateChunk(kOtherId, RecordOf(untouched)), kRtasErrNoSuchChunk);
  EXPECT_EQ(untouched, std::vector<uint8_t>(360, 0x11));
  EXPECT_EQ(process->GetStateChunk(kChunkId, nullptr), kRtasErrNoSuchChunk);
  EXPECT_EQ(process->SetStateChunk(kChunkId, nullptr), kRtasErrNoSuchChunk);
}

TEST_F(SettingsChunk, ARestoredInstanceHoldsTheSavedValuesItsHostControlsStandFor) {
  Param(RtasTestPlug::kGain)->mCurrent = 6.3;  // between two control values
  Param(RtasTestPlug::kSteps)->mCurrent = -4.0;
  Param(RtasTestPlug::kMode)->mCurrent = 1.0;
  Param(6)->mCurrent = 42.125;  // a double 0 .. 100
  std::vector<uint8_t> saved = process->HostSaveChunk(kChunkId);

  auto fresh = std::make_unique<IPlugProcessRTAS>(kChunkId);
  fresh->InitializeEffect(1, 1, 48000);
  auto* restored = static_cast<RtasTestPlug*>(fresh->FetchPlug());
  restored->mChangeCalls.clear();
  uint32_t id = 0;
  std::memcpy(&id, saved.data() + SFicPlugInChunk::kChunkIdOffset, sizeof id);
  ASSERT_EQ(fresh->SetStateChunk(id, RecordOf(saved)), kRtasNoErr);

  for (int i = 0; i < RtasTestPlug::kNumConfigured; ++i) {
    const IParam* param = restored->GetParam(i);
    CPluginControl* control = fresh->ControlAtIndex(i + 2);
    if (param->mKind == kParamKindDouble) {
      // The saved value itself, which the control stands for to within its step: the echo of
      // the restore's push does not move it onto the control's grid.
      const double resolution = (param->mHighest - param->mLowest) / kCodeSpan;
      EXPECT_EQ(param->mCurrent, Param(i)->mCurrent) << i;
      EXPECT_NEAR(dynamic_cast<CPluginControl_Continuous*>(control)->CurrentContinuousValue(),
                  param->mCurrent, resolution)
          << i;
    } else {
      EXPECT_EQ(param->mCurrent, Param(i)->mCurrent) << i;
      EXPECT_EQ(param->mCurrent,
                dynamic_cast<CPluginControl_Discrete*>(control)->CurrentDiscreteValue())
          << i;
    }
  }
  EXPECT_NEAR(restored->mGainControl->GetNormValue(), (6.3 + 24.0) / 48.0, 1e-6);
  // The restore runs the handler for all 38, then every echo once more for the 30 controls.
  EXPECT_EQ(restored->mChangeCalls.size(), 38u + 30u);
}

TEST_F(SettingsChunk, StoredValuesOutsideTheRangeOrNotNumbersNeverReachAControlAsSuch) {
  std::vector<uint8_t> record = process->HostSaveChunk(kChunkId);
  const double gainBefore = Param(RtasTestPlug::kGain)->mCurrent;
  StoreValue(record, RtasTestPlug::kGain, std::numeric_limits<double>::quiet_NaN());
  StoreValue(record, RtasTestPlug::kSteps, -99.0);
  StoreValue(record, 6, std::numeric_limits<double>::infinity());
  StoreValue(record, 4, -std::numeric_limits<double>::infinity());  // an integer 0 .. 10
  ASSERT_EQ(process->SetStateChunk(kChunkId, RecordOf(record)), kRtasNoErr);

  struct Case {
    int param;
    double expected;
  };
  for (Case c : {Case{RtasTestPlug::kGain, gainBefore}, Case{RtasTestPlug::kSteps, -5.0},
                 Case{6, 100.0}, Case{4, 0.0}}) {
    // The value as the control represents it: a double within the control's resolution.
    EXPECT_NEAR(Param(c.param)->mCurrent, c.expected, 1e-6) << c.param;
    CPluginControl* control = process->ControlAtIndex(c.param + 2);
    const double shown =
        Param(c.param)->mKind == kParamKindDouble
            ? dynamic_cast<CPluginControl_Continuous*>(control)->CurrentContinuousValue()
            : dynamic_cast<CPluginControl_Discrete*>(control)->CurrentDiscreteValue();
    EXPECT_NEAR(shown, c.expected, 1e-6) << c.param;
  }
}

TEST_F(SettingsChunk, ARestoreCountsOneChangeBesidesTheLibrarysOwnPerStoredValue) {
  std::vector<uint8_t> record = process->HostSaveChunk(kChunkId);
  uint32_t before = process->GetChangeCounter();
  process->SetStateChunk(kChunkId, RecordOf(record));
  EXPECT_EQ(process->GetChangeCounter(), before + 1 + RtasTestPlug::kNumConfigured);

  process->SetControlWriteMode(ControlWriteMode::kHostMessage);
  before = process->GetChangeCounter();
  process->SetStateChunk(kChunkId, RecordOf(record));
  EXPECT_EQ(process->GetChangeCounter(), before + 1);
  EXPECT_EQ(process->PendingHostMessages(), RtasTestPlug::kNumConfigured);
  process->Idle();
  EXPECT_EQ(process->GetChangeCounter(), before + 1 + RtasTestPlug::kNumConfigured);
}

// A stored fraction of an integer parameter (another version, a hand-made record) is held as it
// was read until its host control's value comes back: the whole number toward zero, which the
// next save keeps. In both ways the library passes the restore's pushes on.
TEST_F(SettingsChunk, AnIntegerRestoredAsAFractionComesBackAndSavesAsItsWholeNumber) {
  const struct {
    double stored, kept;
  } cases[] = {{0.6, 0.0}, {-0.6, 0.0}, {2.6, 2.0}, {-3.7, -3.0}};
  for (ControlWriteMode mode : {ControlWriteMode::kDirect, ControlWriteMode::kHostMessage}) {
    process->SetControlWriteMode(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.stored) +
                   (mode == ControlWriteMode::kDirect ? ", direct" : ", held until idle"));
      std::vector<uint8_t> record = process->HostSaveChunk(kChunkId);
      StoreValue(record, RtasTestPlug::kSteps, c.stored);
      ASSERT_EQ(process->SetStateChunk(kChunkId, RecordOf(record)), kRtasNoErr);
      process->Idle();
      EXPECT_EQ(Param(RtasTestPlug::kSteps)->mCurrent, c.kept);
      EXPECT_EQ(ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps)->CurrentDiscreteValue(),
                c.kept);
      EXPECT_EQ(StoredValue(process->HostSaveChunk(kChunkId), RtasTestPlug::kSteps), c.kept);
    }
  }
}

// While the host holds written values until idle, a restore follows an edit and an earlier
// restore whose values have not come back yet. When they do, they change nothing the last restore
// set: the handler never sees them, and the state saves as the last record.
TEST_F(SettingsChunk, EchoesOfValuesSentBeforeARestoreChangeNothingItSet) {
  const std::vector<uint8_t> last = process->HostSaveChunk(kChunkId);
  std::vector<uint8_t> earlier = last;
  StoreValue(earlier, RtasTestPlug::kGain, 6.3);
  StoreValue(earlier, RtasTestPlug::kSteps, -4.0);
  StoreValue(earlier, RtasTestPlug::kMode, 0.0);
  process->SetControlWriteMode(ControlWriteMode::kHostMessage);
  Param(RtasTestPlug::kGain)->mCurrent = -10.0;
  plug->ReportParamChange(RtasTestPlug::kGain, 0.0);
  ASSERT_EQ(process->SetStateChunk(kChunkId, RecordOf(earlier)), kRtasNoErr);
  std::vector<uint8_t> record = last;
  ASSERT_EQ(process->SetStateChunk(kChunkId, RecordOf(record)), kRtasNoErr);

  plug->mChangeCalls.clear();
  process->Idle();
  EXPECT_EQ(process->PendingHostMessages(), 0);
  for (const RtasTestPlug::ChangeCall& call : plug->mChangeCalls)
    EXPECT_EQ(call.value, StoredValue(last, call.index)) << call.index;
  // The last restore's own values did come back, once each.
  EXPECT_EQ(plug->mChangeCalls.size(), static_cast<size_t>(RtasTestPlug::kNumConfigured));
  EXPECT_EQ(process->HostSaveChunk(kChunkId), last);
  EXPECT_EQ(ControlOf<CPluginControl_Discrete>(RtasTestPlug::kSteps)->CurrentDiscreteValue(),
            StoredValue(last, RtasTestPlug::kSteps));
}

TEST_F(SettingsChunk, ARestoreReadsNoMoreThanTheSizeFieldClaims) {
  // Each record is allocated exactly as large as its size field: reading past it would show.
  Param(RtasTestPlug::kGain)->mCurrent = 5.0;
  Param(RtasTestPlug::kSteps)->mCurrent = 3.0;
  Param(RtasTestPlug::kMode)->mCurrent = 2.0;
  struct Case {
    int32_t size;
    double gain, steps, mode;  // what the restore leaves
  };
  // No state bytes: the first value missing is read as 0.0 and the rest stay. Two values: the
  // third is the first missing one.
  for (Case c : {Case{0, 0.0, 3.0, 2.0}, Case{-9, 0.0, 3.0, 2.0}, Case{kHeader, 0.0, 3.0, 2.0},
                 Case{kHeader + 16, -7.5, 1.0, 0.0}}) {
    Param(RtasTestPlug::kGain)->mCurrent = 5.0;
    Param(RtasTestPlug::kSteps)->mCurrent = 3.0;
    Param(RtasTestPlug::kMode)->mCurrent = 2.0;
    std::vector<uint8_t> record = MakeRecord(c.size);
    if (c.size >= kHeader + 16) {
      StoreValue(record, 0, -7.5);
      StoreValue(record, 1, 1.0);
    }
    EXPECT_EQ(process->SetStateChunk(kChunkId, RecordOf(record)), kRtasNoErr) << c.size;
    EXPECT_NEAR(Param(RtasTestPlug::kGain)->mCurrent, c.gain, 1e-6) << c.size;
    EXPECT_EQ(Param(RtasTestPlug::kSteps)->mCurrent, c.steps) << c.size;
    EXPECT_EQ(Param(RtasTestPlug::kMode)->mCurrent, c.mode) << c.size;
  }

  // A record claiming more than the state uses: the rest is not read.
  std::vector<uint8_t> saved = process->HostSaveChunk(kChunkId);
  const int32_t claimed = 1 << 30;
  std::memcpy(saved.data(), &claimed, sizeof claimed);
  EXPECT_EQ(process->SetStateChunk(kChunkId, RecordOf(saved)), kRtasNoErr);
  std::vector<uint8_t> wrongId = process->HostSaveChunk(kChunkId);
  EXPECT_EQ(process->SetStateChunk(kOtherId, RecordOf(wrongId)), kRtasErrNoSuchChunk);
}

TEST_F(SettingsChunk, CompareMatchesAFreshSaveAndNothingAfterAChangeOrInAShortRecord) {
  Param(RtasTestPlug::kGain)->mCurrent = 6.3;
  std::vector<uint8_t> saved = process->HostSaveChunk(kChunkId);
  bool matches = false;
  EXPECT_EQ(process->CompareStateChunk(RecordOf(saved), &matches), kRtasNoErr);
  EXPECT_TRUE(matches);

  struct Case {
    double gain;
    bool matches;
  };
  for (Case c : {Case{6.3 + 1e-7, true}, Case{6.3 + 1e-4, false}, Case{7.0, false}}) {
    Param(RtasTestPlug::kGain)->mCurrent = c.gain;
    EXPECT_EQ(process->CompareStateChunk(RecordOf(saved), &matches), kRtasNoErr);
    EXPECT_EQ(matches, c.matches) << c.gain;
  }
  Param(RtasTestPlug::kGain)->mCurrent = 6.3;

  // One double short, or no state at all: no match, and nothing read past the record.
  for (int32_t size : {360 - 8, kHeader, 8}) {
    std::vector<uint8_t> shortRecord(saved.begin(), saved.begin() + std::max(size, kHeader));
    std::memcpy(shortRecord.data(), &size, sizeof size);
    matches = true;
    EXPECT_EQ(process->CompareStateChunk(RecordOf(shortRecord), &matches), kRtasNoErr) << size;
    EXPECT_FALSE(matches) << size;
  }

  std::vector<uint8_t> other = MakeRecord(360, kOtherId);
  matches = true;
  EXPECT_EQ(process->CompareStateChunk(RecordOf(other), &matches), kRtasErrNoSuchChunk);
  EXPECT_TRUE(matches);
  EXPECT_EQ(process->CompareStateChunk(nullptr, &matches), kRtasErrNoSuchChunk);
}

}  // namespace
