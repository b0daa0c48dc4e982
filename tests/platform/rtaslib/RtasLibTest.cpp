// The host-library stand-in on its own: the control value mapping, the two write modes, the
// engine's answers and the MIDI client.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "AudioEngine.h"
#include "CEffectProcessRTAS.h"
#include "CPluginControl.h"
#include "CProcessGroupInterface.h"
#include "DirectMidiClient.h"

namespace {

// Control codes span the whole signed 32-bit range. The mapping tests expect a control's minimum
// at the lowest code and its maximum at the highest, whatever the range between them.
constexpr int32_t kLowestCode = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighestCode = std::numeric_limits<int32_t>::max();

// Each integer must survive the trip to a code and back. The ranges cover the two-value case, one
// that crosses zero, and a wide one of 2001 values. In 0..1 the two values are the two ends of the
// code range.
TEST(RtasControlMapping, DiscreteSpreadsItsRangeAndReadsBackEveryInteger) {
  struct Case {
    int32_t min, max;
  };
  for (Case range : {Case{0, 1}, Case{-3, 4}, Case{0, 29}, Case{-1000, 1000}}) {
    CPluginControl_Discrete control(FourCC(" ld "), "p", range.min, range.max, range.min, true);
    EXPECT_EQ(control.ToControlValue(range.min), kLowestCode);
    EXPECT_EQ(control.ToControlValue(range.max), kHighestCode);
    for (int32_t v = range.min; v <= range.max; ++v) {
      // CurrentDiscreteValue takes no code but reads the cached one, so each code has to be stored
      // before it can be read back.
      control.SetCachedValue(control.ToControlValue(v));
      EXPECT_EQ(control.CurrentDiscreteValue(), v) << range.min << ".." << range.max;
    }
    // Values outside the range are held at the nearer end, not wrapped: for 0..29, 34 gives the
    // highest code and -5 the lowest.
    EXPECT_EQ(control.ToControlValue(range.max + 5), kHighestCode);
    EXPECT_EQ(control.ToControlValue(range.min - 5), kLowestCode);
  }
}

// Codes that ToControlValue never produces for an integer still have to read as one. Over 0..2,
// code -1 lies 2147483647/4294967295 of the way up, so it stands for about 0.9999999998. Rounding
// gives 1 where truncation would give 0.
TEST(RtasControlMapping, DiscreteReadsTheNearestIntegerOfAnyCode) {
  CPluginControl_Discrete control(1, "p", 0, 2, 0, true);
  control.SetCachedValue(-1);  // the middle of the range, just below it: 1
  EXPECT_EQ(control.CurrentDiscreteValue(), 1);
  control.SetCachedValue(kLowestCode + 1);
  EXPECT_EQ(control.CurrentDiscreteValue(), 0);
}

// A linear control is as fine as the code range allows: 19980 spread over 4294967295 steps, about
// 0.0000047 each. A value such as 123.456 must therefore come back with its fraction.
TEST(RtasControlMapping, LinearReadsBackAtThirtyTwoBitResolutionWithoutStepRounding) {
  CPluginControl_Linear control(1, "f", 20.0, 20000.0, 1.0, 100.0, true, kPrefixNone, kPrefixExa);
  const double resolution = (20000.0 - 20.0) / 4294967295.0;
  EXPECT_EQ(control.ToControlValue(20.0), kLowestCode);
  EXPECT_EQ(control.ToControlValue(20000.0), kHighestCode);
  EXPECT_NEAR(control.CurrentContinuousValue(), 100.0, resolution);  // the default
  for (double v : {20.0, 123.456, 999.5, 19999.99, 20000.0}) {
    control.SetCachedValue(control.ToControlValue(v));
    // Rounding to the nearest code is off by at most half a step. The extra 1e-12 leaves room for
    // floating-point error in the arithmetic.
    EXPECT_NEAR(control.CurrentContinuousValue(), v, resolution / 2 + 1e-12) << v;
  }
  EXPECT_EQ(control.ToControlValue(1e9), kHighestCode);
  // NaN compares false with everything, so limiting by comparison alone may let it through to the
  // integer conversion, which is undefined for NaN. The mapping has to give it a definite code,
  // the lowest.
  EXPECT_EQ(control.ToControlValue(std::nan("")), kLowestCode);
  EXPECT_EQ(control.LowestPrefix(), kPrefixNone);
  EXPECT_STREQ(kMetricPrefixes[control.HighestPrefix()].mText, "E");
  EXPECT_EQ(kMetricPrefixes[kPrefixExa].mFactor, 1e18);
}

// When minimum and maximum are equal, the range is zero and cannot serve as a divisor. Both the
// flat linear control and the list with a single entry must still give their one value.
TEST(RtasControlMapping, DegenerateRangesReadBackTheirMinimum) {
  CPluginControl_Linear flat(1, "f", 5.0, 5.0, 1.0, 5.0, true, kPrefixNone, kPrefixNone);
  EXPECT_EQ(flat.GetDefaultValue(), kLowestCode);
  EXPECT_EQ(flat.CurrentContinuousValue(), 5.0);
  CPluginControl_List single(1, "l", {"only"}, 0, true);
  EXPECT_EQ(single.CurrentDiscreteValue(), 0);
}

// A list runs from 0 to its number of entries minus one. With three entries, default index 2 is
// therefore the maximum and maps to the highest code.
TEST(RtasControlMapping, ListAndOnOffDefaults) {
  CPluginControl_List list(1, "Mode", {"Internal", "SideChain1", "SideChain2"}, 2, false);
  EXPECT_EQ(list.GetMax(), 2);
  EXPECT_EQ(list.GetDefaultValue(), kHighestCode);
  EXPECT_EQ(list.CurrentDiscreteValue(), 2);
  EXPECT_FALSE(list.IsAutomatable());
  EXPECT_EQ(list.Texts()[1], "SideChain1");

  CPluginControl_OnOff bypass(FourCC("bypa"), "Master Bypass\nByp", false, true);
  // The first character lands in the top byte: 'b', 'y', 'p', 'a' are 0x62, 0x79, 0x70, 0x61.
  EXPECT_EQ(bypass.GetID(), 0x62797061u);
  EXPECT_EQ(bypass.CurrentDiscreteValue(), 0);
  EXPECT_EQ(bypass.StateTexts(), (std::vector<std::string>{"off", "on"}));
}

// A process that records each value the library hands it back, with the control's value then.
class RecordingProcess : public CEffectProcessRTAS {
 public:
  // Control indices follow the order of the AppendControl calls and start at 1, so the bypass
  // switch must be appended first for SetMasterBypassIndex(1) to name it. The tests address the
  // 0..10 control as index 2.
  RecordingProcess() {
    AppendControl(new CPluginControl_OnOff(FourCC("bypa"), "Byp", false, true));
    SetMasterBypassIndex(1);
    AppendControl(new CPluginControl_Discrete(FourCC(" ld "), "a", 0, 10, 3, true));
  }
  // Takes a snapshot of the control's value and the change counter at the moment of the callback,
  // which lets a test see what the library did before the call and what it left until after.
  void ApplyHostValue(int index) override {
    applied.push_back({index, ControlAtIndex(index)->GetValue(), GetChangeCounter()});
    if (writeAgainOnApply) {
      // The flag is cleared before the write because the write can lead back into this method.
      // Left set, it would make each delivery cause another write without end.
      writeAgainOnApply = false;
      WriteControlValue(index, 7);
    }
  }
  struct Applied {
    int index;
    int32_t value;
    uint32_t counterBefore;
  };
  // One entry per callback, in order of arrival; an empty vector means that nothing has been
  // handed back.
  std::vector<Applied> applied;
  bool writeAgainOnApply = false;
};

// Engine settings, lifecycle events and MIDI records live outside the process objects and outlast
// them. Resetting on both sides of a test keeps, for example, a scripted block size from reaching
// the next one.
class RtasProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { rtaslib::ResetHost(); }
  void TearDown() override { rtaslib::ResetHost(); }
};

