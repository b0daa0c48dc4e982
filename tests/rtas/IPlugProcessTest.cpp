// The process object: construction and destruction order, ownership, the replaceable factory
// and the small operations.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "CProcessGroupInterface.h"
#include "DirectMidiClient.h"
#include "EditorInterface.h"
#include "PlugInstanceFactory.h"
#include "RtasProcessFixture.h"

namespace {

using Events = std::vector<std::string>;

/** A bridge that only records its destruction. */
class RecordingBridge : public EditorInterface {
 public:
  ~RecordingBridge() override { rtaslib::RecordLifecycle("~bridge"); }
  bool OpenInWindow(void*, short, short) override { return true; }
  bool CloseEditorWindow() override {
    ++closes;
    return true;
  }
  void PaintArea(int, int, int, int) override {}
  void GetEditorBounds(short*, short*, short*, short*) override {}
  int closes = 0;
};

/** Lets a bridge be installed through the process's editor slot, as the view code will. */
class BridgedProcess : public IPlugProcessRTAS {
 public:
  using IPlugProcessRTAS::IPlugProcessRTAS;
  EditorInterface* Bridge() const { return mEditor; }
  DirectMidiClient* MidiClient() const { return mMidiClient; }
};

class RtasProcessLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { rtaslib::ResetHost(); }
  void TearDown() override {
    // Null puts CreatePlugInstance back. The factory is global, so one left behind, such as the
    // throwing one below, would make the plug-ins of the next test.
    SetPlugInstanceFactory(nullptr);
    rtaslib::ResetHost();
  }
};

TEST_F(RtasProcessLifecycle, ConstructsBasesThenPlugThenRealTimeBaseThenAttaches) {
  CEffectProcess* held = new BridgedProcess(FourCC("QRM7"));  // the library holds processes so
  // The plug-in is made after CEffectProcess but before the real-time base, and attaching comes
  // last, once the bases are complete.
  EXPECT_EQ(rtaslib::LifecycleEvents(), (Events{"CProcess", "CEffectProcess", "RtasTestPlug",
                                                "CEffectProcessRTAS", "AttachProcess"}));
  auto* process = dynamic_cast<BridgedProcess*>(held);
  ASSERT_NE(process, nullptr);
  // Initialising registers the MIDI client and SetEditor hands the bridge over, so the destructor
  // has both to release.
  process->InitializeEffect(1, 1, 44100);
  process->SetEditor(new RecordingBridge);
  rtaslib::ClearLifecycle();

  // Deleting through the library's base type relies on its virtual destructor. The bridge and the
  // MIDI client go while the plug-in still exists, and the plug-in goes before the CEffectProcess
  // beneath it.
  delete held;
  EXPECT_EQ(rtaslib::LifecycleEvents(),
            (Events{"~CEffectProcessRTAS", "~bridge", "FicUnRegisterDirectMIDIClient",
                    "~RtasTestPlug", "~CEffectProcess", "~CProcess"}));
  EXPECT_EQ(rtaslib::LiveMidiClientCount(), 0);
}

TEST_F(RtasProcessLifecycle, WithoutBridgeOrClientOnlyThePlugInGoes) {
  { BridgedProcess process(FourCC("QRM7")); }
  // The unregister call is made even with no client, and then passes null.
  EXPECT_EQ(rtaslib::MidiUnregistrations(), (std::vector<const DirectMidiClient*>{nullptr}));
  const Events events = rtaslib::LifecycleEvents();
  EXPECT_EQ(Events(events.end() - 5, events.end()),
            (Events{"~CEffectProcessRTAS", "FicUnRegisterDirectMIDIClient", "~RtasTestPlug",
                    "~CEffectProcess", "~CProcess"}));
}

TEST_F(RtasProcessLifecycle, AFailingFactoryUnwindsTheBasesAndPropagates) {
  SetPlugInstanceFactory(
      []() -> IPlugRTAS* { throw std::runtime_error("no memory for the plug-in"); });
  EXPECT_THROW(IPlugProcessRTAS process(FourCC("QRM7")), std::runtime_error);
  // A constructor that throws does not run its own destructor: C++ destroys just the bases already
  // built, in reverse. The real-time base and the attach step therefore leave no trace here.
  EXPECT_EQ(rtaslib::LifecycleEvents(),
            (Events{"CProcess", "CEffectProcess", "~CEffectProcess", "~CProcess"}));
}

