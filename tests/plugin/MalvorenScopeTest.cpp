// The plug-in's feed of the level scope: points, references, view settings, clearing and dirty
// marks, seen in the scope of the plug-in's own editor.
#include "IGraphics.h"
#include "ILoudnessScope.h"
#include "MalvorenHost.h"

namespace {

/** The level scope of plug's editor, as the layout placed it. */
ILoudnessScope* ScopeOf(const Malvoren& plug) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns a pointer. A null scope is thus recorded and still handed back, so SetUp
  // checks it again before use.
  EXPECT_NE(plug.mScope, nullptr);
  EXPECT_EQ(plug.mAttachedGraphics->mControlList.Get(plug.mScopeControl),
            static_cast<IControl*>(plug.mScope));
  return plug.mScope;
}

class MalvorenScopeTest : public MalvorenInstanceTest {
 protected:
  void SetUp() override {
    MalvorenInstanceTest::SetUp();
    editor = plug->mAttachedGraphics;
    scope = ScopeOf(*plug);
    ASSERT_NE(scope, nullptr);
    ASSERT_GT(scope->mCapacity, 100) << "a history as wide as the scope's plate";
  }
  int Points() const { return scope->mCount.load(); }
  /** Whether the scope was marked since the last look; looking clears the mark. */
  bool TakeDirty() {
    const bool dirty = scope->NeedsPaint();
    scope->mNeedsPaint.store(false);
    return dirty;
  }

  IGraphics* editor = nullptr;
  ILoudnessScope* scope = nullptr;
};

TEST_F(MalvorenScopeTest, OnePointEveryHundredMillisecondsOfTheLastSampleValues) {
  // At 44.1 kHz eight blocks of 512 are 4096 samples, about 92.9 ms and so short of a point; the
  // ninth block makes 4608, about 104.5 ms.
  host->Render(Tone(8 * 512, 0.3), 512);
  EXPECT_EQ(Points(), 0);
  host->RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  ASSERT_EQ(Points(), 1);
  EXPECT_EQ(scope->mInputHistory[0].load(), plug->mOutputLevel)
      << "the light-red curve is the output level";
  // The two level histories are crossed: mInputHistory holds the output level and mOutputHistory
  // the input level. Exact equality works because no block has run since the point was taken.
  EXPECT_EQ(scope->mOutputHistory[0].load(), plug->mInputLevel);
  EXPECT_EQ(scope->mGainHistory[0].load(), plug->mCurrentGain.load());
  EXPECT_EQ(scope->mRideHistory[0].load(), 1.0);
}

TEST_F(MalvorenScopeTest, LongBlockAddsOnePoint) {
  ResetHost(16384);
  MalvorenHost longBlocks;
  longBlocks.Initialize(44100);
  ILoudnessScope* longScope = ScopeOf(*longBlocks.plug);
  // 10000 samples at 44.1 kHz last about 227 ms, more than two intervals, yet one block gives one
  // point.
  longBlocks.RenderBlock(Tone(10000, 0.3).data(), nullptr, 10000);
  EXPECT_EQ(longScope->mCount.load(), 1);
}

TEST_F(MalvorenScopeTest, PausedScopeGetsNoPointsButStaysMarked) {
  host->HostSet(kPauseOnOff, 1);
  EXPECT_EQ(scope->mPaused.load(), 1);
  // Drops the marks made so far, so the one seen below comes from the rendering.
  TakeDirty();
  host->Render(Tone(44100, 0.3), 512);
  EXPECT_EQ(Points(), 0);
  EXPECT_TRUE(TakeDirty());
}

TEST_F(MalvorenScopeTest, ReferencesFollowTheParametersEvenWhileTheTransportStands) {
  host->HostSet(kSync, 1);
  host->SetTransport(false);
  host->SetExactly(kTargetLevel, -23.0);
  host->SetExactly(kNoiseLevel, -60.0);
  host->SetExactly(kIdleGain, -6.0);
  host->SetExactly(kInputmode, kModeSideChain2);
  TakeDirty();
  host->Render(Tone(44100, 0.3), 512);
  EXPECT_EQ(Points(), 0);
  EXPECT_TRUE(TakeDirty());
  EXPECT_EQ(scope->mTargetLevelDb.load(), -23.0);
  EXPECT_EQ(scope->mNoiseLevelDb.load(), -60.0);
  // The range was not set here, so these are its defaults, -9 and 9 dB.
  EXPECT_EQ(scope->mRangeMinDb.load(), -9.0);
  EXPECT_EQ(scope->mRangeMaxDb.load(), 9.0);
  EXPECT_EQ(scope->mIdleGainDb.load(), -6.0);
  EXPECT_EQ(scope->mDetectorMode.load(), kModeSideChain2);
}