// With two controls the valid indices are 1 and 2, so 0, a negative index and one past the end are
// tried. A refused call must leave no trace: no event sent, no callback, no change counted.
TEST_F(RtasProcessTest, ControlIndicesStartAtOneAndInvalidOnesAreRefused) {
  RecordingProcess process;
  EXPECT_EQ(process.GetNumControls(), 2);
  EXPECT_EQ(process.ControlAtIndex(1)->GetID(), FourCC("bypa"));
  int32_t value = 0;
  for (int bad : {0, -1, 3}) {
    EXPECT_EQ(process.ControlAtIndex(bad), nullptr);
    EXPECT_EQ(process.WriteControlValue(bad, 1), kRtasErrBadControlIndex);
    EXPECT_EQ(process.HostSetControl(bad, 1), kRtasErrBadControlIndex);
    EXPECT_EQ(process.ReadControlValue(bad, &value), kRtasErrBadControlIndex);
    EXPECT_EQ(process.BeginControlGesture(bad), kRtasErrBadControlIndex);
  }
  EXPECT_TRUE(process.SentEvents().empty());
  EXPECT_TRUE(process.applied.empty());
  EXPECT_EQ(process.GetChangeCounter(), 0u);
}

// Direct writing is the mode a process starts in, as nothing is set here. The order is fixed:
// store the value, call ApplyHostValue, then raise the counter. Code in the callback can thus read
// the new value but still sees the old count.
TEST_F(RtasProcessTest, DirectWriteStoresAppliesAndCountsBeforeItReturns) {
  RecordingProcess process;
  auto* control = static_cast<CPluginControl_Discrete*>(process.ControlAtIndex(2));
  ASSERT_EQ(process.WriteControlValue(2, control->ToControlValue(5)), kRtasNoErr);
  ASSERT_EQ(process.applied.size(), 1u);
  EXPECT_EQ(process.applied[0].value, control->ToControlValue(5));  // stored before the callback
  EXPECT_EQ(process.applied[0].counterBefore, 0u);                  // counted after it
  EXPECT_EQ(process.GetChangeCounter(), 1u);
  int32_t read = 0;
  EXPECT_EQ(process.ReadControlValue(2, &read), kRtasNoErr);
  EXPECT_EQ(control->FromControlValue(read), 5);
  EXPECT_EQ(process.ReadControlDefault(2, &read), kRtasNoErr);
  EXPECT_EQ(control->FromControlValue(read), 3);
}