TEST_F(RtasProcessLifecycle, ReplacedFactoryIsCalledAndANullPlugInRegistersNothing) {
  EXPECT_EQ(SetPlugInstanceFactory([]() -> IPlugRTAS* { return nullptr; }), &CreatePlugInstance);
  IPlugProcessRTAS process(FourCC("QRM7"));
  EXPECT_EQ(process.FetchPlug(), nullptr);
  EXPECT_EQ(process.FetchGraphics(), nullptr);
  process.InitializeEffect(1, 1, 44100);
  EXPECT_EQ(process.GetNumControls(), 0);
  EXPECT_TRUE(rtaslib::MidiRegistrationAttempts().empty());
  // Starts at -1 so that the 0 below must have been written by the call, even with no plug-in
  // behind it.
  int under = -1;
  process.GetControlUnderMouse(HostPoint{}, &under);
  EXPECT_EQ(under, 0);
}

TEST_F(RtasProcessLifecycle, AttachedPlugInHasTheHostBlockSizeAndNoEmptyPresets) {
  struct Case {
    int32_t variable, maximum;
    int frames;
  };
  // The maximum counts only when the variable setting is nonzero. With 0 the block size is 32 even
  // though the maximum is 512; with 1 it is the 512 itself.
  for (Case c : {Case{0, 512, 32}, Case{1, 512, 512}}) {
    rtaslib::Engine().mVariableQuantum = c.variable;
    rtaslib::Engine().mMaximumQuantum = c.maximum;
    IPlugProcessRTAS process(FourCC("QRM7"));
    IPlugRTAS* plug = process.FetchPlug();
    EXPECT_EQ(plug->mHostProcess, &process);
    EXPECT_EQ(static_cast<RtasTestPlug*>(plug)->mAttachedProcess, static_cast<void*>(&process));
    EXPECT_EQ(plug->mMaxBlockSize, c.frames);
    ASSERT_EQ(plug->mPresetSlots.GetSize(), 1);  // "Default" kept, the empty slot dropped
  }
}

using RtasProcessOps = RtasProcessFixture;

TEST_F(RtasProcessOps, FetchGraphicsIsThePlugInsEditorForTheProcessLife) {
  IGraphics* editor = process->FetchGraphics();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor, plug->mAttachedGraphics);
  Initialize();
  process->Idle();
  EXPECT_EQ(process->FetchGraphics(), editor);
}

TEST_F(RtasProcessOps, IdleRunsTheLibraryIdleThenThePlugInHookAndYields) {
  CProcessGroupInterface group;
  group.EnterCriticalSection();
  int idleCallsSeenDuringYield = -1;
  // Runs inside the yield and notes how many idle calls the plug-in has had by then, so 1 proves
  // the hook came first. The -1 would remain if no yield took place.
  group.mPendingHostEvents = [&] { idleCallsSeenDuringYield = plug->mIdleCalls; };
  process->IdleAndYield();
  EXPECT_EQ(idleCallsSeenDuringYield, 1);
  EXPECT_EQ(group.YieldCount(), 1);
  // The yield must hand the critical section back as it found it, since the caller still has to
  // leave it once.
  EXPECT_EQ(group.CriticalSectionDepth(), 1);
  group.LeaveCriticalSection();
  process->Idle();  // no group to yield any more
  EXPECT_EQ(plug->mIdleCalls, 2);
}

TEST_F(RtasProcessOps, IdleDeliversTheHostsHeldValuesBeforeThePlugInsHook) {
  Initialize();
  process->SetControlWriteMode(ControlWriteMode::kHostMessage);
  plug->SetParameterFromGUI(RtasTestPlug::kGain, 0.3);
  // Forgets the change made by the GUI call itself, so the count seen in the hook is the echo
  // alone: one hook call, with one change before it.
  plug->mChangeCalls.clear();
  process->Idle();
  EXPECT_EQ(plug->mChangeCountsAtIdle, std::vector<size_t>{1});  // the echo, then the hook
}