TEST_F(MalvorenScopeTest, TransportStartEmptiesTheHistory) {
  host->HostSet(kSync, 1);
  host->SetTransport(true);
  host->Render(Tone(44100, 0.3), 512);
  ASSERT_GT(Points(), 5);
  host->SetTransport(false);
  // Renders a little with the transport stopped, so that the next start is a change from standing
  // to running.
  host->Render(Tone(1024, 0.3), 512);
  host->SetTransport(true);
  // One block of 512 samples lasts about 11.6 ms, well short of a point, so a count of 0 shows
  // that the old points went.
  host->RenderBlock(Tone(512, 0.3).data(), nullptr, 512);
  EXPECT_EQ(Points(), 0);
}

TEST_F(MalvorenScopeTest, ViewParametersReachTheScope) {
  const double fullEnd = scope->mTimeViewEnd.load();
  host->HostSet(kXScale, 0.0);
  EXPECT_LT(scope->mTimeViewEnd.load(), fullEnd);

  // Zoom and offset of each axis reach their own setting, and the window follows both.
  const struct {
    int param;
    double value;
    // A reference, so the checks read the scope as it stands after the changes, not when the table
    // was built.
    const double& setting;
  } views[] = {{kXScale, 0.5, scope->mTimeZoom},
               {kXOffset, 0.25, scope->mTimeOffset},
               {kYScale, 0.5, scope->mDbZoom},
               {kYOffset, 0.75, scope->mDbOffset}};
  // All four are set before any is checked, so a parameter that also writes another's setting can
  // show up.
  for (const auto& view : views) host->SetExactly(view.param, view.value);
  for (const auto& view : views) EXPECT_EQ(view.setting, view.value) << view.param;
  // Zoom picks a span between the smallest and the full range, and offset places it in what is
  // left over. With a smallest range of 20 and a full one of 100, zoom 0.5 gives 20 + 80 * 0.5 =
  // 60, and offset 0.25 starts it (100 - 60) * 0.25 = 10 above the minimum.
  const double span = scope->mTimeMinRange + (scope->mTimeRange - scope->mTimeMinRange) * 0.5;
  EXPECT_EQ(scope->mTimeViewStart.load(), scope->mTimeMin + (scope->mTimeRange - span) * 0.25);
  EXPECT_EQ(scope->mTimeViewEnd.load(), scope->mTimeViewStart.load() + span);
  // The same rule for decibels, with the offset counted up from the bottom edge.
  const double range = scope->mDbMinRange + (scope->mDbRange - scope->mDbMinRange) * 0.5;
  EXPECT_EQ(scope->mDbViewBottom.load(), scope->mDbMin + (scope->mDbRange - range) * 0.75);
  EXPECT_EQ(scope->mDbViewTop.load(), scope->mDbViewBottom.load() + range);

  const struct {
    int param;
    std::atomic<int>& field;
  } switches[] = {{kInputOnOff, scope->mShowInput},
                  {kOutputOnOff, scope->mShowOutput},
                  {kGainOnOff, scope->mShowGain},
                  {kRideOnOff, scope->mShowRide},
                  {kScreenOn, scope->mScreenOn}};
  for (const auto& entry : switches) {
    host->HostSet(entry.param, 0);
    EXPECT_EQ(entry.field.load(), 0) << entry.param;
    host->HostSet(entry.param, 1);
    EXPECT_EQ(entry.field.load(), 1) << entry.param;
  }
}

TEST_F(MalvorenScopeTest, ScopeResetClearsOnlyOnAClickInTheEditor) {
  host->Render(Tone(44100, 0.3), 512);
  const int points = Points();
  ASSERT_GT(points, 0);
  host->HostSet(kScopeReset, 1);
  EXPECT_EQ(Points(), points) << "from the host: no effect";
  // A click on the reset switch, through the editor's input dispatch.
  IMouseMod mod;
  mod.left = true;
  editor->DispatchMouseDown(935, 485, &mod);
  editor->DispatchMouseUp(935, 485, &mod);
  EXPECT_EQ(Points(), 0);
}

TEST_F(MalvorenScopeTest, HostIdleMarksTheScopeAndWaveLabActivationClearsItWithSync) {
  TakeDirty();
  plug->OnHostIdle();
  EXPECT_TRUE(TakeDirty());

  host->Render(Tone(44100, 0.3), 512);
  ASSERT_GT(Points(), 0);
  plug->OnActivationChange(true);
  EXPECT_GT(Points(), 0) << "Pro Tools";

  MalvorenHost wavelab;
  wavelab.plug->SetHost("WaveLab", 0);
  wavelab.Initialize(44100);
  ILoudnessScope* wavelabScope = ScopeOf(*wavelab.plug);
  wavelab.Render(Tone(44100, 0.3), 512);
  ASSERT_GT(wavelabScope->mCount.load(), 0);
  wavelab.plug->OnActivationChange(true);
  EXPECT_GT(wavelabScope->mCount.load(), 0) << "Sync off";
  // Same host as above with Sync now on, so Sync alone decides between keeping the history and
  // clearing it.
  wavelab.SetExactly(kSync, 1);
  wavelab.plug->OnActivationChange(true);
  EXPECT_EQ(wavelabScope->mCount.load(), 0);
  EXPECT_EQ(wavelab.plug->mSmoothedGain, 0.0);
}

}  // namespace