// In this mode a write only queues a message, and the callback and the count wait for idle time. A
// write made during a delivery joins the next round, so one idle call cannot loop for ever. The 11
// and 7 are raw control codes, not values in 0..10.
TEST_F(RtasProcessTest, HostMessageModeDeliversAtIdleAndWhatIdleSendsWaitsForTheNext) {
  RecordingProcess process;
  process.SetControlWriteMode(ControlWriteMode::kHostMessage);
  process.writeAgainOnApply = true;
  process.WriteControlValue(2, 11);
  EXPECT_TRUE(process.applied.empty());
  EXPECT_EQ(process.GetChangeCounter(), 0u);
  EXPECT_EQ(process.PendingHostMessages(), 1);

  process.Idle();  // the default idle callback is the library's idle work
  ASSERT_EQ(process.applied.size(), 1u);
  EXPECT_EQ(process.applied[0].value, 11);
  EXPECT_EQ(process.PendingHostMessages(), 1);  // the write made inside the delivery

  process.BaseIdle();
  ASSERT_EQ(process.applied.size(), 2u);
  EXPECT_EQ(process.applied[1].value, 7);
  EXPECT_EQ(process.GetChangeCounter(), 2u);
  // Both writes count as sent, the one made by the test and the one made inside the callback.
  ASSERT_EQ(process.SentEvents().size(), 2u);
  EXPECT_EQ(process.SentEvents()[1].mValue, 7);
}

// The record keeps the raw order of calls: an end without a begin, then two begins in a row, are
// neither refused nor merged. A test on gesture pairing can therefore rely on seeing what the
// plug-in really sent.
TEST_F(RtasProcessTest, GesturesAreRecordedAsTheyComePairedOrNot) {
  RecordingProcess process;
  process.EndControlGesture(2);
  process.BeginControlGesture(2);
  process.BeginControlGesture(2);
  process.WriteControlValue(2, 0);
  std::vector<ControlEvent::Kind> kinds;
  for (const ControlEvent& event : process.SentEvents()) kinds.push_back(event.mKind);
  EXPECT_EQ(kinds,
            (std::vector<ControlEvent::Kind>{ControlEvent::kEndGesture, ControlEvent::kBeginGesture,
                                             ControlEvent::kBeginGesture, ControlEvent::kWrite}));
}