TEST_F(RtasProcessOps, SmallOperations) {
  EXPECT_EQ(process->GetStoredHandle(), nullptr);
  // Returns the resource file that was current, which has to go back to RestoreResources. A
  // nesting of 0 then shows that the pair is balanced.
  const short previous = process->UseBundleResources();
  EXPECT_EQ(rtaslib::CurrentResourceFile(), kBundleResourceFile);
  process->RestoreResources(previous);
  EXPECT_EQ(rtaslib::CurrentResourceFile(), previous);
  EXPECT_EQ(rtaslib::ResourceFileNesting(), 0);
  EXPECT_EQ(process->SetControlHighlight(2, true, 3), kRtasNoErr);

  const uint32_t before = process->GetChangeCounter();
  plug->MarkHostStateDirty();
  EXPECT_EQ(process->GetChangeCounter(), before + 1);

  auto* first = new RecordingBridge;
  process->SetEditor(first);
  auto* second = new RecordingBridge;
  process->SetEditor(second);  // replaces without deleting: first is still ours
  // The process deletes the bridge it holds when it is destroyed, so second needs no delete here.
  delete first;
}

TEST_F(RtasProcessOps, ResizeRequestClosesTheWindowAndSendsTheToken) {
  auto* bridge = new RecordingBridge;
  process->SetEditor(bridge);
  EXPECT_TRUE(plug->RequestEditorResize(300, 200, 1));
  EXPECT_EQ(bridge->closes, 1);
  const auto tokens = rtaslib::DispatchedTokens();
  ASSERT_EQ(tokens.size(), 1u);
  // Nine 4-byte words and a closing 2-byte value: 9 x 4 + 2 = 38. That last value repeats the
  // token's length, and the requested 300 by 200 is not among the fields.
  ASSERT_EQ(tokens[0].size(), 38u);
  auto word = [&](int at) {
    uint32_t value;
    std::memcpy(&value, tokens[0].data() + at, 4);
    return value;
  };
  const auto name = static_cast<uint32_t>(process->GetNameReference());
  EXPECT_EQ(word(0), name);
  EXPECT_EQ(word(4), FourCC("SETV"));
  EXPECT_EQ(word(8), FourCC("WNRS"));
  EXPECT_EQ(word(12), FourCC("DGDN"));
  EXPECT_EQ(word(16), FourCC("Proc"));
  EXPECT_EQ(word(20), name);
  EXPECT_EQ(word(24), 0u);
  EXPECT_EQ(word(28), 0u);
  EXPECT_EQ(word(32), 0u);
  int16_t last;
  std::memcpy(&last, tokens[0].data() + 36, 2);
  EXPECT_EQ(last, 38);
}

TEST_F(RtasProcessOps, TransportThroughTheMidiClient) {
  TransportInfo none;
  none.mBeatsPerMinute = -1.0;
  plug->QueryTransport(&none);  // not initialised: no client, nothing written
  EXPECT_EQ(none.mBeatsPerMinute, -1.0);
  EXPECT_EQ(plug->QueryTempo(), 0.0);
  EXPECT_EQ(plug->QuerySamplePosition(), 0);

  Initialize();
  DirectMidiClient* client = rtaslib::LastMidiClient();
  ASSERT_NE(client, nullptr);
  client->mTempo = 90.0;
  client->mSampleRate = 48000.0;
  client->mMeterNumerator = 3;
  client->mMeterDenominator = 8;
  client->mCurrentPosition = (int64_t{1} << 32) + 96000;
  client->mRestPosition = 32000;

  TransportInfo info;
  plug->QueryTransport(&info);
  EXPECT_FALSE(info.mIsPlaying);
  EXPECT_EQ(info.mSamplePosition, static_cast<double>(client->mCurrentPosition));
  EXPECT_EQ(info.mBeatsPerMinute, 90.0);
  EXPECT_EQ(
      info.mQuarterNotes,
      static_cast<double>(client->SamplePositionToTicks(32000)) / 960000.0);  // the rest position
  EXPECT_EQ(info.mMeterTop, 3);
  EXPECT_EQ(info.mMeterBottom, 8);
  EXPECT_EQ(info.mBarStart, 0.0);
  EXPECT_EQ(info.mLoopStart, 0.0);
  EXPECT_EQ(info.mLoopEnd, 0.0);
  EXPECT_FALSE(info.mIsLooping);

  client->mPlayState = 1;
  plug->QueryTransport(&info);
  EXPECT_TRUE(info.mIsPlaying);
  EXPECT_EQ(
      info.mQuarterNotes,
      static_cast<double>(client->SamplePositionToTicks(client->mCurrentPosition)) / 960000.0);
  EXPECT_EQ(plug->QuerySamplePosition(), 96000);  // the low 32 bits
  int top = 0, bottom = 0;
  plug->QueryTimeSignature(&top, &bottom);
  EXPECT_EQ(top * 100 + bottom, 308);
}

}  // namespace