// The flag depends on the index given to SetMasterBypassIndex, here 1. Moving control 2 to its
// highest code must neither set nor clear it.
TEST_F(RtasProcessTest, MasterBypassFlagFollowsTheBypassControl) {
  RecordingProcess process;
  EXPECT_FALSE(process.IsMasterBypassed());
  process.HostSetControl(1, kHighestCode);
  EXPECT_TRUE(process.IsMasterBypassed());
  process.HostSetControl(2, kHighestCode);  // another control leaves it alone
  EXPECT_TRUE(process.IsMasterBypassed());
  process.HostSetControl(1, kLowestCode);
  EXPECT_FALSE(process.IsMasterBypassed());
}

// Each output starts at -1, a value no default gives, so the checks prove that the callback wrote
// its answer as well as returning success. Since control indices start at 1, the answer 0 under
// the mouse names no control.
TEST_F(RtasProcessTest, LibraryDefaultsForUnansweredCallbacks) {
  RecordingProcess process;
  short automatable = -1;
  EXPECT_EQ(process.ReportControlAutomatable(2, &automatable), kRtasNoErr);
  EXPECT_EQ(automatable, 1);
  int under = -1;
  EXPECT_EQ(process.GetControlUnderMouse(HostPoint{}, &under), kRtasNoErr);
  EXPECT_EQ(under, 0);
  int32_t latency = -1;
  EXPECT_EQ(process.GetLatencySamples(&latency), kRtasNoErr);
  EXPECT_EQ(latency, 0);
}

// The engine's maximum counts only while the variable quantum is non-zero and the maximum is
// positive. Otherwise the block size is 32, as for variable 0 with maximum 1024, or variable 1
// with maximum -5.
TEST_F(RtasProcessTest, BlockSizeFromTheEngine) {
  struct Case {
    int32_t variable, maximum;
    int expected;
  };
  for (Case c : {Case{0, 1024, 32}, Case{1, 1024, 1024}, Case{1, 0, 32}, Case{1, -5, 32}}) {
    // The engine is set before the process is constructed, so each case sees its own settings from
    // the start.
    rtaslib::Engine().mVariableQuantum = c.variable;
    rtaslib::Engine().mMaximumQuantum = c.maximum;
    RecordingProcess process;
    EXPECT_EQ(process.GetMaxBlockSize(), c.expected) << c.variable << " " << c.maximum;
  }
}

// Bases are built from the root down and destroyed in reverse. The process lives in an inner scope
// because its destructors must have run before the list is compared.
TEST_F(RtasProcessTest, BasesRecordConstructionAndDestructionInOrder) {
  { RecordingProcess process; }
  EXPECT_EQ(rtaslib::LifecycleEvents(),
            (std::vector<std::string>{"CProcess", "CEffectProcess", "CEffectProcessRTAS",
                                      "~CEffectProcessRTAS", "~CEffectProcess", "~CProcess"}));
}

// RegisterHostControls may size things by channel count or sample rate, so all three must be in
// place when it runs. If the callback were never made, the vector would stay empty and the
// comparison would fail.
TEST_F(RtasProcessTest, InitializeEffectConfiguresBeforeTheCallback) {
  struct Initialised : RecordingProcess {
    void RegisterHostControls() override {
      seen = {GetNumInputs(), GetNumOutputs(), GetSampleRate()};
    }
    std::vector<int> seen;
  } process;
  process.InitializeEffect(2, 1, 48000);
  EXPECT_EQ(process.seen, (std::vector<int>{2, 1, 48000}));
}

// The notification arrives while the flag is still clear; calling the base handler is what sets
// it. An override that leaves out that call would leave the process reporting no side chain.
TEST_F(RtasProcessTest, SideChainNotificationsAndTheFlagTheLibrarysHandlersKeep) {
  struct Noted : RecordingProcess {
    void OnSideChainConnected() override {
      seen.push_back(IsSideChainConnected() ? 1 : 0);
      CEffectProcessRTAS::OnSideChainConnected();
      seen.push_back(IsSideChainConnected() ? 1 : 0);
    }
    std::vector<int> seen;
  } process;
  process.SetSideChainConnected(true);
  EXPECT_EQ(process.seen, (std::vector<int>{0, 1}));  // the library's handler sets the flag
  process.SetSideChainConnected(false);               // not overridden: the library's handler
  EXPECT_FALSE(process.IsSideChainConnected());
}

// The array handed to RenderBlock holds the main inputs followed by one side-chain slot. With two
// inputs that slot is index 2, and it is null until the flag is set, even though the host passes a
// side-chain buffer each time.
TEST_F(RtasProcessTest, RenderPassesTheSideChainAfterTheInputsWhileTheFlagIsSet) {
  struct Rendering : RecordingProcess {
    void RenderBlock(float** inputs, float** outputs, int frames) override {
      // Reading three pointers from a two-input process is valid because the extra slot is there
      // in both states.
      passed.assign(inputs, inputs + 3);
      // An int is thrown, not a std::exception, so Render must catch any type to turn it into an
      // error status and a counted failure.
      if (outputs[0] == nullptr) throw frames;
    }
    std::vector<float*> passed;
  } process;
  process.InitializeEffect(2, 1, 44100);
  float a = 0, b = 0, side = 0, out = 0;
  float* mains[] = {&a, &b};
  float* outputs[] = {&out};
  EXPECT_EQ(process.Render(mains, &side, outputs, 1), kRtasNoErr);
  EXPECT_EQ(process.passed, (std::vector<float*>{&a, &b, nullptr}));
  EXPECT_EQ(process.RenderInputCount(), 2);
  process.SetSideChainConnected(true);
  process.Render(mains, &side, outputs, 1);
  EXPECT_EQ(process.passed, (std::vector<float*>{&a, &b, &side}));
  EXPECT_EQ(process.RenderInputCount(), 3);

  float* noOutput[] = {nullptr};
  EXPECT_EQ(process.Render(mains, &side, noOutput, 1), kRtasErrRenderFailed);
  EXPECT_EQ(process.RenderFailures(), 1);
}

// Without overrides a process offers no chunks: the count is 0, asking for one fails, and a save
// gives an empty record. With overrides, the host asks for the size first, provides a record that
// big, and lets the process fill in the data behind the header.
TEST_F(RtasProcessTest, ChunkCallbacksDefaultToNoChunksAndTheHostSavesWhatAProcessGives) {
  RecordingProcess plain;
  int32_t count = -1;
  EXPECT_EQ(plain.GetChunkCount(&count), kRtasNoErr);
  EXPECT_EQ(count, 0);
  uint32_t id = 0;
  EXPECT_EQ(plain.GetChunkIdAt(1, &id), kRtasErrNoSuchChunk);
  EXPECT_TRUE(plain.HostSaveChunk(FourCC("QRM7")).empty());
  bool matches = true;
  EXPECT_EQ(plain.CompareStateChunk(nullptr, &matches), kRtasErrNoSuchChunk);

  struct Saving : RecordingProcess {
    RtasStatus GetStateChunkSize(uint32_t, int32_t* size) override {
      *size = SFicPlugInChunk::kHeaderSize + 4;
      return kRtasNoErr;
    }
    RtasStatus GetStateChunk(uint32_t, SFicPlugInChunk* record) override {
      auto* bytes = reinterpret_cast<uint8_t*>(record);
      // Only the bytes after the header are written. The header belongs to the host, which the
      // fill value and ID checked below confirm.
      for (int i = 0; i < 4; ++i) bytes[SFicPlugInChunk::kHeaderSize + i] = uint8_t(i + 1);
      return kRtasNoErr;
    }
  } saving;
  const std::vector<uint8_t> record = saving.HostSaveChunk(FourCC("QRM7"));
  // A 56-byte header plus 4 data bytes. The last data byte, written with i = 3, is at 56 + 3 = 59
  // and holds 4.
  ASSERT_EQ(record.size(), 60u);
  uint32_t written = 0;
  std::memcpy(&written, record.data() + SFicPlugInChunk::kChunkIdOffset, 4);
  EXPECT_EQ(written, FourCC("QRM7"));  // the host writes the ID, not the process
  EXPECT_EQ(record[4], CProcess::kHostFieldFill);
  EXPECT_EQ(record[59], 4);
}

// The engine grants kinds up to the scripted limit: with 5, kind 7 is refused and the pointer
// stays null, while kind 5 gets a client. Both attempts are logged, so a test can follow how a
// plug-in falls back from one kind to another.
TEST_F(RtasProcessTest, MidiRegistrationFollowsTheScript) {
  RecordingProcess process;
  rtaslib::Engine().mHighestGrantedMidiKind = 5;
  DirectMidiClient* client = nullptr;
  EXPECT_NE(process.RegisterDirectMidiClient(7, &client), kRtasNoErr);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(process.RegisterDirectMidiClient(5, &client), kRtasNoErr);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->Kind(), 5);
  EXPECT_EQ(rtaslib::LastMidiClient(), client);
  EXPECT_EQ(rtaslib::MidiRegistrationAttempts(), (std::vector<int32_t>{7, 5}));

  // Unregistering null succeeds and is logged like any other call. The real client is checked by
  // address only, since it no longer counts as live afterwards.
  EXPECT_EQ(FicUnRegisterDirectMIDIClient(nullptr), kRtasNoErr);
  EXPECT_EQ(FicUnRegisterDirectMIDIClient(client), kRtasNoErr);
  EXPECT_EQ(rtaslib::LiveMidiClientCount(), 0);
  EXPECT_EQ(rtaslib::MidiUnregistrations(),
            (std::vector<const DirectMidiClient*>{nullptr, client}));

  // Success does not guarantee a client. In this setting the call returns no error and leaves the
  // pointer null, so a caller must check both.
  rtaslib::Engine().mGrantWithoutClient = true;
  client = nullptr;
  EXPECT_EQ(process.RegisterDirectMidiClient(1, &client), kRtasNoErr);
  EXPECT_EQ(client, nullptr);
}

// At 120 beats a minute a quarter note lasts half a second, or 24000 samples at 48 kHz, which
// makes 960000 ticks a quarter. The queue part checks that each QueuePacketBuffer call adds one
// buffer and that packets lie back to back in it.
TEST(RtasMidiClient, TicksAndQueueLayout) {
  DirectMidiClient client(7);
  client.mTempo = 120.0;
  client.mSampleRate = 48000.0;
  EXPECT_EQ(client.SamplePositionToTicks(24000), 960000);  // half a second at 120 bpm: one quarter

  client.QueuePacketBuffer({MidiPacket{5, {}, 0x90, 60, 100, {}}});
  client.QueuePacketBuffer({MidiPacket{0, {}, 0x80, 60, 0, {}}, MidiPacket{9, {}, 0xB0, 7, 1, {}}});
  const MidiQueue* queue = client.GetIncomingQueue();
  ASSERT_EQ(queue->mCount, 2u);
  EXPECT_EQ(queue->mBuffers[0]->mCount, 1u);
  // The second packet is read as raw bytes, as code that knows only the layout would read it:
  // status at offset 8, the two data bytes at 9 and 10.
  const auto* second = reinterpret_cast<const unsigned char*>(queue->mBuffers[1]->mPackets + 1);
  EXPECT_EQ(second[8], 0xB0);
  EXPECT_EQ(second[9], 7);
  EXPECT_EQ(second[10], 1);
  EXPECT_EQ(offsetof(MidiPacket, mStatus), 8u);
  // GetIncomingQueue was called once, and each such call is counted.
  EXPECT_EQ(client.QueueReads(), 1);
}

// The section is entered twice, so a yield that gave up one level would still hold it. Depth 0
// inside the event callback shows it is fully released, and depth 2 afterwards shows it is taken
// back to the same level. The starting -1 would remain if the callback never ran.
TEST(RtasProcessGroup, YieldLeavesTheSectionCompletelyAndReturnsToItsDepth) {
  CProcessGroupInterface group;
  EXPECT_EQ(GetBundleProcessGroup(), &group);
  group.EnterCriticalSection();
  group.EnterCriticalSection();
  int depthDuringEvents = -1;
  group.mPendingHostEvents = [&] { depthDuringEvents = group.CriticalSectionDepth(); };
  group.YieldCriticalSection();
  EXPECT_EQ(depthDuringEvents, 0);
  EXPECT_EQ(group.CriticalSectionDepth(), 2);
  group.LeaveCriticalSection();
  group.LeaveCriticalSection();
  EXPECT_EQ(group.YieldCount(), 1);
}

// Each use returns the file that was current before it. The second call therefore returns the
// bundle's own file, which the first had made current, and restoring in reverse order leads back
// to the starting file.
TEST(RtasProcessGroup, ResourceFilesNest) {
  short outer = CProcessGroupUseResourceFile();
  short inner = CProcessGroupUseResourceFile();
  EXPECT_EQ(inner, kBundleResourceFile);
  EXPECT_EQ(rtaslib::ResourceFileNesting(), 2);
  CProcessGroupRestoreResourceFile(inner);
  CProcessGroupRestoreResourceFile(outer);
  EXPECT_EQ(rtaslib::CurrentResourceFile(), outer);
  EXPECT_EQ(rtaslib::ResourceFileNesting(), 0);
}

}  // namespace
